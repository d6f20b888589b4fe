// The vessel table brought in through the bridge: a pasted text with its header, and a CSV file
// chosen in the front end's dialog (read natively, in the code page the spreadsheet saved it in).

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "vexamor/bridge/dispatch.hpp"
#include "vexamor/presentation/catalogue.hpp"

namespace vexamor::bridge {
namespace {

using Json = nlohmann::ordered_json;

// A front end whose file dialog answers what the test set, and without windows otherwise.
class ChoosingApp : public AppHandle {
public:
    Result<std::filesystem::path> configuration_folder() const override { return fail("none"); }
    Result<std::filesystem::path> data_folder() const override { return fail("none"); }
    void open_help_window(std::function<void(Result<void>)> done) override { done(fail("none")); }
    // The title is recorded and `done` is called at once, so dispatch_now sees the chosen file
    // before it returns.
    void choose_file_to_open(const std::string& title, std::function<void(ChosenFile)> done) override {
        titles.push_back(title);
        done(chosen);
    }
    std::ostream& console() const override { return lines; }
    std::ostream& diagnostics() const override { return lines; }

    // The empty optional is what a cancelled dialog answers. The cancel test relies on this
    // default.
    ChosenFile chosen = std::optional<std::filesystem::path>{};
    std::vector<std::string> titles;
    mutable std::ostringstream lines;
};

// The base AppHandle version of the file dialog is used here. The test below expects the "no
// windows" message from it.
class WindowlessApp : public ChoosingApp {
public:
    void choose_file_to_open(const std::string& title, std::function<void(ChosenFile)> done) override {
        AppHandle::choose_file_to_open(title, std::move(done));
    }
};

class TableFile : public ::testing::Test {
protected:
    // The random seed and the test name keep each test's folder apart. TearDown removes it with
    // everything written inside.
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("vexamor-table-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                  "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path write(const std::string& name, const std::string& bytes) {
        const auto path = folder / name;
        // Binary mode keeps the bytes as given, including "\r\n" line ends and non-UTF-8 bytes.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::filesystem::path folder;
};

// "izloženo" as Windows-1250 saves it: ž is the single byte 0x9E.
const std::string windows_1250_csv =
    "koncentracija;posuda;izlo\x9E" "eno;24 h;48 h\r\n0;A;5;0;1\r\n1,5;B;5;2;4\r\n";
// The cell "1,5" is read as 1.5 and the headers "24 h" and "48 h" as the times 24.0 and 48.0.
// "file" holds only the name, without the folder.
const Json expected_table = Json::parse(
    R"({"file":"test.csv","times":[24.0,48.0],"groups":[)"
    R"({"concentration":0.0,"vessel":"A","exposed":5,"affected":[0,1]},)"
    R"({"concentration":1.5,"vessel":"B","exposed":5,"affected":[2,4]}]})");

TEST_F(TableFile, AChosenSpreadsheetFileAnswersItsTableAndName) {
    ChoosingApp app;
    // The same table is saved twice: in Windows-1250 with CRLF, and in UTF-8 with a byte-order
    // mark and LF. Both must give the same table.
    for (const std::string& bytes : {windows_1250_csv,
                                     std::string("\xEF\xBB\xBFkoncentracija;posuda;izloženo;24 h;48 h\n"
                                                 "0;A;5;0;1\n1,5;B;5;2;4\n")}) {
        // Each pass overwrites test.csv, so "file" stays the same name.
        app.chosen = std::optional(write("test.csv", bytes));
        // An empty argument text is accepted, as is "{}" further down.
        const Answer answer = dispatch_now("open_observations_csv", "", app);
        ASSERT_TRUE(answer) << answer.message();
        EXPECT_EQ(*answer, expected_table);
    }
    EXPECT_EQ(app.titles.front(), presentation::text("import.file.choose_title"));
}

TEST_F(TableFile, CancellingTheDialogAnswersNull) {
    ChoosingApp app;
    const Answer answer = dispatch_now("open_observations_csv", "{}", app);
    ASSERT_TRUE(answer) << answer.message();
    EXPECT_TRUE(answer->is_null());
}

TEST_F(TableFile, RefusalsNameTheFileOrTheCell) {
    ChoosingApp app;
    // This file is never written, so reading it fails with a message that names its full path.
    app.chosen = std::optional(folder / "missing.csv");
    Answer answer = dispatch_now("open_observations_csv", "", app);
    ASSERT_FALSE(answer);
    EXPECT_TRUE(answer.message().starts_with("Datoteku \"" + (folder / "missing.csv").string() + "\" nije moguće pročitati: "))
        << answer.message();

    // The file is one byte over 8 MiB. The message gives the limit as "8".
    app.chosen = std::optional(write("big.csv", std::string(8 * 1024 * 1024 + 1, ';')));
    answer = dispatch_now("open_observations_csv", "", app);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.message(), presentation::text("import.file.too_large",
                                                   {{"path", "\"" + (folder / "big.csv").string() + "\""},
                                                    {"limit", "8"}}));

    app.chosen = std::optional(write("bad.csv", "koncentracija;posuda;izloženo;24 h\n1;A;pet;0\n"));
    answer = dispatch_now("open_observations_csv", "", app);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.message(), presentation::text("import.csv.not_count",
                                                   {{"line", "2"}, {"column", "izloženo"}, {"cell", "pet"}}));
}

TEST_F(TableFile, AFrontEndWithoutWindowsSaysSo) {
    WindowlessApp app;
    const Answer answer = dispatch_now("open_observations_csv", "", app);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.message(), presentation::text("import.file.no_windows"));
}

// No fixture is used because no file is involved. Tab-separated pasted text gives the same table
// as the semicolon file, without "file".
TEST(PastedTable, ATextWithItsHeaderAnswersTheTable) {
    ChoosingApp app;
    Answer answer = dispatch_now("read_observations_csv",
                                 R"({"text":"koncentracija\tposuda\tizloženo\t24 h\t48 h\n0\tA\t5\t0\t1\n1,5\tB\t5\t2\t4\n"})",
                                 app);
    ASSERT_TRUE(answer) << answer.message();
    Json without_file = expected_table;
    without_file.erase("file");
    EXPECT_EQ(*answer, without_file);

    // A non-string "text" is refused with a message naming the command and the argument.
    answer = dispatch_now("read_observations_csv", R"({"text": 5})", app);
    ASSERT_FALSE(answer);
    EXPECT_NE(answer.message().find("read_observations_csv: argument 'text'"), std::string::npos) << answer.message();
}

}  // namespace
}  // namespace vexamor::bridge
