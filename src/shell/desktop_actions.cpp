/*
 * Passes addresses, reports and the data folder to the desktop's default applications, each only
 * after a check that leaves anything else untouched. Every launch failure is cleared without a
 * word, and callers get no result.
 */
#include "desktop_actions.hpp"

#include <cstdlib>
#include <string>

#include <gio/gio.h>

#include "address_policy.hpp"

namespace vexamor::shell {

void open_address(std::string_view uri) {
    if (!matches_open_scope(uri)) {
        return;
    }
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(std::string(uri).c_str(), nullptr, &error)) {
        g_clear_error(&error);
    }
}

void open_report(const std::filesystem::path& report) {
    std::error_code error;
    // The error_code overload turns a missing or unreadable path into a plain false instead of an
    // exception. The extension check is case-sensitive, so "report.PDF" is left alone.
    if (report.extension() != ".pdf" || !std::filesystem::is_regular_file(report, error)) {
        return;
    }
    GFile* file = g_file_new_for_path(report.c_str());
    gchar* uri = g_file_get_uri(file);
    GError* failure = nullptr;
    if (!g_app_info_launch_default_for_uri(uri, nullptr, &failure)) {
        g_clear_error(&failure);
    }
    g_free(uri);
    g_object_unref(file);
}

void open_data_folder(const Result<std::filesystem::path>& data_folder) {
    // Without HOME there is no data folder and the working directory is shown; any other failure
    // (no folder could be created) shows nothing.
    if (!data_folder && std::getenv("HOME") != nullptr) {
        return;
    }
    const std::string folder = data_folder ? data_folder->string() : ".";
    const gchar* argv[] = {"xdg-open", folder.c_str(), nullptr};
    GError* error = nullptr;
    // With these flags xdg-open is found on PATH and its output goes to /dev/null. g_spawn_async
    // returns without waiting for it.
    auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                          G_SPAWN_STDERR_TO_DEV_NULL);
    if (!g_spawn_async(nullptr, const_cast<gchar**>(argv), nullptr, flags, nullptr, nullptr,
                       nullptr, &error)) {
        g_clear_error(&error);
    }
}

}  // namespace vexamor::shell
