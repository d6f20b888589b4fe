// One process for all window tests: GTK is initialised once, after the fake desktop is in place.
#include "shell_test_support.hpp"

namespace vexamor::shell::shell_tests {
namespace {

// A fresh desktop for the whole run: set before GTK or GIO read any of it.
void prepare_sandbox() {
    char pattern[] = "/tmp/vexamor-shell-test-XXXXXX";
    sandbox = mkdtemp(pattern);
    fs::path home = sandbox / "home";
    fs::create_directories(home / ".config");
    std::string record = opened_record().string();
    write_executable(sandbox / "bin" / "xdg-open",
                     "#!/bin/sh\nprintf 'xdg-open %s\\n' \"$1\" >> '" + record + "'\n");
    write_executable(sandbox / "bin" / "record-browser",
                     "#!/bin/sh\nprintf 'browser %s\\n' \"$1\" >> '" + record + "'\n");
    fs::create_directories(sandbox / "data" / "applications");
    std::ofstream(sandbox / "data" / "applications" / "vexamor-test-browser.desktop")
        << "[Desktop Entry]\nType=Application\nName=Test browser\nExec="
        << (sandbox / "bin" / "record-browser").string()
        << " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n";
    std::ofstream(home / ".config" / "mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/http=vexamor-test-browser.desktop\n"
           "x-scheme-handler/https=vexamor-test-browser.desktop\n";
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_DATA_HOME", (sandbox / "data").c_str(), 1);
    // The system folders stay: GSettings schemas and GIO modules live there.
    setenv("XDG_DATA_DIRS", ((sandbox / "data").string() + ":/usr/local/share:/usr/share").c_str(), 1);
    std::string path = (sandbox / "bin").string() + ":" + std::getenv("PATH");
    setenv("PATH", path.c_str(), 1);
}


}  // namespace
}  // namespace vexamor::shell::shell_tests

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    vexamor::shell::shell_tests::prepare_sandbox();
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "no display: run under xvfb-run\n");
        return 1;
    }
    int status = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(vexamor::shell::shell_tests::sandbox, ignored);
    return status;
}
