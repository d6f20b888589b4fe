#include "vexamor/settings/settings.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "vexamor/file_writing.hpp"
#include "vexamor/text_forms.hpp"

namespace vexamor::settings {

namespace {

constexpr std::string_view file_name = "settings.json";

// A stored form is a few kilobytes; anything this large is not one.
constexpr std::size_t max_file_bytes = 1 << 20;

// The settings file's content, read without blocking (a FIFO in its place must not hang the
// window) and only from a regular file of sane size; anything else answers like a corrupt file.
Result<std::string> read_stored_form(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return fail("Ne mogu pročitati postavke: " + std::string(std::strerror(errno)));
    struct stat metadata {};
    if (::fstat(fd, &metadata) != 0 || !S_ISREG(metadata.st_mode)) {
        ::close(fd);
        if (S_ISDIR(metadata.st_mode)) return fail("Ne mogu pročitati postavke: " + std::string(std::strerror(EISDIR)));
        return fail("Ne mogu pročitati postavke: settings.json nije obična datoteka");
    }
    std::string content;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            const int error_number = errno;
            ::close(fd);
            return fail("Ne mogu pročitati postavke: " + std::string(std::strerror(error_number)));
        }
        if (got == 0) break;
        content.append(buffer, static_cast<std::size_t>(got));
        if (content.size() > max_file_bytes) {
            ::close(fd);
            return fail("Ne mogu parsirati postavke: datoteka je veća od 1 MiB i nije spremljeni obrazac");
        }
    }
    ::close(fd);
    return content;
}

}  // namespace

Result<std::filesystem::path> settings_path(const Result<std::filesystem::path>& configuration_folder) {
    if (!configuration_folder) return fail("Ne mogu dobiti app_config_dir putanju.");
    const std::filesystem::path folder = *configuration_folder / application_identifier;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return fail("Ne mogu kreirati mapu za postavke: " + error.message());
    return folder / file_name;
}

Result<void> save_settings(const Result<std::filesystem::path>& configuration_folder,
                           const nlohmann::ordered_json& state, std::ostream& console) {
    auto path = settings_path(configuration_folder);
    if (!path) return path.failure();

    std::string content;
    try {
        content = state.dump(2);
    } catch (const nlohmann::json::exception& error) {
        return fail("Serijalizacija nije uspjela: " + text::json_error_text(error));
    }
    if (auto replaced = files::replace_file(*path, content, files::Durability::synced);
        !replaced) {
        return fail("Ne mogu zapisati postavke: " + replaced.message());
    }
    console << "Postavke spremljene u: " << text::quoted_path(*path) << '\n';
    return {};
}

Result<std::optional<nlohmann::ordered_json>> load_settings(
    const Result<std::filesystem::path>& configuration_folder, std::ostream& console) {
    if (!configuration_folder) return fail("Ne mogu dobiti app_config_dir putanju.");
    // A folder that cannot be created (a read-only ~/.config) simply holds nothing yet.
    auto created = settings_path(configuration_folder);
    const std::filesystem::path path =
        created ? *created : *configuration_folder / application_identifier / file_name;

    struct stat metadata {};
    if (::stat(path.c_str(), &metadata) != 0) {
        console << "Nema spremljenih postavki na: " << text::quoted_path(path) << '\n';
        return std::optional<nlohmann::ordered_json>{};
    }
    auto content = read_stored_form(path);
    if (!content) return content.failure();
    if (!text::is_valid_utf8(*content)) {
        return fail("Ne mogu pročitati postavke: file content is not valid UTF-8");
    }
    auto state = text::parse_json(*content);
    if (!state) return fail("Ne mogu parsirati postavke: " + state.message());
    console << "Postavke učitane iz: " << text::quoted_path(path) << '\n';
    return std::optional<nlohmann::ordered_json>(std::move(state).value());
}

}  // namespace vexamor::settings
