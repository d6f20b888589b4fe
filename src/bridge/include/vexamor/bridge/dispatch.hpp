#pragma once
// The command bridge: the one channel between the pages and the native side.
// Toolkit-free; the desktop shell and vexamor-cli each supply an AppHandle.

#include <filesystem>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "vexamor/engine/analysis.hpp"
#include "vexamor/result.hpp"

namespace vexamor::bridge {

// A command's answer: the JSON value on success, or the message text handed to the page unchanged.
using Answer = Result<nlohmann::ordered_json>;

// Called exactly once per dispatch, at once or later from another thread.
using Reply = std::function<void(Answer)>;

// What commands may ask of the running application.
class AppHandle {
public:
    virtual ~AppHandle() = default;
    // The per-user configuration folder (XDG_CONFIG_HOME, else HOME/.config), without the app folder.
    virtual Result<std::filesystem::path> configuration_folder() const = 0;
    // The data folder that holds the results log and the reports (HOME/Documents/Vexamor, or
    // HOME/.local/share/Vexamor when that cannot be written); created when missing.
    virtual Result<std::filesystem::path> data_folder() const = 0;
    // Shows the Help window (creating it, or focusing it when open). `done` runs exactly once,
    // possibly from another thread, with success or the shell's error text.
    virtual void open_help_window(std::function<void(Result<void>)> done) = 0;
    // Lets the user choose a file to open, in a dialog over the main window titled `title`.
    // `done` runs exactly once, on the thread the command runs on, with the chosen path, nullopt
    // when the user cancelled, or a message. Front ends without windows answer that they have none.
    using ChosenFile = Result<std::optional<std::filesystem::path>>;
    virtual void choose_file_to_open(const std::string& title, std::function<void(ChosenFile)> done);
    // The seed the least-squares analyses' bootstrap draws with, for front ends that choose
    // their own (vexamor-cli --seed); nullopt (the default): a seed that follows from the request
    // itself, so the same data give the same limits on every run. The handle is passed per call,
    // so a batch may answer each request through a handle of its own with a seed for it alone.
    virtual std::optional<std::uint64_t> bootstrap_seed() const { return std::nullopt; }
    // Where the commands' own console lines go ("Postavke spremljene u: ...", "PDF uspješno
    // generiran: ..."): standard output in the desktop application, wherever the front end keeps
    // them apart from its answers otherwise. Shared by every call: a command writes whole lines.
    virtual std::ostream& console() const = 0;
    // Where diagnostics for the developer go (engine notes, exceptions a command threw, a data
    // folder fallback): standard error in every front end.
    virtual std::ostream& diagnostics() const = 0;
};

// What running a command may touch, as the command table records it; front ends that schedule
// commands (vexamor-cli's batch) decide from this, never from a command's name.
enum class CommandKind {
    analysis,  // keeps nothing and touches no file: may run beside any other command
    ordered,   // reads what is stored or opens windows: keeps its place among the others
    stores,    // changes what is stored (the settings, the log, a report)
};

// The kind of the command named exactly `command`; nullopt when the table has no such command.
std::optional<CommandKind> command_kind(std::string_view command);

// Whether `command` is one of the analyses, which answer a method's record ("calculate_…").
bool is_analysis_command(std::string_view command);

// Runs one command call: name matched exactly against the command table, arguments as JSON text.
void dispatch(std::string_view command, std::string_view args_json, AppHandle& app, Reply reply);

// Convenience for callers that never open windows (tests, vexamor-cli): waits for the reply.
// Only valid when `app.open_help_window` replies synchronously.
Answer dispatch_now(std::string_view command, std::string_view args_json, AppHandle& app);

// The same two with the arguments already parsed (vexamor-cli's batch parses whole request lines).
void dispatch_parsed(std::string_view command, const nlohmann::ordered_json& args, AppHandle& app,
                     Reply reply);
Answer dispatch_parsed_now(std::string_view command, const nlohmann::ordered_json& args,
                           AppHandle& app);

// An answer as compact JSON text: exactly answer.value().dump(-1, ' ', false, replace) of the
// same call. The analyses write it straight from their records, with no tree in between.
using TextAnswer = Result<std::string>;
TextAnswer dispatch_parsed_text_now(std::string_view command, const nlohmann::ordered_json& args,
                                    AppHandle& app);

}  // namespace vexamor::bridge
