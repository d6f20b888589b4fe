/*
 * Builds the PDF content stream of the single report page, with PageWriter writing every section
 * as text, line and image operators. Header and test data come first. Then comes either the
 * extended layout (results lines, chart beside the data table, interpretation) or the plain one
 * (results, chart, then the interpretation and table only while space remains), and finally the
 * footer line. Positions are PDF points measured up from the page bottom, so y_ falls as sections
 * are written. All text goes through convert_to_cp1250 before it enters the stream.
 */
#include "vexamor/pdf_generator/page_layout.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "result_texts.hpp"
#include "vexamor/pdf_generator/content_stream.hpp"
#include "vexamor/pdf_generator/number_format.hpp"
#include "vexamor/pdf_generator/text_encoding.hpp"

namespace vexamor::pdf {

namespace {

// Also the left edge of the chart box: 50 + 495 = 545, the same value as right_edge.
constexpr float left_margin = 50;
// Sections below the chart are written only while the running position stays above this line,
// and table rows only down to the row floor; the footer sits beneath both.
constexpr float section_floor = 150;
// The plain layout's table writes rows only while the next row would sit at or above 80 points.
constexpr float row_floor = 80;
// The chart never leaves the page: margin to margin across, and room below for the sections.
constexpr float chart_box_width = 495;
constexpr float chart_box_height = 300;

// The first value is the resource name the stream selects and the second is the point size. Label
// widths are measured with the bold table, so F2's metrics are expected to match those widths.
const FontSelection title_font{"F2", 20};
const FontSelection heading_font{"F2", 14};
const FontSelection label_font{"F2", 10};
const FontSelection body_font{"F1", 10};
const FontSelection italic_font{"F3", 10};
const FontSelection section_font{"F2", 12};
const FontSelection small_font{"F1", 9};
const FontSelection footer_font{"F1", 8};
const FontSelection table_font{"F1", 8};

// The layout that carries the added results: results lines, then the chart fitted into its box
// with the data table beside it, then the interpretation. Everything stays above the footer.
constexpr float right_edge = 545;
constexpr float line_step = 15;
constexpr float side_chart_box_width = 255;
constexpr float side_chart_box_height = 170;
// 50 + 255 + 15 = 320: the table starts 15 points to the right of the side chart box.
constexpr float table_x = left_margin + side_chart_box_width + 15;
constexpr float table_row_step = 11;
// The lowest table row that still leaves room for the interpretation box above the footer.
constexpr float table_row_floor = 200;

// strftime returns 0 when the text does not fit the buffer, which yields an empty stamp. The 64
// bytes are ample for "dd.mm.yyyy hh:mm:ss".
std::string stamp(const std::tm& made_at) {
    std::array<char, 64> buffer{};
    const std::size_t length = std::strftime(buffer.data(), buffer.size(), "%d.%m.%Y %H:%M:%S", &made_at);
    return std::string(buffer.data(), length);
}

// The bounds are strict, so R² of exactly 0.95 is rated DOBRA and exactly 0.8 is rated NISKA.
std::string r_squared_reliability(double r_squared) {
    if (r_squared > 0.95) return " - IZVRSNA pouzdanost modela (>95% varijance objasnjeno)";
    if (r_squared > 0.9) return " - DOBRA pouzdanost modela (>90% varijance objasnjeno)";
    if (r_squared > 0.8) return " - PRIHVATLJIVA pouzdanost modela";
    return " - NISKA pouzdanost modela - preporucuje se ponavljanje";
}

// A ratio of exactly 10 counts as UMJERENA, and exactly 100 as BLAGA.
std::string curve_steepness(double ratio) {
    if (ratio < 10) return "STRMA krivulja doza-odgovor (uski raspon djelovanja)";
    if (ratio < 100) return "UMJERENA krivulja doza-odgovor";
    return "BLAGA krivulja doza-odgovor (sirok raspon djelovanja)";
}

// A LOEC/NOEC ratio of 3 or less counts as a well-defined threshold, for example 30/10 = 3.
std::string threshold_definition(double ratio) {
    return ratio <= 3 ? "dobro definirani prag ucinka" : "sirok interval izmeu NOEC i LOEC";
}

class PageWriter {
public:
    PageWriter(const PdfData& data, const WidthsTable& bold_widths, const WidthsTable& regular_widths)
        : data_(data), bold_widths_(bold_widths), regular_widths_(regular_widths),
          unit_(" " + data.concentration_unit) {}

