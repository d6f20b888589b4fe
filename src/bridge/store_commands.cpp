#include "store_commands.hpp"

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "log_entry_command.hpp"
#include "recorded_analysis.hpp"
#include "vexamor/presentation/catalogue.hpp"
#include "vexamor/results_log/results_log.hpp"
#include "vexamor/settings/settings.hpp"

namespace vexamor::bridge {

using Json = nlohmann::ordered_json;

Answer save_settings(ArgumentReader& read, AppHandle& app) {
    const Json state = read.any_json("state");
    if (!read.ok()) return read.failure();
    auto saved = settings::save_settings(app.configuration_folder(), state, app.console(), app.language());
    if (!saved) return saved.failure();
    return Json(nullptr);
}

Answer load_settings(ArgumentReader&, AppHandle& app) {
    auto loaded = settings::load_settings(app.configuration_folder(), app.console(), app.language());
    if (!loaded) return loaded.failure();
    return loaded->has_value() ? std::move(**loaded) : Json(nullptr);
}

Answer check_log_exists(ArgumentReader&, AppHandle& app) {
    auto exists = results_log::check_log_exists(app.data_folder(), app.language());
    if (!exists) return exists.failure();
    return Json(*exists);
}

Answer read_log_header(ArgumentReader&, AppHandle& app) {
    auto header = results_log::read_log_header(app.data_folder(), app.language());
    if (!header) return header.failure();
    return header->has_value() ? Json(std::move(**header)) : Json(nullptr);
}

// The entry built natively from a recorded analysis ({"form", "command", "result"} or
// {"form", "analysis"}), or, as before, the CSV text a page composed.
Answer save_log_csv(ArgumentReader& read, AppHandle& app) {
    if (is_recorded_analysis(read.arguments())) {
        auto recorded = read_recorded_analysis(read, app);
        if (!recorded) return recorded.failure();
        return log_recorded_analysis(*recorded, app);
    }
    const std::string content = read.text("csvContent");
    // Pages send whether their content starts with the header line; the log appends the content
    // as given either way, so the flag is only checked.
    (void)read.yes_no("needsHeader");
    if (!read.ok()) return read.failure();
    auto appended = results_log::save_log_csv(app.data_folder(), content, app.language());
    if (!appended) return appended.failure();
    for (const std::string& note : appended->notes) app.console() << note << '\n';
    return Json(std::move(appended->path));
}

// The layout and line end the page composes the next entry in; a log of neither layout is refused.
Answer read_log_format(ArgumentReader&, AppHandle& app) {
    auto format = results_log::read_log_format(app.data_folder(), app.language());
    if (!format) return format.failure();
    return Json{{"layout", results_log::layout_name(format->layout)}, {"lineEnd", format->line_end}};
}

// The page's append: the entry with the layout it was composed for; answers the path and the
// notes the user is shown with the success message.
Answer append_log_entry(ArgumentReader& read, AppHandle& app) {
    const std::string entry = read.text("csvContent");
    const std::string layout_text = read.text("layout");
    if (!read.ok()) return read.failure();
    const auto layout = results_log::layout_named(layout_text);
    if (!layout || *layout == results_log::LogLayout::unknown) {
        return fail(presentation::text("bridge.layout_unknown", {{"value", Json(layout_text).dump()}}, app.language()));
    }
    auto appended = results_log::append_log_entry(app.data_folder(), entry, *layout, app.language());
    if (!appended) return appended.failure();
    return Json{{"path", std::move(appended->path)}, {"notes", appended->notes}};
}

}  // namespace vexamor::bridge
