// The results log against real files under a scratch HOME.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sstream>

#include "../settings/temporary_home.hpp"
#include "vexamor/results_log/results_log.hpp"

namespace vexamor::results_log {
namespace {

using vexamor::testing::file_bytes;
using vexamor::testing::permission_bits;
using vexamor::testing::TemporaryHome;
using vexamor::testing::write_bytes;

constexpr const char* block =
    "Datum,Tvar,LC50\n2025-01-31,Bakrov sulfat – č,4.000\n1,2,4\n10,10,10\n0,5,10\n\n";

class ResultsLog : public ::testing::Test {
protected:
    std::filesystem::path primary_log() const { return home.path() / "Documents/Vexamor/log.csv"; }
    std::filesystem::path fallback_log() const {
        return home.path() / ".local/share/Vexamor/log.csv";
    }

    TemporaryHome home;
    std::ostringstream diagnostics;
};

TEST_F(ResultsLog, FirstSaveCreatesTheFolderAndTheLogHoldsExactlyThePagesText) {
    auto exists = check_log_exists(diagnostics);
    ASSERT_TRUE(exists) << exists.message();
    EXPECT_FALSE(*exists);
    EXPECT_TRUE(std::filesystem::is_directory(primary_log().parent_path()));
    EXPECT_FALSE(std::filesystem::exists(primary_log()));

    auto saved = save_log_csv(block, true, diagnostics);
    ASSERT_TRUE(saved) << saved.message();
    EXPECT_EQ(*saved, primary_log().string());
    EXPECT_EQ(file_bytes(primary_log()), block);
    EXPECT_EQ(permission_bits(primary_log()), 0644u);  // 0666 less the test's umask 022
    EXPECT_TRUE(*check_log_exists(diagnostics));
    EXPECT_EQ(diagnostics.str(), "");
}

TEST_F(ResultsLog, AppendsByteForByteWhateverTheHeaderFlagSays) {
    write_bytes(primary_log(), "last line without end");
    ASSERT_TRUE(save_log_csv("A\n", true, diagnostics));
    ASSERT_TRUE(save_log_csv("A\n", false, diagnostics));
    ASSERT_TRUE(save_log_csv("", false, diagnostics));
    EXPECT_EQ(file_bytes(primary_log()), "last line without endA\nA\n");
}

TEST_F(ResultsLog, EmptyContentCreatesAnEmptyLogWhichCountsAsNoLog) {
    ASSERT_TRUE(save_log_csv("", true, diagnostics));
    EXPECT_TRUE(std::filesystem::exists(primary_log()));
    EXPECT_EQ(std::filesystem::file_size(primary_log()), 0u);
    auto exists = check_log_exists(diagnostics);
    ASSERT_TRUE(exists);
    EXPECT_FALSE(*exists);
}

TEST_F(ResultsLog, DocumentsBeingAFileFallsBackOnEveryCallWithADiagnosticLine) {
    write_bytes(home.path() / "Documents", "not a folder");
    for (int call = 0; call < 2; ++call) {
        auto saved = save_log_csv(block, false, diagnostics);
        ASSERT_TRUE(saved) << saved.message();
        EXPECT_EQ(*saved, fallback_log().string());
    }
    EXPECT_EQ(file_bytes(fallback_log()), std::string(block) + block);
    const std::string line = "Ne mogu kreirati Documents direktorij: Not a directory\n";
    EXPECT_EQ(diagnostics.str(), line + line);
}

TEST_F(ResultsLog, NoUsableFolderFailsBothCommands) {
    write_bytes(home.path() / "Documents", "");
    write_bytes(home.path() / ".local", "");
    const std::string expected = "Ne mogu kreirati ~/.local/share direktorij: Not a directory";
    auto exists = check_log_exists(diagnostics);
    ASSERT_FALSE(exists);
    EXPECT_EQ(exists.message(), expected);
    auto saved = save_log_csv(block, true, diagnostics);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.message(), expected);
}

TEST_F(ResultsLog, HomeUnsetOrNotUtf8IsRefusedAndNothingIsCreated) {
    for (const char* value : {static_cast<const char*>(nullptr), "/tmp/bad-\xff-home"}) {
        if (value) ::setenv("HOME", value, 1);
        else ::unsetenv("HOME");
        auto exists = check_log_exists(diagnostics);
        ASSERT_FALSE(exists);
        EXPECT_EQ(exists.message(), "Ne mogu dobiti HOME direktorij");
        auto saved = save_log_csv(block, true, diagnostics);
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.message(), "Ne mogu dobiti HOME direktorij");
    }
    EXPECT_FALSE(std::filesystem::exists("/tmp/bad-\xff-home"));
}

