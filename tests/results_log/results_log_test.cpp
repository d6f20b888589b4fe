// The results log against real files under a scratch HOME.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <iostream>
#include <sstream>

#include "../files/fault_injection.hpp"
#include "../settings/temporary_home.hpp"
#include "vexamor/results_log/results_log.hpp"
#include "vexamor/user_folders.hpp"

namespace vexamor::results_log {
namespace {

using vexamor::testing::cannot_mount_status;
using vexamor::testing::file_bytes;
using vexamor::testing::FileSizeLimit;
using vexamor::testing::fill_up;
using vexamor::testing::run_on_small_tmpfs;
using vexamor::testing::permission_bits;
using vexamor::testing::TemporaryHome;
using vexamor::testing::write_bytes;

// A block that is not in the results layout, with a non-ASCII substance. At this level
// save_log_csv appends bytes without checking the layout, so any text serves.
constexpr const char* block =
    "Datum,Tvar,LC50\n2025-01-31,Bakrov sulfat – č,4.000\n1,2,4\n10,10,10\n0,5,10\n\n";

class ResultsLog : public ::testing::Test {
protected:
    std::filesystem::path primary_log() const { return home.path() / "Documents/Vexamor/log.csv"; }
    std::filesystem::path fallback_log() const {
        return home.path() / ".local/share/Vexamor/log.csv";
    }

    // The data folder comes from the one user-folder rule, as the application handles answer it.
    Result<bool> check() { return check_log_exists(files::user_data_folder(diagnostics)); }
    // A missing log or an empty log reads as nullopt; a path that is not a regular file is an
    // error.
    Result<std::optional<std::string>> header_line() {
        return read_log_header(files::user_data_folder(diagnostics));
    }
    // The header flag is ignored, since save_log_csv takes only the folder and the content. On
    // success the log's path is returned as a string.
    Result<std::string> save(std::string_view content, bool /*needs_header*/) {
        auto appended = save_log_csv(files::user_data_folder(diagnostics), content);
        if (!appended) return appended.failure();
        return appended->path;
    }

