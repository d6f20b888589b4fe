#pragma once
// Where the pages' command calls run. The window's thread only hands them on, so a long analysis
// or report never freezes the windows: analyses run on one worker, everything that reads or writes
// the user's files (settings, log, reports) on another, each worker one call at a time in the order
// the calls were made. The Help window command starts its own background task and stays where it
// was called. Answers go back to the pages through their replies, on the user-interface thread.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "vexamor/bridge/dispatch.hpp"

namespace vexamor::shell {

enum class Lane { window, analysis, files };

// The lane a command runs on, by its name.
Lane lane_of(std::string_view command);

// One thread that runs its jobs one at a time, first pushed first run; it finishes the jobs it was
// given before it goes.
class SerialWorker {
public:
    SerialWorker();
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    void push(std::function<void()> job);

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;  // last: it starts once everything it uses exists
};

// Going, the lanes first finish the calls already handed on: their commands use the application
// handle, which must outlive the lanes.
class CommandLanes {
public:
    // Runs the call on its lane; `reply` is called exactly once, from whichever thread.
    void submit(std::string command, std::string args, bridge::AppHandle& app, bridge::Reply reply);

private:
    SerialWorker analyses_;
    SerialWorker files_;
};

}  // namespace vexamor::shell
