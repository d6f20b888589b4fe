#include "command_lanes.hpp"

#include <exception>
#include <utility>

#include "vexamor/presentation/catalogue.hpp"

namespace vexamor::shell {
namespace {

void run_call(bridge::AppHandle& app, const std::string& command, const std::string& args,
              const bridge::Reply& reply) {
    try {
        bridge::dispatch(command, args, app, reply);
    } catch (const std::exception&) {
        // Commands report failures as values; anything else must not take the window down.
        reply(fail(presentation::text("bridge.command_failed", {{"command", command}}, app.language())));
    }
}

}  // namespace

Lane lane_of(std::string_view command) {
    // Windows and dialogs are made on the window's thread; the file dialog answers from there.
    if (command == "open_help_window" || command == "open_observations_csv") return Lane::window;
    // Pure commands (analyses, their presentation and charts) run beside the file commands.
    if (bridge::command_kind(command) == bridge::CommandKind::analysis) return Lane::analysis;
    // Settings, log and report commands, and names no command has (answered on the same lane, so
    // even a refusal keeps its place in the order of calls).
    return Lane::files;
}

SerialWorker::SerialWorker() : thread_([this] { run(); }) {}

SerialWorker::~SerialWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void SerialWorker::push(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void SerialWorker::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;  // stopping, and nothing left to do
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

void CommandLanes::submit(std::string command, std::string args, bridge::AppHandle& app,
                          bridge::Reply reply) {
    const Lane lane = lane_of(command);
    if (lane == Lane::window) {
        run_call(app, command, args, reply);
        return;
    }
    SerialWorker& worker = lane == Lane::analysis ? analyses_ : files_;
    worker.push([&app, command = std::move(command), args = std::move(args),
                 reply = std::move(reply)] { run_call(app, command, args, reply); });
}

}  // namespace vexamor::shell
