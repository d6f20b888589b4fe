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

// A stored form is a few kilobytes; a form far beyond that is refused when saved, and whatever
// was saved loads again.
constexpr std::size_t max_form_bytes = 16u << 20;
constexpr const char* max_form_text = "16 MiB";

std::string system_text(int error_number) { return std::strerror(error_number); }

// The settings file's content, read without blocking (a FIFO in its place must not hang the
// window) and only from a regular file no larger than a form may be.
Result<std::string> read_stored_form(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return fail("Ne mogu pročitati postavke: " + system_text(errno));
    struct stat metadata {};
    if (::fstat(fd, &metadata) != 0 || !S_ISREG(metadata.st_mode)) {
        ::close(fd);
        if (S_ISDIR(metadata.st_mode)) return fail("Ne mogu pročitati postavke: " + system_text(EISDIR));
        return fail("Ne mogu pročitati postavke: settings.json nije obična datoteka");
    }
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            const int error_number = errno;
            ::close(fd);
            return fail("Ne mogu pročitati postavke: " + system_text(error_number));
        }
        if (got == 0) break;
        content.append(buffer, static_cast<std::size_t>(got));
        if (content.size() > max_form_bytes) {
            ::close(fd);
            return fail(std::string("Ne mogu pročitati postavke: datoteka je veća od ") + max_form_text +
                        " i nije spremljeni obrazac");
        }
    }
    ::close(fd);
    return content;
}

Result<nlohmann::ordered_json> read_form(const std::filesystem::path& path) {
    auto content = read_stored_form(path);
    if (!content) return content.failure();
    if (!text::is_valid_utf8(*content)) return fail("Ne mogu pročitati postavke: sadržaj nije valjani UTF-8 tekst");
    auto state = text::parse_json(*content);
    if (!state) return fail("Ne mogu parsirati postavke: " + state.message());
    return state;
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
    if (content.size() > max_form_bytes) {
        return fail(std::string("Ne mogu zapisati postavke: obrazac je veći od ") + max_form_text +
                    ", pa nije spremljen; ranije spremljeni obrazac ostaje kakav je bio");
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
    auto state = read_form(path);
    // Something else in the file's place (a FIFO, a device, a folder) is no saved form.
    if (!state && !S_ISREG(metadata.st_mode)) return state.failure();
    if (!state) {
        // A saved form that cannot be read is kept, so the next save cannot overwrite it.
        auto kept = files::keep_aside(path, "unreadable");
        if (!kept) {
            return fail(state.message() + ". Datoteku nije moguće premjestiti na sigurno (" + kept.message() +
                        "); prikazan je početni obrazac.");
        }
        console << "Nečitljive postavke premještene u: " << text::quoted_path(*kept) << '\n';
        return fail(state.message() + ". Datoteka je sačuvana kao " + text::quoted_path(*kept) +
                    "; prikazan je početni obrazac.");
    }
    console << "Postavke učitane iz: " << text::quoted_path(path) << '\n';
    return std::optional<nlohmann::ordered_json>(std::move(state).value());
}

}  // namespace vexamor::settings
