#pragma once
// A scratch home folder for one test: HOME and XDG_CONFIG_HOME point into a fresh temporary
// folder, and both variables (and the umask) are restored and the folder removed afterwards.
// Shared by the settings, results log, bridge and vexamor-cli tests.

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace vexamor::testing {

class TemporaryHome {
public:
    TemporaryHome() : saved_home_(read("HOME")), saved_config_(read("XDG_CONFIG_HOME")) {
        std::string pattern = (std::filesystem::temp_directory_path() / "vexamor-test-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        ::setenv("HOME", root_.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root_ / ".config").c_str(), 1);
        saved_umask_ = ::umask(022);
    }
    ~TemporaryHome() {
        ::umask(saved_umask_);
        restore("HOME", saved_home_);
        restore("XDG_CONFIG_HOME", saved_config_);
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    const std::filesystem::path& path() const { return root_; }

private:
    static std::optional<std::string> read(const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    static void restore(const char* name, const std::optional<std::string>& value) {
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }

    std::optional<std::string> saved_home_;
    std::optional<std::string> saved_config_;
    mode_t saved_umask_ = 022;
    std::filesystem::path root_;
};

inline std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A path as console lines and messages quote it (no escapes needed in test folders).
inline std::string quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

inline unsigned permission_bits(const std::filesystem::path& path) {
    struct stat metadata {};
    ::stat(path.c_str(), &metadata);
    return metadata.st_mode & 07777u;
}

}  // namespace vexamor::testing
