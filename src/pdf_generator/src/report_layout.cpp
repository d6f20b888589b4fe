/*
 * Lays a report out through a PageFlow, top to bottom, one block after another. Each block follows
 * the same order: measure its height with the typesetter, ask the flow for that much room (which
 * may start a new page and move y), draw only when the flow is drawing, then advance by the
 * height. Because the measuring pass skips only the drawing and still makes room and advances the
 * same way, both passes break pages alike. The flow's current y, its typesetter and its cairo
 * context are the state every block shares, and flow.finish() gives the page count.
 */
#include "report_layout.hpp"

#include <algorithm>
#include <string_view>

#include "results_table.hpp"
#include "ruled_table.hpp"
#include "vexamor/identity.hpp"
#include "vexamor/presentation/catalogue.hpp"
#include "vexamor/presentation/numbers.hpp"

namespace vexamor::pdf {

namespace {

namespace pr = vexamor::presentation;

// kBlockGap is the space left under each block. kChartGap is the horizontal gap between columns
// placed side by side: table and chart, grades and warnings, the two signature boxes. kChartHeight
// is the fixed height of the chart band, in page units.
constexpr double kBlockGap = 7;
constexpr double kChartGap = 10;
constexpr double kChartHeight = 200;

// An owned copy of the catalogue text for `id`, for the places that need a std::string rather than
// a view.
std::string text_of(std::string_view id, pr::Language language) { return std::string(pr::text(id, language)); }

// A block of text across the content width; answers its height.
double paragraph(PageFlow& flow, std::string_view text, TextStyle style, double indent = 0) {
    // Laid out before asking for room, so the height is known; drawing uses flow.y() after
    // make_room, which may be the top of a new page.
    auto layout = flow.typesetter().layout(text, style, kContentWidth - indent);
    const double height = Typesetter::height(layout);
    flow.make_room(height);
    if (flow.drawing()) flow.typesetter().draw(layout, kMarginLeft + indent, flow.y());
    flow.advance(height);
    return height;
}

// make_room(40) goes first and reserves more than the heading alone; paragraph then asks again for
// its own height, and the 2 points after it separate the heading from its block.
void heading(PageFlow& flow, std::string_view text) {
    // A heading never ends a page: it keeps room for a few lines after it.
    flow.make_room(40);
    paragraph(flow, text, TextStyle{.size = 9.5, .bold = true});
    flow.advance(2);
}

// One line for each part marked invalid, prefixed with the part's heading when it has one
// ("Heading: reason"); the list is empty when every part is valid.
std::vector<std::string> invalid_reasons(const ReportContent& content) {
    std::vector<std::string> reasons;
    for (const ReportPart& part : content.parts) {
        if (!part.presentation.invalid) continue;
        const std::string reason =
            pr::text("report.invalid", {{"reason", *part.presentation.invalid}}, content.language);
        reasons.push_back(part.heading.empty() ? reason : part.heading + ": " + reason);
    }
    return reasons;
}

// First, in bold and framed: a reader sees that the test is not valid before any number.
void validity_block(PageFlow& flow, const ReportContent& content) {
    const auto reasons = invalid_reasons(content);
    if (reasons.empty()) return;
    std::string joined;
    // A newline goes only between reasons, so the first one has no separator in front of it.
    for (const std::string& reason : reasons) joined += (joined.empty() ? "" : "\n") + reason;
    auto layout = flow.typesetter().layout(joined, TextStyle{.size = 10, .bold = true},
                                           kContentWidth - 12);
    // The 10 points of padding are 5 above and 5 below the text, which is drawn at y + 5; the
    // horizontal padding is 6 on each side, hence the layout width of kContentWidth - 12.
    const double height = Typesetter::height(layout) + 10;
    flow.make_room(height);
    if (flow.drawing()) {
        cairo_t* cr = flow.cr();
        cairo_set_source_rgb(cr, 0.99, 0.92, 0.92);
        cairo_rectangle(cr, kMarginLeft, flow.y(), kContentWidth, height);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.65, 0.05, 0.05);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        flow.typesetter().draw(layout, kMarginLeft + 6, flow.y() + 5);
        // The source goes back to black so later text and rules do not inherit the frame's red.
        cairo_set_source_rgb(cr, 0, 0, 0);
    }
    flow.advance(height + kBlockGap);
}

// Fields are taken two at a time, one label/value pair per half row, so the array must keep an
// even count or fields[i + 1] reads past its end.
void identification_block(PageFlow& flow, const ReportContent& content, const std::string& generated) {
    const pr::Form& form = content.form;
    const std::pair<std::string_view, std::string> fields[] = {
        {"report.field.study_id", form.study_id},
        {"report.field.laboratory", form.laboratory},
        {"report.field.analyst", form.analyst},
        {"report.field.program",
         std::string(identity::kProductName) + " " + std::string(identity::kVersion)},
        {"report.field.test_substance", form.test_substance},
        {"report.field.organism", form.organism},
        {"report.field.endpoint", content.endpoint},
        {"report.field.method", content.method},
        {"report.field.test_date", pr::format_date(form.test_date, content.language)},
        {"report.field.test_duration", form.test_duration},
        {"report.field.unit", form.concentration_unit},
        {"report.field.generated", generated},
    };
    RuledTable table;
    // Narrow label columns and wide value columns, alternating; the shares add up to 1.
    table.column_shares = {0.14, 0.36, 0.14, 0.36};
    table.label_columns = true;
    for (std::size_t i = 0; i < std::size(fields); i += 2) {
        table.rows.push_back(TableRow{{text_of(fields[i].first, content.language), fields[i].second,
                                       text_of(fields[i + 1].first, content.language), fields[i + 1].second}});
    }
    draw_table(flow, table, kMarginLeft, kContentWidth);
    flow.advance(kBlockGap);
}

RuledTable data_table(const pr::Table& data) {
    RuledTable table;
    table.header = data.columns;
    // Equal share per column, with at least one share so that a table with no columns still has
    // one.
    table.column_shares.assign(std::max<std::size_t>(data.columns.size(), 1), 1.0);
    for (const auto& row : data.rows) table.rows.push_back(TableRow{row});
    return table;
}

// The chart drawn smaller than its routine lays it out for the band, so its texts read at the
// tables' size and its legend keeps to the band.
constexpr double kChartScale = 0.8;

// Does nothing in the measuring pass. The band is clipped to width × kChartHeight, then scaled, so
// the chart routine lays out into a larger area that is shrunk back: a 300-wide band gives the
// routine 375 × 250, which is drawn at 300 × 200. Save and restore keep the transform and the clip
// from reaching later drawing.
void draw_chart_at(PageFlow& flow, const pr::ChartModel& chart, double x, double width) {
    if (!flow.drawing()) return;
    cairo_t* cr = flow.cr();
    cairo_save(cr);
    cairo_translate(cr, x, flow.y());
    cairo_rectangle(cr, 0, 0, width, kChartHeight);
    cairo_clip(cr);
    cairo_scale(cr, kChartScale, kChartScale);
    pr::draw_chart(cr, chart, width / kChartScale, kChartHeight / kChartScale);
    cairo_restore(cr);
}

// The data beside the chart when both fit together; otherwise the chart, then the table flowing.
void data_and_chart(PageFlow& flow, const ReportPart& part) {
    RuledTable table = data_table(part.presentation.data);
    const bool has_table = !part.presentation.data.rows.empty();
    double table_width = 0;
    if (has_table) {
        // As narrow as its columns need, leaving the chart the rest.
        table_width = std::min(natural_width(flow.typesetter(), table), kContentWidth * 0.5);
        table.column_shares = shares_by_content(flow.typesetter(), table, table_width);
    }
    const double chart_x = kMarginLeft + (has_table ? table_width + kChartGap : 0);
    // With no table, the chart takes 60% of the width, starting at the left margin.
    const double chart_width = has_table ? kContentWidth - table_width - kChartGap : kContentWidth * 0.6;
    const double table_tall = has_table ? table_height(flow.typesetter(), table, table_width) : 0;
    auto note = flow.typesetter().layout(part.presentation.data.note, TextStyle{.size = 7, .italic = true},
                                         table_width);
    const double note_tall = part.presentation.data.note.empty() ? 0 : Typesetter::height(note) + 2;
    // The band is as tall as the taller of the table with its note and the chart; page_room is the
    // height a fresh page offers between the top margin and the footer.
    const double band = std::max(table_tall + note_tall, kChartHeight);
    const double page_room = kPageHeight - kFooterHeight - kMarginTop;

    if (band <= page_room) {
        flow.make_room(band);
        const double top = flow.y();
        draw_chart_at(flow, part.chart, chart_x, chart_width);
        if (has_table) {
            draw_table(flow, table, kMarginLeft, table_width);
            if (note_tall > 0 && flow.drawing()) flow.typesetter().draw(note, kMarginLeft, flow.y() + 2);
        }
        // draw_chart_at does not move y, and the table may move it by less than the band, so this
        // step lands on top + band whatever the table advanced: with top 100, band 200 and the
        // table ending at 180, it advances 120.
        flow.advance(top + band - flow.y());
    } else {
        // The band is taller than a page: the chart gets its own room first, and then the table,
        // now across the whole width, is drawn below it.
        flow.make_room(kChartHeight);
        draw_chart_at(flow, part.chart, kMarginLeft, kContentWidth * 0.6);
        flow.advance(kChartHeight + kBlockGap);
        draw_table(flow, table, kMarginLeft, kContentWidth);
        if (note_tall > 0) paragraph(flow, part.presentation.data.note, TextStyle{.size = 7, .italic = true});
    }
    flow.advance(kBlockGap);
}

// A heading and its bullet lines in a column `width` wide with its top-left corner at (x, y),
// drawn only when `draw`; answers its height.
double bullet_column(Typesetter& type, std::string_view title, const std::vector<std::string>& items, double x,
                     double y, double width, bool draw) {
    // The title is followed by a 2-point gap, then each item's wrapped height. Calling with draw
    // false gives the same height without drawing, which is how the caller measures.
    auto head = type.layout(title, TextStyle{.size = 8.5, .bold = true}, width);
    if (draw) type.draw(head, x, y);
    double height = Typesetter::height(head) + 2;
    for (const std::string& item : items) {
        auto line = type.layout("• " + item, TextStyle{.size = 7}, width);
        if (draw) type.draw(line, x, y + height);
        height += Typesetter::height(line);
    }
    return height;
}

// The grades and the warnings side by side (each alone takes the whole width), moved to a new
// page together when they do not fit.
void interpretations_and_warnings(PageFlow& flow, const pr::Presentation& presentation) {
    std::vector<std::string> grades;
    for (const pr::Line& line : presentation.interpretations)
        grades.push_back(line.label.empty() ? line.value : line.label + ": " + line.value);
    std::vector<std::string> warnings;
    for (const pr::Notice& warning : presentation.warnings) warnings.push_back(warning.text);
    if (grades.empty() && warnings.empty()) return;

    // The columns are halved only when both lists have lines; when there are no grades, the
    // warnings start at the left margin.
    const double width = !grades.empty() && !warnings.empty() ? (kContentWidth - kChartGap) / 2 : kContentWidth;
    const double right = grades.empty() ? kMarginLeft : kMarginLeft + width + kChartGap;
    Typesetter& type = flow.typesetter();
    // The lambda reads flow.y() each time it runs, so the drawing call must come after make_room,
    // which may have moved to a new page. It answers the height of the taller column.
    const auto column = [&](bool draw) {
        double height = 0;
        if (!grades.empty())
            height = bullet_column(type, text_of("report.interpretations.heading", flow.language()), grades, kMarginLeft, flow.y(),
                                   width, draw);
        if (!warnings.empty())
            height = std::max(height, bullet_column(type, text_of("report.warnings.heading", flow.language()), warnings, right,
                                                    flow.y(), width, draw));
        return height;
    };
    flow.make_room(column(false));
    flow.advance(column(flow.drawing()) + kBlockGap);
}

// A part's blocks in their fixed order: heading, results, data with chart, then interpretations
// and warnings.
void part_block(PageFlow& flow, const ReportPart& part, const std::string& method, bool side_by_side) {
    if (!part.heading.empty()) heading(flow, part.heading);
    draw_results(flow, part.presentation, method, side_by_side);
    data_and_chart(flow, part);
    interpretations_and_warnings(flow, part.presentation);
}

// "Analizirao" and "Odobrio" side by side, each with name, date and a line to sign on.
void signature_block(PageFlow& flow, const ReportContent& content) {
    // kHeight covers the bold role line and three rows placed 12 + row × 10.5 below the top; the
    // last rule sits at 12 + 21 + 9 = 42, inside 44.
    constexpr double kHeight = 44;
    const double box_width = (kContentWidth - kChartGap) / 2;
    flow.make_room(kHeight);
    // In the measuring pass the block only reserves and skips its height.
    if (!flow.drawing()) {
        flow.advance(kHeight);
        return;
    }
    Typesetter& type = flow.typesetter();
    cairo_t* cr = flow.cr();
    const std::pair<std::string_view, std::string> roles[] = {
        {"report.signature.analysed", content.form.analyst},
        {"report.signature.approved", std::string()},
    };
    for (std::size_t i = 0; i < std::size(roles); ++i) {
        // The second box starts one box width plus the gap to the right of the first.
        const double x = kMarginLeft + static_cast<double>(i) * (box_width + kChartGap);
        const double top = flow.y();
        type.draw(type.layout(text_of(roles[i].first, content.language), TextStyle{.size = 8.5, .bold = true}, box_width),
                  x, top);
        const std::string_view labels[] = {"report.signature.name", "report.signature.date",
                                           "report.signature.sign"};
        for (std::size_t row = 0; row < std::size(labels); ++row) {
            const double base = top + 12 + static_cast<double>(row) * 10.5;
            auto label = type.layout(text_of(labels[row], content.language), TextStyle{.size = 7.5}, box_width);
            type.draw(label, x, base);
            // The label takes the first 62 points of the box. A name, when there is one, is set
            // from there with the remaining width; the rule is drawn in every row, so an empty
            // name leaves only the line to sign on.
            const double line_from = x + 62;
            if (row == 0 && !roles[i].second.empty())
                type.draw(type.layout(roles[i].second, TextStyle{.size = 7.5}, box_width - 62), line_from, base);
            cairo_set_line_width(cr, 0.5);
            cairo_move_to(cr, line_from, base + 9);
            cairo_line_to(cr, x + box_width, base + 9);
            cairo_stroke(cr);
        }
    }
    flow.advance(kHeight);
}

}  // namespace

// The order of the calls is the order of the report. The result is the page count the flow reports
// after its last block.
int lay_out_report(PageFlow& flow, const ReportContent& content, const std::string& generated,
                   bool results_side_by_side) {
    paragraph(flow, text_of("report.title", content.language), TextStyle{.size = 14, .bold = true});
    flow.advance(5);
    validity_block(flow, content);
    identification_block(flow, content, generated);
    for (const ReportPart& part : content.parts) part_block(flow, part, content.method, results_side_by_side);
    signature_block(flow, content);
    return flow.finish();
}

}  // namespace vexamor::pdf
