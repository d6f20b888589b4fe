/*
 * Saves the main page's form as JSON in settings.json and loads it back. save_settings serialises
 * with two-space indentation, refuses content larger than max_form_bytes and replaces the file
 * whole. load_settings stats the path, then reads it through read_stored_form (non-blocking,
 * regular files only, same size cap) and read_form (UTF-8 check, then JSON parse). A regular file
 * that fails either step is moved aside so the next save cannot overwrite it. Each outcome that
 * touches the file is reported on the console stream, and every failure text comes from the
 * catalogue in the call's language.
 */
#include "vexamor/settings/settings.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "vexamor/file_writing.hpp"
#include "vexamor/presentation/catalogue.hpp"
#include "vexamor/text_forms.hpp"

namespace vexamor::settings {

namespace {

constexpr std::string_view file_name = "settings.json";

// A stored form is a few kilobytes; a form far beyond that is refused when saved, and whatever
// was saved loads again.
constexpr std::size_t max_form_bytes = 16u << 20;
// Must stay in step with max_form_bytes: 16u << 20 is 16 × 1,048,576 bytes, which is 16 MiB.
constexpr const char* max_form_text = "16 MiB";

using presentation::Language;
using presentation::text;

std::string system_text(int error_number) { return std::strerror(error_number); }

Failure message(std::string_view id, Language language) { return fail(std::string(text(id, language))); }

Failure message(std::string_view id, const presentation::Placeholders& values, Language language) {
    return fail(text(id, values, language));
}

Failure cannot_read(int error_number, Language language) {
    return message("settings.cannot_read", {{"reason", system_text(error_number)}}, language);
}

// A console line of the store's, about `path`.
void tell(std::ostream& console, std::string_view id, const std::filesystem::path& path, Language language) {
    console << text(id, {{"path", text::quoted_path(path)}}, language) << '\n';
}

// The settings file's content, read without blocking (a FIFO in its place must not hang the
// window) and only from a regular file no larger than a form may be.
Result<std::string> read_stored_form(const std::filesystem::path& path, Language language) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return cannot_read(errno, language);
    struct stat metadata {};
    if (::fstat(fd, &metadata) != 0 || !S_ISREG(metadata.st_mode)) {
        ::close(fd);
        // If fstat itself failed, metadata is still zero-filled, so S_ISDIR is false and the
        // not-a-file message is given. A directory, which a read-only open accepts, gets the
        // system's EISDIR text instead.
        if (S_ISDIR(metadata.st_mode)) return cannot_read(EISDIR, language);
        return message("settings.not_a_file", language);
    }
    std::string content;
    // Reads in 64 KiB chunks and checks the cap after each append. At most one chunk past the
    // limit is held before refusing; content of exactly max_form_bytes is accepted, and one byte
    // more is refused.
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            // errno is saved before close, which may overwrite it.
            const int error_number = errno;
            ::close(fd);
            return cannot_read(error_number, language);
        }
        if (got == 0) break;
        content.append(buffer, static_cast<std::size_t>(got));
        if (content.size() > max_form_bytes) {
            ::close(fd);
            return message("settings.too_large_to_read", {{"limit", max_form_text}}, language);
        }
    }
    ::close(fd);
    return content;
}

Result<nlohmann::ordered_json> read_form(const std::filesystem::path& path, Language language) {
    auto content = read_stored_form(path, language);
    if (!content) return content.failure();
    // UTF-8 is checked before parsing, so such files get their own message rather than a parser
    // error.
    if (!text::is_valid_utf8(*content)) return message("settings.not_utf8", language);
    auto state = text::parse_json(*content);
    if (!state) return message("settings.cannot_parse", {{"reason", state.message()}}, language);
    return state;
}

}  // namespace

Result<std::filesystem::path> settings_path(const Result<std::filesystem::path>& configuration_folder,
                                            Language language) {
    if (!configuration_folder) return message("settings.no_configuration_folder", language);
    const std::filesystem::path folder = *configuration_folder / application_identifier;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return message("settings.cannot_create_folder", {{"reason", error.message()}}, language);
    return folder / file_name;
}

Result<void> save_settings(const Result<std::filesystem::path>& configuration_folder,
                           const nlohmann::ordered_json& state, std::ostream& console,
                           Language language) {
    auto path = settings_path(configuration_folder, language);
    if (!path) return path.failure();

    std::string content;
    try {
        // dump with its default error handler throws on strings in the state that are not valid
        // UTF-8; that becomes a failure here instead of an exception for the caller.
        content = state.dump(2);
    } catch (const nlohmann::json::exception& error) {
        return message("settings.serialisation_failed", {{"reason", text::json_error_text(error)}}, language);
    }
    // The same cap as reading uses, so any form that saves also loads again.
    if (content.size() > max_form_bytes) {
        return message("settings.too_large_to_save", {{"limit", max_form_text}}, language);
    }
    if (auto replaced = files::replace_file(*path, content, files::Durability::synced);
        !replaced) {
        return message("settings.cannot_write", {{"reason", replaced.message()}}, language);
    }
    tell(console, "settings.saved_to", *path, language);
    return {};
}

Result<std::optional<nlohmann::ordered_json>> load_settings(
    const Result<std::filesystem::path>& configuration_folder, std::ostream& console, Language language) {
    if (!configuration_folder) return message("settings.no_configuration_folder", language);
    // A folder that cannot be created (a read-only ~/.config) simply holds nothing yet.
    auto created = settings_path(configuration_folder, language);
    // When the folder cannot be created, the same path is still formed without creating it, so the
    // stat below decides whether anything is stored.
    const std::filesystem::path path =
        created ? *created : *configuration_folder / application_identifier / file_name;

    struct stat metadata {};
    // Any stat failure, not only a missing file, is treated as nothing saved and yields an empty
    // optional rather than an error.
    if (::stat(path.c_str(), &metadata) != 0) {
        tell(console, "settings.nothing_saved_at", path, language);
        return std::optional<nlohmann::ordered_json>{};
    }
    auto state = read_form(path, language);
    // Something else in the file's place (a FIFO, a device, a folder) is no saved form.
    if (!state && !S_ISREG(metadata.st_mode)) return state.failure();
    if (!state) {
        // A saved form that cannot be read is kept, so the next save cannot overwrite it.
        auto kept = files::keep_aside(path, "unreadable");
        if (!kept) {
            return message("settings.not_kept_aside", {{"message", state.message()}, {"reason", kept.message()}},
                           language);
        }
        tell(console, "settings.moved_aside_to", *kept, language);
        // The load still fails after the file is kept aside; the message carries the reason and
        // the kept path.
        return message("settings.kept_aside", {{"message", state.message()}, {"path", text::quoted_path(*kept)}},
                       language);
    }
    tell(console, "settings.loaded_from", path, language);
    // state is moved out of rather than copied, since it is not used again.
    return std::optional<nlohmann::ordered_json>(std::move(state).value());
}

}  // namespace vexamor::settings