    // Rvalue-qualified because the finished stream is moved out of out_, so a writer produces a
    // page only once.
    std::string write(std::uint32_t chart_width, std::uint32_t chart_height, const std::tm& made_at) && {
        header_and_test_data(made_at);
        if (has_extended_results(data_)) {
            extended_results();
            chart_beside_table(static_cast<float>(chart_width), static_cast<float>(chart_height));
            interpretation();
        } else {
            results();
            chart(static_cast<float>(chart_width), static_cast<float>(chart_height));
            // The interpretation is written only if the chart ended above 150. The interpretation
            // box reaches 120 below its heading, so after the extra 120 the table heading sits 20
            // points below the box, for example heading at 400, box bottom at 280, table at 260.
            if (y_ > section_floor) {
                interpretation();
                y_ -= 120;
                if (y_ > section_floor) data_table();
            }
        }
        // The footer line is written at 40 in both layouts, below row_floor and section_floor.
        line(&footer_font, 40, "Generirano pomoću Vexamora - Vendrila-ORVAK");
        return std::move(out_).take();
    }

private:
    // A null font writes the line without selecting one, so it continues in the font chosen by an
    // earlier line; the results and table rows depend on this.
    void line(const FontSelection* font, float y, const std::string& text) { line_at(font, left_margin, y, text); }

    void line_at(const FontSelection* font, float x, float y, const std::string& text) {
        out_.text_line(font, x, y, convert_to_cp1250(text));
    }

    // Measured with the regular widths at the font's size, whatever font is passed, against the
    // fixed right edge of 545.
    bool fits(const std::string& text, const FontSelection& font, float x) const {
        return x + text_width(text, regular_widths_, font.size) <= right_edge;
    }

    // Interpretation and its slots: their own text objects with black fill after the font.
    void black_text(const FontSelection& font, float x, float y, const std::string& text) {
        out_.begin_text();
        out_.select_font(font);
        out_.fill_rgb(0, 0, 0);
        out_.move_text(x, y);
        out_.show_text(convert_to_cp1250(text));
        out_.end_text();
    }

    void header_and_test_data(const std::tm& made_at) {
        line(&title_font, 780, "Izvještaj o akutnoj toksičnosti");
        line(&body_font, 750, "Generirano: " + stamp(made_at));
        line(&heading_font, 710, "PODACI O TESTU");
        line(&label_font, 690, "Tvar: " + data_.test_substance);
        const std::string organism_label = "Organizam: ";
        line(&label_font, 675, organism_label);
        // The italic organism starts where the bold label ends, so the label's width is taken from
        // the bold table.
        const float organism_x = left_margin + text_width(organism_label, bold_widths_, label_font.size);
        out_.text_run(italic_font, organism_x, 675, convert_to_cp1250(data_.organism));
        line(&label_font, 660, "Datum: " + data_.test_date);
        line(&label_font, 645, "Trajanje: " + data_.test_duration);
        line(&label_font, 630, "Metoda izračuna: " + data_.method);
        line(&label_font, 615, "Jedinica: " + data_.concentration_unit);
    }

    void results() {
        line(&heading_font, 595, "REZULTATI");
        line(&body_font, 575,
             "LC50/EC50: " + to_decimals(data_.lc50, 4) + unit_ + " | EC10: " + optional_estimate(data_.ec10) +
                 " | EC90: " + optional_estimate(data_.ec90));
        // The lines below carry no font of their own: they continue in the regular 10 pt above.
        y_ = 560;
        if (data_.loec || data_.noec || data_.matc) {
            line(nullptr, 560,
                 "LOEC: " + optional_decimals(data_.loec, 4) + " | NOEC: " + optional_decimals(data_.noec, 4) +
                     " | MATC: " + optional_decimals(data_.matc, 4));
            y_ = 545;
        }
        if (auto slope = slope_text(data_)) {
            line(nullptr, y_, *slope);
            y_ -= 30;
        }
        if (data_.lower_ci && data_.upper_ci) {
            line(nullptr, y_,
                 "95% CI: " + to_decimals(*data_.lower_ci, 4) + " - " + to_decimals(*data_.upper_ci, 4) + unit_);
            y_ -= 20;
        }
    }

    // Absent estimates print "N/A" without the unit.
    std::string optional_estimate(const std::optional<double>& value) const {
        return value ? to_decimals(*value, 4) + unit_ : "N/A";
    }