    TemporaryHome home;
    // Collects what user_data_folder reports when it falls back; the tests expect it empty on the
    // normal path.
    std::ostringstream diagnostics;
};

TEST_F(ResultsLog, FirstSaveCreatesTheFolderAndTheLogHoldsExactlyThePagesText) {
    // Even this check creates the Documents/Vexamor folder, though not the log itself.
    auto exists = check();
    ASSERT_TRUE(exists) << exists.message();
    EXPECT_FALSE(*exists);
    EXPECT_TRUE(std::filesystem::is_directory(primary_log().parent_path()));
    EXPECT_FALSE(std::filesystem::exists(primary_log()));

    auto saved = save(block, true);
    ASSERT_TRUE(saved) << saved.message();
    EXPECT_EQ(*saved, primary_log().string());
    EXPECT_EQ(file_bytes(primary_log()), block);
    EXPECT_EQ(permission_bits(primary_log()), 0644u);  // 0666 less the test's umask 022
    EXPECT_TRUE(*check());
    // Nothing goes to diagnostics when the primary folder works.
    EXPECT_EQ(diagnostics.str(), "");
}

// The content goes in as given; a last line without its line end gets one first, so the new
// content never fuses with it.
TEST_F(ResultsLog, AppendsByteForByteWhateverTheHeaderFlagSays) {
    // The seeded log ends without a line end. The first append adds "\n" before "A\n", the second
    // adds only its content, and the empty third append changes nothing because the log already
    // ends with a line end.
    write_bytes(primary_log(), "last line without end");
    ASSERT_TRUE(save("A\n", true));
    ASSERT_TRUE(save("A\n", false));
    ASSERT_TRUE(save("", false));
    EXPECT_EQ(file_bytes(primary_log()), "last line without end\nA\nA\n");
}

// Saving "" still opens and creates the file at 0 bytes, yet check reports no log.
TEST_F(ResultsLog, EmptyContentCreatesAnEmptyLogWhichCountsAsNoLog) {
    ASSERT_TRUE(save("", true));
    EXPECT_TRUE(std::filesystem::exists(primary_log()));
    EXPECT_EQ(std::filesystem::file_size(primary_log()), 0u);
    auto exists = check();
    ASSERT_TRUE(exists);
    EXPECT_FALSE(*exists);
}

// The fallback is not remembered: each of the two saves tries Documents again, falls back and
// writes one diagnostic line, hence two identical lines.
TEST_F(ResultsLog, DocumentsBeingAFileFallsBackOnEveryCallWithADiagnosticLine) {
    write_bytes(home.path() / "Documents", "not a folder");
    for (int call = 0; call < 2; ++call) {
        auto saved = save(block, false);
        ASSERT_TRUE(saved) << saved.message();
        EXPECT_EQ(*saved, fallback_log().string());
    }
    EXPECT_EQ(file_bytes(fallback_log()), std::string(block) + block);
    const std::string line = "Ne mogu kreirati Documents direktorij: Not a directory\n";
    EXPECT_EQ(diagnostics.str(), line + line);
}

TEST_F(ResultsLog, NoUsableFolderFailsBothCommands) {
    // With .local also a plain file, neither folder can be made, and both commands fail with the
    // same message.
    write_bytes(home.path() / "Documents", "");
    write_bytes(home.path() / ".local", "");
    const std::string expected = "Ne mogu kreirati ~/.local/share/Vexamor: Not a directory";
    auto exists = check();
    ASSERT_FALSE(exists);
    EXPECT_EQ(exists.message(), expected);
    auto saved = save(block, true);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.message(), expected);
}

TEST_F(ResultsLog, HomeUnsetOrNotUtf8IsRefusedAndNothingIsCreated) {
    // A null pointer stands for HOME unset. The second value contains a byte that is not valid
    // UTF-8.
    for (const char* value : {static_cast<const char*>(nullptr), "/tmp/bad-\xff-home"}) {
        if (value) ::setenv("HOME", value, 1);
        else ::unsetenv("HOME");
        auto exists = check();
        ASSERT_FALSE(exists);
        EXPECT_EQ(exists.message(), "Ne mogu dobiti HOME direktorij");
        auto saved = save(block, true);
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.message(), "Ne mogu dobiti HOME direktorij");
    }
    // The refusal happens before any folder is made under that HOME.
    EXPECT_FALSE(std::filesystem::exists("/tmp/bad-\xff-home"));
}

TEST_F(ResultsLog, TrailingSlashInHomeDoesNotDoubleTheSeparator) {
    ::setenv("HOME", (home.path().string() + "/").c_str(), 1);
    auto saved = save("x\n", true);
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, primary_log().string());
}

TEST_F(ResultsLog, FolderInTheLogsPlaceCannotBeOpened) {
    // A directory sits where the log should be, so opening it for append fails.
    std::filesystem::create_directories(primary_log());
    auto saved = save(block, true);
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
        // Removing Documents between cases makes each case start with no log.
        std::filesystem::remove_all(home.path() / "Documents");
        // Empty bytes mean no file at all; an empty file also reads as nullopt, as the next test
        // shows.
        if (!c.bytes.empty()) {
            ASSERT_TRUE(save(c.bytes, true));
        }
        auto header = header_line();
        ASSERT_TRUE(header) << header.message();
        EXPECT_EQ(*header, c.header);
    }
}

TEST_F(ResultsLog, EmptyLogHasNoHeader) {
    ASSERT_TRUE(save("", true));
    auto header = header_line();
    ASSERT_TRUE(header);
    EXPECT_EQ(*header, std::nullopt);
}

TEST_F(ResultsLog, HeaderReadingStopsAtItsLimit) {
    const std::string endless(log_header_read_limit + 1000, 'a');
    ASSERT_TRUE(save(endless + "\nrest\n", true));
    auto header = header_line();
    ASSERT_TRUE(header);
    ASSERT_TRUE(header->has_value());
    EXPECT_EQ((*header)->size(), log_header_read_limit);
}

// A FIFO without a writer or reader in the log's place: neither call may wait for the other end.
TEST_F(ResultsLog, FifoInTheLogsPlaceIsRefusedWithoutBlocking) {
    std::filesystem::create_directories(primary_log().parent_path());
    // A FIFO with no writer or reader could block an open or a read. The header read refuses it as
    // not a regular file, and the save fails at opening.
    ASSERT_EQ(::mkfifo(primary_log().c_str(), 0600), 0);
    auto header = header_line();
    ASSERT_FALSE(header);
    EXPECT_EQ(header.message(), "Ne mogu pročitati \"" + primary_log().string() + "\": nije obična datoteka");
    auto saved = save(block, true);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.message().rfind("Failed to open file: ", 0), 0u) << saved.message();
}

