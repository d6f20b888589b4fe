// libFuzzer target over the command dispatcher: the input's first line is the command name, the
// rest is the argument text. Every command must answer a value or a message for any input.
//
// Commands write settings, logs and reports under HOME and the configuration folder, so the
// target moves both into a private scratch folder before the first input and keeps what grows
// there small.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

#include "vexamor/bridge/dispatch.hpp"
#include "vexamor/user_folders.hpp"

namespace {

std::filesystem::path scratch_home;

class FuzzApp final : public vexamor::bridge::AppHandle {
public:
    vexamor::Result<std::filesystem::path> configuration_folder() const override {
        return scratch_home / ".config";
    }
    vexamor::Result<std::filesystem::path> data_folder() const override {
        return vexamor::files::user_data_folder(silent);
    }
    // The commands' console lines and diagnostics would drown libFuzzer's own output.
    std::ostream& console() const override { return silent; }
    std::ostream& diagnostics() const override { return silent; }

private:
    mutable std::ostream silent{nullptr};
    void open_help_window(std::function<void(vexamor::Result<void>)> done) override {
        done(vexamor::fail("no windows while fuzzing"));
    }
};

void remove_scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(scratch_home, ignored);
}

// Appended logs and written reports would otherwise fill the disk over a long run.
void trim_scratch() {
    std::error_code ignored;
    for (const char* grows : {"Documents", ".local"}) {
        std::filesystem::remove_all(scratch_home / grows, ignored);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vexamor-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    scratch_home = pattern;
    ::setenv("HOME", scratch_home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (scratch_home / ".config").c_str(), 1);
    std::atexit(remove_scratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t line_end = input.find('\n');
    const std::string_view command = input.substr(0, line_end);
    const std::string_view args =
        line_end == std::string_view::npos ? std::string_view() : input.substr(line_end + 1);

    FuzzApp app;
    int replies = 0;
    vexamor::bridge::dispatch(command, args, app, [&replies](vexamor::bridge::Answer answer) {
        ++replies;
        // Touch the answer the way a caller does: write it out.
        if (answer) (void)answer.value().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        else (void)answer.message().size();
    });
    if (replies != 1) std::abort();  // every call answers exactly once

    static unsigned runs = 0;
    if (++runs % 256 == 0 || command == "generate_pdf") trim_scratch();
    return 0;
}