    // Every results line at 15 points from 575 down; the first selects the regular 10 pt font.
    void extended_results() {
        line(&heading_font, 595, "REZULTATI");
        std::vector<std::string> lines;
        // LC50/EC50 is always the first line, so it is the one that selects body_font at 575.
        lines.push_back(estimate_text("LC50/EC50", data_.lc50, data_.lower_ci, data_.upper_ci, unit_));
        const std::string ec10 = estimate_text("EC10", data_.ec10, data_.ec10_lower, data_.ec10_upper, unit_);
        const std::string ec90 = estimate_text("EC90", data_.ec90, data_.ec90_lower, data_.ec90_upper, unit_);
        // EC10 and EC90 share a line only when the joined text ends at or before 545 from the left
        // margin; otherwise each gets its own line.
        if (const std::string both = ec10 + " | " + ec90; fits(both, body_font, left_margin)) {
            lines.push_back(both);
        } else {
            lines.push_back(ec10);
            lines.push_back(ec90);
        }
        if (data_.loec || data_.noec || data_.matc)
            lines.push_back("LOEC: " + optional_decimals(data_.loec, 4) + " | NOEC: " +
                            optional_decimals(data_.noec, 4) + " | MATC: " + optional_decimals(data_.matc, 4));
        // The optional lines keep this fixed order, and each absent one is skipped without leaving
        // a gap.
        for (auto text : {slope_text(data_), goodness_of_fit_text(data_), control_text(data_), noec_test_text(data_),
                          trim_text(data_)})
            if (text) lines.push_back(std::move(*text));

        y_ = 575;
        // Five lines, for example, sit at 575, 560, 545, 530 and 515, leaving y_ at 515 for the
        // chart heading.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i > 0) y_ -= line_step;
            line(i == 0 ? &body_font : nullptr, y_, lines[i]);
        }
    }

    // The chart fitted into its box at the left, the data table beside it; the interpretation
    // follows under whichever ends lower.
    void chart_beside_table(float width, float height) {
        const float heading_y = y_ - 25;
        line(&heading_font, heading_y, "GRAFIČKI PRIKAZ");
        const float top = heading_y - 15;
        // Sizes from products before quotients, so the page's 600 × 400 chart lands on whole points.
        const float drawn_width = std::min(side_chart_box_width, side_chart_box_height * width / height);
        const float drawn_height = drawn_width * height / width;
        const float chart_bottom = top - drawn_height;
        out_.draw_image("Im1", drawn_width, drawn_height, left_margin, chart_bottom);

        line_at(&section_font, table_x, heading_y, "EKSPERIMENTALNI PODACI");
        // The p column appears only when there are p-values, and the control row then shows "-" in
        // it.
        const bool with_p = !data_.noec_test_p_values.empty();
        line_at(&table_font, table_x, top,
                "Konc. (" + data_.concentration_unit + ") | Ukupno | Uginulo | Smrtnost (%)" + (with_p ? " | p" : ""));
        std::vector<std::string> rows;
        if (data_.control_total && data_.control_dead)
            rows.push_back(table_row("kontrola", *data_.control_total, *data_.control_dead) + (with_p ? " | -" : ""));
        // A group needs all three lists, so rows stop at the shortest list.
        const std::size_t groups = std::min({data_.concentrations.size(), data_.total_organisms.size(),
                                             data_.dead_organisms.size()});
        for (std::size_t i = 0; i < groups; ++i) {
            std::string row = table_row(to_decimals(data_.concentrations[i], 3), data_.total_organisms[i],
                                        data_.dead_organisms[i]);
            if (with_p)
                row += " | " + p_value_text(i < data_.noec_test_p_values.size() ? data_.noec_test_p_values[i]
                                                                                 : std::nullopt);
            rows.push_back(std::move(row));
        }
        // Rows that would crowd out the interpretation are counted in a closing line instead.
        const float first_row = top - 12;
        // For results ending at 515: the heading is at 490, top at 475, the first row at 463, and
        // (463 − 200) / 11 = 23.9, so capacity is 23 + 1 = 24. With 30 rows, 23 are kept and "(još
        // 7 …)" becomes the 24th. Because of the max with 1, capacity is never below 2.
        const auto capacity =
            static_cast<std::size_t>(std::max(1.0f, (first_row - table_row_floor) / table_row_step)) + 1;
        if (rows.size() > capacity) {
            const std::size_t hidden = rows.size() - (capacity - 1);
            rows.resize(capacity - 1);
            rows.push_back("(još " + std::to_string(hidden) + " skupina nije prikazano)");
        }
        float row_y = first_row;
        for (const auto& row : rows) {
            line_at(nullptr, table_x, row_y, row);
            row_y -= table_row_step;
        }
        // Undoes the last step, giving the y of the last row written.
        const float table_bottom = row_y + table_row_step;
        // The interpretation starts 25 points below whichever of the chart and the table ends
        // lower.
        y_ = std::min(chart_bottom, table_bottom) - 25;
    }

    static std::string table_row(const std::string& concentration, std::uint64_t total, std::uint64_t dead) {
        // Percentage of dead organisms in the group, for example 3 of 20 gives 15.0%.
        const double mortality = static_cast<double>(dead) / static_cast<double>(total) * 100;
        return concentration + " | " + std::to_string(total) + " | " + std::to_string(dead) + " | " +
               to_decimals(mortality, 1) + "%";
    }