TEST_F(ResultsLog, FolderInTheLogsPlaceHasNoHeaderToRead) {
    std::filesystem::create_directories(primary_log());
    auto header = header_line();
    ASSERT_FALSE(header);
    EXPECT_EQ(header.message(), "Ne mogu pročitati \"" + primary_log().string() + "\": nije obična datoteka");
}

// Here check answers "no log", although reading the header refuses the same directory.
TEST_F(ResultsLog, FolderInTheLogsPlaceIsNoLog) {
    std::filesystem::create_directories(primary_log());
    auto exists = check();
    ASSERT_TRUE(exists) << exists.message();
    EXPECT_FALSE(*exists);
}

// Only a missing log counts as none: a log path that cannot be looked at (here a link to itself)
// is reported, not answered as "no log yet" (which would have the page write a second header).
TEST_F(ResultsLog, LogThatCannotBeLookedAtIsAnErrorNotNoLog) {
    std::filesystem::create_directories(primary_log().parent_path());
    // A link to itself cannot be resolved, so getting its metadata fails, unlike a missing file.
    std::filesystem::create_symlink(primary_log(), primary_log());
    auto exists = check();
    ASSERT_FALSE(exists);
    EXPECT_EQ(exists.message().rfind("Ne mogu očitati metadata za ", 0), 0u) << exists.message();
}

// The file-size limit stops the append part-way: the log must be byte-identical to before, and
// the next entry must start on a line of its own once the limit is lifted.
TEST_F(ResultsLog, AppendOverTheFileSizeLimitLeavesTheLogAsItWas) {
    ASSERT_TRUE(save(block, true));
    const std::string before = file_bytes(primary_log());
    const std::string big_entry = std::string(20000, 'x') + "\n";
    {
        // The limit lasts only for this scope. A 20000-byte append cannot fit under 8192, and the
        // log must keep its earlier bytes exactly.
        FileSizeLimit limit(8192);
        auto saved = save(big_entry, false);
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.message(), "Failed to write file: File too large; the file is unchanged");
    }
    EXPECT_EQ(file_bytes(primary_log()), before);
    // With the limit lifted, the next entry lands right after the earlier bytes, with no partial
    // leftovers.
    ASSERT_TRUE(save(block, false));
    EXPECT_EQ(file_bytes(primary_log()), before + block);
}

// A full disk: a small tmpfs of the test's own holds HOME.
TEST_F(ResultsLog, AppendOnAFullDiskLeavesTheLogAsItWas) {
    const std::filesystem::path disk = home.path() / "disk";
    // The lambda runs under a private 64k tmpfs, and its return value becomes the exit status
    // checked below.
    const int status = run_on_small_tmpfs(disk, "64k", [&] {
        ::setenv("HOME", disk.c_str(), 1);
        std::ostringstream quiet;
        const auto folder = files::user_data_folder(quiet);
        if (!folder || !save_log_csv(folder, block)) return false;
        const std::string before = file_bytes(*folder / "log.csv");
        // Fills the tmpfs so the 20000-byte append runs out of space.
        fill_up(disk);
        const auto saved = save_log_csv(folder, std::string(20000, 'y'));
        if (saved || saved.message() != "Failed to write file: No space left on device; the file is unchanged") {
            std::cerr << (saved ? std::string("append succeeded") : saved.message()) << '\n';
            return false;
        }
        if (file_bytes(*folder / "log.csv") != before) return false;
        // Removing the filler frees space, and the next append must follow the earlier bytes
        // directly.
        std::filesystem::remove(disk / "filler");
        return save_log_csv(folder, block) && file_bytes(*folder / "log.csv") == before + block;
    });
    // This status means that no tmpfs could be mounted here, not that the log misbehaved.
    ASSERT_NE(status, cannot_mount_status) << "no tmpfs can be mounted here (no private mount namespace)";
    EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace vexamor::results_log
