#pragma once
// Where the pages' command calls run. The window's thread only hands them on, so a long analysis
// or report never freezes the windows: analyses run on one worker, everything that reads or writes
// the user's files (settings, log, reports) on another, each worker one call at a time in the order
// the calls were made. The Help window command starts its own background task and stays where it
// was called. Answers go back to the pages through their replies, on the user-interface thread.

#include <string>
#include <string_view>

#include "vexamor/bridge/dispatch.hpp"

typedef struct _GThreadPool GThreadPool;

namespace vexamor::shell {

enum class Lane { window, analysis, files };

// The lane a command runs on, by its name.
Lane lane_of(std::string_view command);

class CommandLanes {
public:
    CommandLanes();
    // Waits for the calls already handed on: their commands use the application handle.
    ~CommandLanes();
    CommandLanes(const CommandLanes&) = delete;
    CommandLanes& operator=(const CommandLanes&) = delete;

    // Runs the call on its lane; `reply` is called exactly once, from whichever thread.
    void submit(std::string command, std::string args, bridge::AppHandle& app, bridge::Reply reply);

private:
    GThreadPool* analyses_;
    GThreadPool* files_;
};

}  // namespace vexamor::shell
