// libFuzzer target over loading the settings file: the input's bytes are the file's content.
// Any content must load as one JSON value or fail with a message that starts with one of the
// store's prefixes (the file then kept aside, whole), and a value that loads must save and load
// back unchanged.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "vexamor/settings/settings.hpp"

namespace {

std::filesystem::path configuration;

void remove_scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(configuration, ignored);
}

void write_settings_file(const std::uint8_t* data, std::size_t size) {
    const auto path = configuration / vexamor::settings::application_identifier / "settings.json";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) std::abort();
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written <= 0) std::abort();
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    ::close(fd);
}

bool starts_with(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// The file an unreadable form was moved to must hold the input whole; it is removed afterwards so
// a long run does not fill the folder.
void check_and_remove_kept_file(const std::uint8_t* data, std::size_t size) {
    const auto folder = configuration / vexamor::settings::application_identifier;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("settings.json.unreadable-", 0) != 0) continue;
        std::string kept;
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) std::abort();
        char buffer[65536];
        for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) kept.append(buffer, static_cast<std::size_t>(got));
        ::close(fd);
        if (kept != std::string(reinterpret_cast<const char*>(data), size)) std::abort();
        std::filesystem::remove(entry.path());
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vexamor-fuzz-settings-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    configuration = pattern;
    std::filesystem::create_directories(configuration / vexamor::settings::application_identifier);
    std::atexit(remove_scratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    write_settings_file(data, size);
    std::ostringstream console;
    auto loaded = vexamor::settings::load_settings(configuration, console);
    if (!loaded) {
        if (!starts_with(loaded.message(), "Ne mogu pročitati postavke: ") &&
            !starts_with(loaded.message(), "Ne mogu parsirati postavke: "))
            std::abort();
        check_and_remove_kept_file(data, size);
        return 0;
    }
    if (!loaded->has_value()) std::abort();  // the file exists, so something is stored
    const nlohmann::ordered_json state = **loaded;
    if (!vexamor::settings::save_settings(configuration, state, console)) std::abort();
    auto again = vexamor::settings::load_settings(configuration, console);
    if (!again || !again->has_value() || **again != state) std::abort();
    return 0;
}