    // Half a point per pixel, left edge at the margin, top edge 20 points under the heading; a
    // larger chart (a high-DPI export) is scaled down to fit its box, keeping its proportions.
    void chart(float width, float height) {
        line(&heading_font, y_, "GRAFIČKI PRIKAZ");
        const float top = y_ - 20;
        // A 600 × 400 chart gets min(0.5, 0.825, 0.75) = 0.5 and is drawn at 300 × 200. An export
        // of 1800 × 1200 gets min(0.5, 0.275, 0.25) = 0.25 and is drawn at 450 × 300, which fills
        // the box height.
        const float scale = std::min({0.5f, chart_box_width / width, chart_box_height / height});
        const float drawn_width = width * scale;
        const float drawn_height = height * scale;
        out_.draw_image("Im1", drawn_width, drawn_height, left_margin, top - drawn_height);
        // The next section starts 30 points below the image.
        y_ = top - (drawn_height + 30);
    }

    void interpretation() {
        black_text(section_font, left_margin, y_, "INTERPRETACIJA REZULTATA");
        y_ -= 20;
        out_.stroke_rgb(0, 0.48f, 1);
        out_.line_width(1);
        // The frame runs from x 45 to 550 and from 100 below to 5 above the first slot line, which
        // encloses all slots from y_ − 15 to y_ − 90.
        out_.rectangle(45, y_ - 100, 505, 105);
        out_.stroke();

        // Each slot has a fixed position 15 points apart, so a missing estimate leaves its slot
        // empty instead of moving the lines below it up.
        constexpr float slot_x = 55;
        black_text(small_font, slot_x, y_ - 15,
                   "- LC50/EC50 = " + to_decimals(data_.lc50, 4) + unit_ + " (srednja letalna/efektivna koncentracija)");
        if (data_.r_squared)
            black_text(small_font, slot_x, y_ - 30,
                       "- R2 = " + to_decimals(*data_.r_squared, 4) + r_squared_reliability(*data_.r_squared));
        // Both estimates must be positive, so the ratio is finite and meaningful.
        if (data_.ec10 && data_.ec90 && *data_.ec10 > 0 && *data_.ec90 > 0) {
            const double ratio = *data_.ec90 / *data_.ec10;
            black_text(small_font, slot_x, y_ - 45,
                       "- EC90/EC10 omjer = " + to_decimals(ratio, 1) + " - " + curve_steepness(ratio));
        }
        // The NOEC must be positive because it is the divisor.
        if (data_.loec && data_.noec && *data_.noec > 0) {
            const double ratio = *data_.loec / *data_.noec;
            black_text(small_font, slot_x, y_ - 60,
                       "- LOEC/NOEC = " + to_decimals(ratio, 1) + " - " + threshold_definition(ratio));
        }
        const auto checks = checks_lines(data_);
        black_text(small_font, slot_x, y_ - 75, checks[0]);
        black_text(small_font, slot_x, y_ - 90, checks[1]);
    }

    void data_table() {
        line(&section_font, y_, "EKSPERIMENTALNI PODACI");
        y_ -= 20;
        line(&small_font, y_, "Konc. (" + data_.concentration_unit + ") | Ukupno | Uginulo | Smrtnost (%)");
        y_ -= 15;
        // A group needs all three lists; rows stop at the shortest one rather than read past it.
        const std::size_t groups = std::min({data_.concentrations.size(), data_.total_organisms.size(),
                                             data_.dead_organisms.size()});
        // Each row takes 12 points, and rows stop once y_ drops below 80, even if groups remain.
        for (std::size_t i = 0; i < groups && y_ >= row_floor; ++i) {
            const auto total = data_.total_organisms[i];
            const auto dead = data_.dead_organisms[i];
            const double mortality = static_cast<double>(dead) / static_cast<double>(total) * 100;
            line(nullptr, y_,
                 to_decimals(data_.concentrations[i], 3) + " | " + std::to_string(total) + " | " +
                     std::to_string(dead) + " | " + to_decimals(mortality, 1) + "%");
            y_ -= 12;
        }
    }

    const PdfData& data_;
    const WidthsTable& bold_widths_;
    const WidthsTable& regular_widths_;
    const std::string unit_;
    ContentStream out_;
    float y_ = 0;
};

}  // namespace

std::string build_page_content(const PdfData& data, std::uint32_t chart_width, std::uint32_t chart_height,
                               const std::tm& made_at, const WidthsTable& bold_widths) {
    // The regular widths only decide whether two results share a line; without them (the fonts
    // did not load, and the writer fails anyway) every width counts as too wide.
    static const WidthsTable too_wide = [] {
        WidthsTable widths{};
        widths.fill(100000);
        return widths;
    }();
    const auto& fonts = report_fonts();
    // report_fonts may return nothing, and then the fallback table is used.
    return PageWriter(data, bold_widths, fonts ? fonts->regular_widths : too_wide)
        .write(chart_width, chart_height, made_at);
}

}  // namespace vexamor::pdf
