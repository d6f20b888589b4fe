#include "command_lanes.hpp"

#include <exception>
#include <memory>
#include <utility>

#include <glib.h>

namespace vexamor::shell {
namespace {

struct Call {
    std::string command;
    std::string args;
    bridge::AppHandle* app;
    bridge::Reply reply;
};

void run_call(bridge::AppHandle& app, const std::string& command, const std::string& args,
              bridge::Reply reply) {
    try {
        bridge::dispatch(command, args, app, reply);
    } catch (const std::exception&) {
        // Commands report failures as values; anything else must not take the window down.
        reply(fail("command " + command + " failed unexpectedly"));
    }
}

void run_pooled(gpointer data, gpointer) {
    std::unique_ptr<Call> call(static_cast<Call*>(data));
    run_call(*call->app, call->command, call->args, std::move(call->reply));
}

// One thread: the lane's calls run one at a time, first called first run.
GThreadPool* serial_pool() {
    return g_thread_pool_new(run_pooled, nullptr, 1, FALSE, nullptr);
}

}  // namespace

Lane lane_of(std::string_view command) {
    if (command == "open_help_window") return Lane::window;
    if (command.starts_with("calculate_")) return Lane::analysis;
    // Settings, log and report commands, and names no command has (answered on the same lane, so
    // even a refusal keeps its place in the order of calls).
    return Lane::files;
}

CommandLanes::CommandLanes() : analyses_(serial_pool()), files_(serial_pool()) {}

CommandLanes::~CommandLanes() {
    g_thread_pool_free(analyses_, FALSE, TRUE);
    g_thread_pool_free(files_, FALSE, TRUE);
}

void CommandLanes::submit(std::string command, std::string args, bridge::AppHandle& app,
                          bridge::Reply reply) {
    const Lane lane = lane_of(command);
    if (lane == Lane::window) {
        run_call(app, command, args, std::move(reply));
        return;
    }
    auto* call = new Call{std::move(command), std::move(args), &app, std::move(reply)};
    // The call is queued even when no new thread could be started; the lane's thread takes it.
    g_thread_pool_push(lane == Lane::analysis ? analyses_ : files_, call, nullptr);
}

}  // namespace vexamor::shell
