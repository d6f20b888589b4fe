#include "vexamor/user_folders.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "vexamor/text_forms.hpp"

namespace vexamor::files {

namespace {

using presentation::Language;

Failure message(std::string_view id, Language language) {
    return fail(std::string(presentation::text(id, language)));
}

std::string with_reason(std::string_view id, const std::string& reason, Language language) {
    return presentation::text(id, {{"reason", reason}}, language);
}

std::optional<std::filesystem::path> home_from_user_database() {
    // sysconf returns -1 when the system sets no limit. In that case a 16384-byte buffer is used.
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir || !*found->pw_dir) {
        return std::nullopt;
    }
    return std::filesystem::path(found->pw_dir);
}

}  // namespace

Result<std::filesystem::path> user_configuration_folder(Language language) {
    // A relative or empty XDG_CONFIG_HOME is ignored and falls through to HOME.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
        return std::filesystem::path(xdg);
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".config";
    }
    if (auto home = home_from_user_database()) return *home / ".config";
    return message("folders.no_configuration_folder", language);
}

Result<DataFolderChoices> data_folder_choices(Language language) {
    const char* home_value = std::getenv("HOME");
    // Unlike the configuration folder, this has no user-database fallback. HOME must be set and be
    // valid UTF-8.
    if (home_value == nullptr || !text::is_valid_utf8(home_value)) return message("folders.no_home", language);
    const std::filesystem::path home(home_value);
    return DataFolderChoices{home / "Documents" / "Vexamor", home / ".local" / "share" / "Vexamor"};
}

Result<std::filesystem::path> user_data_folder(std::ostream& diagnostics, Language language) {
    auto choices = data_folder_choices(language);
    if (!choices) return choices.failure();
    const std::filesystem::path& documents = choices->first_choice;
    std::error_code error;
    std::filesystem::create_directories(documents, error);
    if (error) {
        diagnostics << with_reason("folders.documents_not_created", error.message(), language) << '\n';
    } else if (auto probed = probe_writable(documents, ".test_write"); !probed) {
        diagnostics << with_reason("folders.documents_not_writable", probed.message(), language) << '\n';
    } else {
        return documents;
    }

    const std::filesystem::path& fallback = choices->fallback;
    error.clear();
    std::filesystem::create_directories(fallback, error);
    // The fallback is created but not test-written. Only a creation error fails the call.
    if (error) return fail(with_reason("folders.fallback_not_created", error.message(), language));
    return fallback;
}

Result<void> probe_writable(const std::filesystem::path& folder, std::string_view prefix) {
    // The counter is shared by every call and thread. Together with the process id it gives
    // distinct names such as ".test_write.1234.0".
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path probe = folder / (std::string(prefix) + "." + std::to_string(::getpid()) + "." +
                                                      std::to_string(counter.fetch_add(1)));
        // O_EXCL never opens an existing file, and O_NOFOLLOW refuses a symlink at that name.
        // Either way no existing file is written or removed.
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // A name collision tries the next counter value, up to 100 attempts. If all 100 collide,
        // EEXIST's text is reported.
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return fail(std::strerror(errno));
        ::close(fd);
        ::unlink(probe.c_str());
        return {};
    }
    return fail(std::strerror(EEXIST));
}

}  // namespace vexamor::files