TEST_F(ResultsLog, TrailingSlashInHomeDoesNotDoubleTheSeparator) {
    ::setenv("HOME", (home.path().string() + "/").c_str(), 1);
    auto saved = save_log_csv("x\n", true, diagnostics);
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, primary_log().string());
}

TEST_F(ResultsLog, FolderInTheLogsPlaceCannotBeOpened) {
    std::filesystem::create_directories(primary_log());
    auto saved = save_log_csv(block, true, diagnostics);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.message(), "Failed to open file: Is a directory");
}

TEST_F(ResultsLog, HeaderIsTheFirstLineWithoutItsLineEnd) {
    struct Case {
        const char* what;
        std::string bytes;
        std::optional<std::string> header;
    };
    const std::string old_header = "Timestamp,Test Substance,Organism";
    const Case cases[] = {
        {"no log", "", std::nullopt},
        {"one entry", old_header + "\n2025-01-31 10:00:00,Bakar,Daphnia\n\n", old_header},
        {"CRLF line ends", old_header + "\r\nx\r\n", old_header},
        {"byte-order mark from a spreadsheet", "\xEF\xBB\xBF" + old_header + "\n", old_header},
        {"no line end at all", "Timestamp,Tvar – č", "Timestamp,Tvar – č"},
        {"empty first line", "\nx\n", ""},
        {"bytes that are not UTF-8", "Tvar\xff,LC50\n", "Tvar\xEF\xBF\xBD,LC50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(home.path() / "Documents");
        if (!c.bytes.empty()) {
            ASSERT_TRUE(save_log_csv(c.bytes, true, diagnostics));
        }
        auto header = read_log_header(diagnostics);
        ASSERT_TRUE(header) << header.message();
        EXPECT_EQ(*header, c.header);
    }
}

TEST_F(ResultsLog, EmptyLogHasNoHeader) {
    ASSERT_TRUE(save_log_csv("", true, diagnostics));
    auto header = read_log_header(diagnostics);
    ASSERT_TRUE(header);
    EXPECT_EQ(*header, std::nullopt);
}

TEST_F(ResultsLog, HeaderReadingStopsAtItsLimit) {
    const std::string endless(log_header_read_limit + 1000, 'a');
    ASSERT_TRUE(save_log_csv(endless + "\nrest\n", true, diagnostics));
    auto header = read_log_header(diagnostics);
    ASSERT_TRUE(header);
    ASSERT_TRUE(header->has_value());
    EXPECT_EQ((*header)->size(), log_header_read_limit);
}

// A FIFO without a writer or reader in the log's place: neither call may wait for the other end.
TEST_F(ResultsLog, FifoInTheLogsPlaceIsRefusedWithoutBlocking) {
    std::filesystem::create_directories(primary_log().parent_path());
    ASSERT_EQ(::mkfifo(primary_log().c_str(), 0600), 0);
    auto header = read_log_header(diagnostics);
    ASSERT_FALSE(header);
    EXPECT_EQ(header.message(), "Ne mogu pročitati \"" + primary_log().string() + "\": nije obična datoteka");
    auto saved = save_log_csv(block, true, diagnostics);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.message().rfind("Failed to open file: ", 0), 0u) << saved.message();
}

TEST_F(ResultsLog, FolderInTheLogsPlaceHasNoHeaderToRead) {
    std::filesystem::create_directories(primary_log());
    auto header = read_log_header(diagnostics);
    ASSERT_FALSE(header);
    EXPECT_EQ(header.message(), "Ne mogu pročitati \"" + primary_log().string() + "\": nije obična datoteka");
}

}  // namespace
}  // namespace vexamor::results_log
