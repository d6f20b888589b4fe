/*
 * Turns a recorded analysis into text appended to the results log. Each shown record becomes a CSV
 * row in the log's column layout, followed by its concentration, total and dead lines and a blank
 * line. The log's format is read first. A log with no layout yet is written in the timed layout
 * and starts with a header row. Every record's groups are checked before the format is read, and
 * the whole text goes to the log in one append, which answers the log's path and notes.
 */
#include "log_entry_command.hpp"

#include <array>
#include <ctime>

#include "vexamor/presentation/catalogue.hpp"
#include "vexamor/presentation/log_row.hpp"
#include "vexamor/results_log/results_log.hpp"

namespace vexamor::bridge {

namespace {

using Json = nlohmann::ordered_json;

// Current UTC time as "YYYY-MM-DD HH:MM:SS", which fits easily in the 32-byte buffer. The string
// is cut at the length strftime returns, so a failed format gives an empty stamp.
std::string utc_timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::array<char, 32> stamp{};
    const std::size_t length = std::strftime(stamp.data(), stamp.size(), "%Y-%m-%d %H:%M:%S", &utc);
    return std::string(stamp.data(), length);
}

std::string joined(const std::vector<std::string>& fields) {
    std::string line;
    // Fields are joined as they are, with no quoting or escaping: {"a","b"} gives "a,b".
    for (const std::string& field : fields) line += (line.empty() ? "" : ",") + field;
    return line;
}

// The label, then each element of data[key] after a comma. Numbers go through
// presentation::shortest_number and anything else prints as N/A, so [x, null] gives
// "label,<x>,N/A". A missing key or a non-array value leaves just the label.
std::string data_line(std::string_view label, const Json& data, const char* key) {
    std::string line(label);
    const auto found = data.find(key);
    if (found == data.end()) return line;
    const Json& values = *found;
    if (!values.is_array()) return line;
    for (const Json& value : values)
        line += "," +
                (value.is_number() ? presentation::shortest_number(value.get<double>()) : std::string("N/A"));
    return line;
}

// The record line and the three raw data lines of one record, each ended by `line_end`.
std::string entry_of(const RecordedAnalysis& recorded, const ShownRecord& shown,
                     results_log::LogLayout layout, const std::string& timestamp,
                     const std::string& line_end, presentation::Language language) {
    presentation::Form form = recorded.form;
    const std::size_t columns = results_log::layout_columns(layout).size();
    // A log without the time column still tells the times apart: the time is the test's duration.
    if (shown.time && columns < results_log::timed_layout_columns)
        form.test_duration = presentation::shortest_number(*shown.time) + " h";
    auto row = presentation::log_row(form, {recorded.command, shown.record, shown.time, recorded.endpoint},
                                     timestamp, language);
    // Cuts or pads the row with empty fields to the layout's column count, so every row matches
    // the log's header width.
    row.resize(columns);
    std::string entry = joined(row) + line_end;
    entry += data_line("Concentrations:", shown.data, "concentrations") + line_end;
    entry += data_line("Total Organisms:", shown.data, "total_organisms") + line_end;
    entry += data_line("Dead Organisms:", shown.data, "dead_organisms") + line_end;
    // The extra line_end leaves a blank line after each entry.
    return entry + line_end;
}

}  // namespace

Answer log_recorded_analysis(const RecordedAnalysis& recorded, AppHandle& app) {
    for (const ShownRecord& shown : recorded.records) {
        // One record with unknown groups refuses the whole call, so no partial entry is appended.
        if (!shown.data.is_object())
            return fail(std::string(presentation::text("bridge.log_needs_data", app.language())));
    }
    auto format = results_log::read_log_format(app.data_folder(), app.language());
    if (!format) return format.failure();
    const results_log::LogLayout composed_for = format->layout;
    // A log not yet composed (none) is written in the timed layout. append_log_entry still
    // receives the layout as read, none included.
    const results_log::LogLayout layout =
        composed_for == results_log::LogLayout::none ? results_log::LogLayout::timed : composed_for;
    // One timestamp is taken per call and shared by every record, including each time of an
    // observations answer.
    const std::string timestamp = utc_timestamp();
    std::string entry;
    if (composed_for == results_log::LogLayout::none) {
        std::vector<std::string> header;
        for (const std::string_view name : results_log::layout_columns(layout)) header.emplace_back(name);
        entry += joined(header) + format->line_end;
    }
    for (const ShownRecord& shown : recorded.records)
        entry += entry_of(recorded, shown, layout, timestamp, format->line_end, app.language());
    auto appended = results_log::append_log_entry(app.data_folder(), entry, composed_for, app.language());
    if (!appended) return appended.failure();
    return Json{{"path", std::move(appended->path)}, {"notes", appended->notes}};
}

}  // namespace vexamor::bridge
