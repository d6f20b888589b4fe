// The replicate-vessel table read from a spreadsheet's CSV: separators, decimal comma, the times
// in the header, quotes, and the message naming the first cell that does not read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vexamor/presentation/catalogue.hpp"
#include "vexamor/table_import/observations_csv.hpp"

namespace vexamor::table_import {
namespace {

using presentation::text;

// A two-time, four-vessel test (control and one concentration) in each spreadsheet form.
struct FormCase {
    const char* name;
    std::string csv;
};

// Every form below names its two time columns 24 and 48 within other header text, so all of them
// read as these times.
const std::vector<double> two_times{24.0, 48.0};

// Checks one row of each kind: the first control, the first row at 1.5, and the last vessel, whose
// counts 2 then 4 show that the times keep header order.
void expect_two_time_table(const ObservationTable& table) {
    EXPECT_EQ(table.times, two_times);
    ASSERT_EQ(table.groups.size(), 4u);
    EXPECT_EQ(table.groups[0].concentration, 0.0);
    EXPECT_EQ(table.groups[0].vessel, "A");
    EXPECT_EQ(table.groups[0].exposed, 5u);
    EXPECT_EQ(table.groups[0].affected, (std::vector<std::uint64_t>{0, 1}));
    EXPECT_EQ(table.groups[2].concentration, 1.5);
    EXPECT_EQ(table.groups[3].vessel, "D");
    EXPECT_EQ(table.groups[3].affected, (std::vector<std::uint64_t>{2, 4}));
}

// Each form encodes the same four rows; only the separator, decimal mark, line ending, quoting,
// blank cells and blank lines change. The tab form ends without a final newline, so its last row
// must still be read.
TEST(ObservationsCsv, EverySpreadsheetFormReadsTheSameTable) {
    const FormCase cases[] = {
        {"semicolon, decimal comma",
         "koncentracija;posuda;izloženo;24 h;48 h\n0;A;5;0;1\n0;B;5;0;0\n1,5;C;5;1;3\n1,5;D;5;2;4\n"},
        {"comma, decimal point, CRLF",
         "koncentracija,posuda,izloženo,24 h,48 h\r\n0,A,5,0,1\r\n0,B,5,0,0\r\n1.5,C,5,1,3\r\n"
         "1.5,D,5,2,4\r\n"},
        {"comma with quoted decimal comma",
         "koncentracija,posuda,izloženo,24h,48h\n0,A,5,0,1\n0,B,5,0,0\n\"1,5\",C,5,1,3\n"
         "\"1,5\",\"D\",5,2,4\n"},
        {"tab from a spreadsheet, byte order mark, blanks around cells",
         "\xEF\xBB\xBF" "koncentracija\tposuda\tizloženo\t24\t48 sati\n 0 \t A \t5\t0\t1\n0\tB\t5\t0\t0\n"
         "1,5\tC\t5\t1\t3\n1,5\tD\t5\t2\t4"},
        {"blank lines and trailing empty cells from a spreadsheet export",
         "\nkoncentracija;posuda;izloženo;24 h;48 h;;\n0;A;5;0;1;;\n;;;;;;\n0;B;5;0;0\n\n"
         "1,5;C;5;1;3\n1,5;D;5;2;4;;\n"},
    };
    for (const FormCase& form : cases) {
        SCOPED_TRACE(form.name);
        const auto table = read_observations_csv(form.csv);
        ASSERT_TRUE(table) << table.message();
        expect_two_time_table(*table);
    }
}

// A one-row table with a decimal comma converts to the JSON shape of the observations argument
// with no endpoint field; exposed comes out as an integer and the time as 24.0.
TEST(ObservationsCsv, AnswersTheObservationsArgumentWithoutItsEndpoint) {
    const auto table = read_observations_csv("konc;posuda;izloženo;24 h\n0,25;A1;10;3\n");
    ASSERT_TRUE(table) << table.message();
    EXPECT_EQ(to_json(*table).dump(),
              R"({"times":[24.0],"groups":[{"concentration":0.25,"vessel":"A1","exposed":10,)"
              R"("affected":[3]}]})");
}

// Doubled quotes inside a quoted cell become single quotes, and the comma inside stays part of the
// name instead of splitting the cell.
TEST(ObservationsCsv, AQuotedVesselNameKeepsItsSeparatorAndQuotes) {
    const auto table = read_observations_csv(
        "koncentracija,posuda,izloženo,24 h\n1,\"A, \"\"lijevo\"\"\",5,2\n");
    ASSERT_TRUE(table) << table.message();
    EXPECT_EQ(table->groups[0].vessel, "A, \"lijevo\"");
}

struct RefusalCase {
    const char* name;
    std::string csv;
    std::string message;
};

TEST(ObservationsCsv, RefusesNamingTheLineAndColumn) {
    const std::string header = "koncentracija;posuda;izloženo;24 h;48 h\n";
    const RefusalCase cases[] = {
        {"nothing", " \n\r\n", std::string(text("import.csv.empty"))},
        {"no separator", "koncentracija\n1\n", std::string(text("import.csv.no_times"))},
        {"no time column", "koncentracija;posuda;izloženo\n1;A;5\n",
         std::string(text("import.csv.no_times"))},
        {"data where the header belongs", "0;A;5;0;1\n1;B;5;2;3\n",
         text("import.csv.header_is_data", {{"cell", "0"}})},
        {"a time that is no number", "koncentracija;posuda;izloženo;24 h;kraj\n1;A;5;0;1\n",
         text("import.csv.bad_time", {{"column", "5"}, {"cell", "kraj"}})},
        {"time zero", "koncentracija;posuda;izloženo;0 h;24 h\n1;A;5;0;1\n",
         text("import.csv.bad_time", {{"column", "4"}, {"cell", "0 h"}})},
        {"times out of order", "koncentracija;posuda;izloženo;48 h;24 h\n1;A;5;0;1\n",
         text("import.csv.time_order", {{"column", "5"}, {"cell", "24 h"}, {"previous", "48 h"}})},
        {"header only", header, std::string(text("import.csv.no_rows"))},
        {"a row one cell short", header + "1;A;5;0;1\n2;B;5;1\n",
         text("import.csv.row_width", {{"line", "3"}, {"count", "4"}, {"expected", "5"}})},
        {"a row one cell long", header + "1;A;5;0;1;7\n",
         text("import.csv.row_width", {{"line", "2"}, {"count", "6"}, {"expected", "5"}})},
        {"no vessel", header + "1;;5;0;1\n", text("import.csv.no_vessel", {{"line", "2"}})},
        {"an empty count", header + "1;A;5;;1\n",
         text("import.csv.missing", {{"line", "2"}, {"column", "24 h"}, {"cell", ""}})},
        {"a concentration that is a word", header + "\n1;A;5;0;1\nvisoka;B;5;0;1\n",
         text("import.csv.not_number", {{"line", "4"}, {"column", "koncentracija"}, {"cell", "visoka"}})},
        {"a thousands separator", header + "1.000,5;A;5;0;1\n",
         text("import.csv.not_number", {{"line", "2"}, {"column", "koncentracija"}, {"cell", "1.000,5"}})},
        {"a negative concentration", header + "-1;A;5;0;1\n",
         text("import.csv.negative", {{"line", "2"}, {"column", "koncentracija"}, {"cell", "-1"}})},
        {"a concentration too small to be anything but 0", header + "1e-400;A;5;0;1\n",
         text("import.csv.reads_as_zero", {{"line", "2"}, {"column", "koncentracija"}, {"cell", "1e-400"}})},
        {"negative zero", header + "-0;A;5;0;1\n",
         text("import.csv.reads_as_zero", {{"line", "2"}, {"column", "koncentracija"}, {"cell", "-0"}})},
        {"an infinite concentration", header + "1e400;A;5;0;1\n",
         text("import.csv.too_large", {{"line", "2"}, {"column", "koncentracija"}, {"cell", "1e400"}})},
        {"a count with a decimal comma", header + "1;A;5;0;1,5\n",
         text("import.csv.not_count", {{"line", "2"}, {"column", "48 h"}, {"cell", "1,5"}})},
        {"a count written 1.000", header + "1;A;1.000;0;1\n",
         text("import.csv.not_count", {{"line", "2"}, {"column", "izloženo"}, {"cell", "1.000"}})},
        {"a count beyond 2^53", header + "1;A;9007199254740993;0;1\n",
         text("import.csv.count_too_large",
              {{"line", "2"}, {"column", "izloženo"}, {"cell", "9007199254740993"}})},
        {"a quote never closed", header + "1;\"A;5;0;1\n2;B;5;0;1\n",
         text("import.csv.open_quote", {{"line", "2"}})},
    };
    // The message is compared exactly, so a wrong line, column or cell fails the check, not just a
    // missing refusal.
    for (const RefusalCase& refusal : cases) {
        SCOPED_TRACE(refusal.name);
        const auto table = read_observations_csv(refusal.csv);
        ASSERT_FALSE(table);
        EXPECT_EQ(table.message(), refusal.message);
    }
}

TEST(ObservationsCsv, ALineBreakInsideQuotesCountsTowardsTheLineNumbers) {
    const auto table = read_observations_csv(
        "koncentracija;posuda;izloženo;24 h\n1;\"A\nlijevo\";5;0\nx;B;5;0\n");
    ASSERT_FALSE(table);
    EXPECT_EQ(table.message(), text("import.csv.not_number",
                                    {{"line", "4"}, {"column", "koncentracija"}, {"cell", "x"}}));
}

TEST(ObservationsCsv, RefusesMoreRowsThanAGridHolds) {
    std::string csv = "koncentracija;posuda;izloženo;24 h\n";
    // Runs from 0 through max_vessel_rows inclusive, one row past the limit; with a limit of 3 it
    // would write V0 to V3.
    for (std::size_t i = 0; i <= max_vessel_rows; ++i) csv += "1;V" + std::to_string(i) + ";5;1\n";
    const auto table = read_observations_csv(csv);
    ASSERT_FALSE(table);
    EXPECT_EQ(table.message(),
              text("import.csv.too_many_rows", {{"limit", std::to_string(max_vessel_rows)}}));
}

}  // namespace
}  // namespace vexamor::table_import
