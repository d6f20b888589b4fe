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

std::optional<std::filesystem::path> home_from_user_database() {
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

Result<std::filesystem::path> user_configuration_folder() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
        return std::filesystem::path(xdg);
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".config";
    }
    if (auto home = home_from_user_database()) return *home / ".config";
    return fail("Ne mogu odrediti korisničku mapu za konfiguraciju.");
}

Result<DataFolderChoices> data_folder_choices() {
    const char* home_value = std::getenv("HOME");
    if (home_value == nullptr || !text::is_valid_utf8(home_value)) return fail("Ne mogu dobiti HOME direktorij");
    const std::filesystem::path home(home_value);
    return DataFolderChoices{home / "Documents" / "Vexamor", home / ".local" / "share" / "Vexamor"};
}

Result<std::filesystem::path> user_data_folder(std::ostream& diagnostics) {
    auto choices = data_folder_choices();
    if (!choices) return choices.failure();
    const std::filesystem::path& documents = choices->first_choice;
    std::error_code error;
    std::filesystem::create_directories(documents, error);
    if (error) {
        diagnostics << "Ne mogu kreirati Documents direktorij: " << error.message() << '\n';
    } else if (auto probed = probe_writable(documents, ".test_write"); !probed) {
        diagnostics << "Ne mogu pisati u Documents direktorij: " << probed.message() << '\n';
    } else {
        return documents;
    }

    const std::filesystem::path& fallback = choices->fallback;
    error.clear();
    std::filesystem::create_directories(fallback, error);
    if (error) return fail("Ne mogu kreirati ~/.local/share/Vexamor: " + error.message());
    return fallback;
}

Result<void> probe_writable(const std::filesystem::path& folder, std::string_view prefix) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path probe = folder / (std::string(prefix) + "." + std::to_string(::getpid()) + "." +
                                                      std::to_string(counter.fetch_add(1)));
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return fail(std::strerror(errno));
        ::close(fd);
        ::unlink(probe.c_str());
        return {};
    }
    return fail(std::strerror(EEXIST));
}

}  // namespace vexamor::files
