// The log as the page reaches it (read_log_format, append_log_entry, save_log_csv through the
// command bridge), against real files under a scratch HOME, real read-only mounts and real
// signals killing a real appending process.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <vector>

#include "../files/fault_injection.hpp"
#include "../settings/temporary_home.hpp"
#include "vexamor/bridge/dispatch.hpp"
#include "vexamor/user_folders.hpp"

namespace vexamor::bridge {
namespace {

using Json = nlohmann::ordered_json;
using vexamor::testing::cannot_mount_status;
using vexamor::testing::file_bytes;
using vexamor::testing::quoted;
using vexamor::testing::run_with_read_only_folder;
using vexamor::testing::TemporaryHome;
using vexamor::testing::write_bytes;

class LogApp : public AppHandle {
public:
    Result<std::filesystem::path> configuration_folder() const override { return files::user_configuration_folder(); }
    Result<std::filesystem::path> data_folder() const override { return files::user_data_folder(diagnostic_lines); }
    std::ostream& console() const override { return console_lines; }
    std::ostream& diagnostics() const override { return diagnostic_lines; }
    void open_help_window(std::function<void(Result<void>)> done) override { done({}); }

    mutable std::ostringstream console_lines;
    mutable std::ostringstream diagnostic_lines;
};

const std::string older_header =
    "Timestamp,Test Substance,Organism,Test Date,Test Duration (hours),Method,Concentration Unit,Effect Unit,"
    "LC50/EC50,EC10,EC90,LOEC,NOEC,MATC,Slope,Intercept,R-squared,BMC10,BMCL10,BMCU10,BMC20,BMCL20,BMCU20,POD,"
    "PNEC Aquatic,PNEC Terrestrial,PNEC Sediment";
const std::string full_header = older_header +
    ",LC50 Lower CI,LC50 Upper CI,EC10 Lower CI,EC10 Upper CI,EC90 Lower CI,EC90 Upper CI,Chi-squared,"
    "Chi-squared df,Chi-squared p,Control Total,Control Dead,Control Mortality,Control Valid,NOEC/LOEC Test,Trim";

// One entry of `columns` columns as the page writes it, lines ended by `eol`; `values` raw data
// values per data line.
std::string entry(const std::string& substance, std::size_t columns = 27, const std::string& eol = "\n",
                  std::size_t values = 3) {
    std::string record = "2025-01-31 10:00:00," + substance + ",Daphnia magna,2025-01-30,48 h,Probit,mg/L,/1";
    for (std::size_t column = 8; column < columns; ++column) record += ",1.2500";
    std::string concentrations = "Concentrations:";
    std::string totals = "Total Organisms:";
    std::string dead = "Dead Organisms:";
    for (std::size_t i = 0; i < values; ++i) {
        concentrations += "," + std::to_string(i + 1);
        totals += ",10";
        dead += "," + std::to_string(i % 11);
    }
    return record + eol + concentrations + eol + totals + eol + dead + eol + eol;
}

class LogCommands : public ::testing::Test {
protected:
    std::filesystem::path log() const { return home.path() / "Documents/Vexamor/log.csv"; }
    std::filesystem::path fallback_log() const { return home.path() / ".local/share/Vexamor/log.csv"; }

    Answer call(std::string_view command, const Json& args) { return dispatch_parsed_now(command, args, app); }
    Answer append_raw(const std::string& content) {
        return call("save_log_csv", Json{{"csvContent", content}, {"needsHeader", false}});
    }
    // The files beside the log holding cut-off bytes.
    std::vector<std::filesystem::path> torn_files() const {
        std::vector<std::filesystem::path> found;
        for (const auto& e : std::filesystem::directory_iterator(log().parent_path())) {
            if (e.path().filename().string().rfind("log.csv.torn-", 0) == 0) found.push_back(e.path());
        }
        return found;
    }

    TemporaryHome home;
    LogApp app;
};

// A log whose last entry was cut off by a killed append is cut back to its last complete entry
// before the next one is added; the cut bytes are kept beside it and the user is told.
TEST_F(LogCommands, TornLastEntryIsCutBackAndKeptBesideBeforeTheNextEntry) {
    const std::string first = entry("Prvi");
    const std::string torn_full = entry("Drugi");
    const std::string crlf_first = entry("Prvi", 27, "\r\n");
    struct Case {
        const char* what;
        std::string kept;  // the complete part
        std::string torn;  // the cut-off rest
    };
    const Case cases[] = {
        {"cut in the record line", older_header + "\n" + first, torn_full.substr(0, 30)},
        {"cut after the timestamp's first digits", older_header + "\n" + first, "2025-0"},
        {"cut in a quoted substance", older_header + "\n" + first, "2025-01-31 10:00:00,\"Bakar, sulfat"},
        {"cut in a data label", older_header + "\n" + first, torn_full.substr(0, torn_full.find("Total") + 4)},
        {"cut in the dead counts", older_header + "\n" + first,
         torn_full.substr(0, torn_full.find("Dead Organisms:,0,1") + 17)},
        {"CRLF entry cut in the dead counts", older_header + "\r\n" + crlf_first,
         entry("Drugi", 27, "\r\n").substr(0, entry("Drugi", 27, "\r\n").find("Dead Organisms:,0,1") + 17)},
        {"the first entry cut in its header", "", older_header.substr(0, 40)},
        {"the first entry cut in its record", older_header + "\n", torn_full.substr(0, 50)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(log().parent_path());
        write_bytes(log(), c.kept + c.torn);
        const std::string next = c.kept.empty() ? older_header + "\n" + entry("Novi") : entry("Novi");
        Answer saved = append_raw(next);
        ASSERT_TRUE(saved) << saved.message();
        EXPECT_EQ(file_bytes(log()), c.kept + next);
        const auto kept = torn_files();
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(file_bytes(kept[0]), c.torn);
        EXPECT_NE(app.console_lines.str().find("Prethodno spremanje u zapisnik bilo je prekinuto: nepotpuni unos (" +
                                               std::to_string(c.torn.size()) + " bajtova) premješten je u " +
                                               quoted(kept[0])),
                  std::string::npos)
            << app.console_lines.str();
        app.console_lines.str("");
    }
}

// A log that does not end with a line end (edited by hand, or an entry missing only its last
// bytes) gets what is missing first, so the next record never fuses with its last line; nothing
// is cut and nothing is kept aside.
TEST_F(LogCommands, MissingLineEndIsAddedBeforeTheNextEntry) {
    const std::string whole = entry("Prvi");
    const std::string crlf = entry("Prvi", 27, "\r\n");
    struct Case {
        const char* what;
        std::string log;
        std::string added;
    };
    const Case cases[] = {
        {"entry without its last two line ends", older_header + "\n" + whole.substr(0, whole.size() - 2), "\n\n"},
        {"entry without its blank line", older_header + "\n" + whole.substr(0, whole.size() - 1), "\n"},
        {"CRLF entry without its line ends", older_header + "\r\n" + crlf.substr(0, crlf.size() - 4), "\r\n\r\n"},
        {"CRLF entry cut before its last LF", older_header + "\r\n" + crlf.substr(0, crlf.size() - 1), "\n"},
        {"CRLF entry cut before its line end's LF", older_header + "\r\n" + crlf.substr(0, crlf.size() - 3),
         "\n\r\n"},
        {"a note typed after the entries", older_header + "\n" + whole + "provjereno: AB", "\n"},
        {"a header alone without its line end", older_header, "\n"},
        {"a log of some other kind", "Datum;Tvar\n2025-01-31;Bakar", "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(log().parent_path());
        write_bytes(log(), c.log);
        Answer saved = append_raw(entry("Novi"));
        ASSERT_TRUE(saved) << saved.message();
        EXPECT_EQ(file_bytes(log()), c.log + c.added + entry("Novi"));
        EXPECT_TRUE(torn_files().empty());
    }
}

// The layout is recognised by the header's columns, whatever a spreadsheet or editor did to its
// spelling; a header of neither layout is refused and the log left untouched.
TEST_F(LogCommands, LayoutIsRecognisedByTheHeadersColumns) {
    struct Case {
        const char* what;
        std::string log;  // empty: no log file
        std::string layout;
        std::string line_end;
    };
    std::string quoted_names = "\"";
    for (const char c : older_header) quoted_names += c == ',' ? std::string("\",\"") : std::string(1, c);
    quoted_names += "\"";
    const Case cases[] = {
        {"no log", "", "none", "\n"},
        {"an empty log", "\x01", "none", "\n"},  // replaced by "" below
        {"only a byte-order mark", "\xEF\xBB\xBF", "none", "\n"},
        {"only blank lines", "\n\r\n", "none", "\n"},
        {"the older header", older_header + "\n" + entry("A"), "older", "\n"},
        {"with a trailing space", older_header + " \n" + entry("A"), "older", "\n"},
        {"with quoted names", quoted_names + "\n" + entry("A"), "older", "\n"},
        {"after a byte-order mark", "\xEF\xBB\xBF" + older_header + "\n" + entry("A"), "older", "\n"},
        {"after a blank first line", "\n" + older_header + "\n" + entry("A"), "older", "\n"},
        {"with CRLF line ends", older_header + "\r\n" + entry("A", 27, "\r\n"), "older", "\r\n"},
        {"the full header", full_header + "\n" + entry("A", 42), "full", "\n"},
        {"the full header, quoted with CRLF", "\"Timestamp\"," + full_header.substr(10) + "\r\n", "full", "\r\n"},
        {"a first entry cut in its header", older_header.substr(0, 30), "none", "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(log().parent_path());
        if (!c.log.empty()) write_bytes(log(), c.log == "\x01" ? std::string() : c.log);
        Answer format = call("read_log_format", Json::object());
        ASSERT_TRUE(format) << format.message();
        EXPECT_EQ(format.value(), (Json{{"layout", c.layout}, {"lineEnd", c.line_end}}));
    }

    for (const std::string& foreign : {std::string("Datum,Tvar,LC50\n1,2,3\n\n"), older_header + ",Extra\n",
                                       "Timestamp,Test Substance\n" + entry("A")}) {
        SCOPED_TRACE(foreign);
        write_bytes(log(), foreign);
        const std::string message = "Zapisnik " + quoted(log()) +
                                    " ne počinje zaglavljem rezultata (ni od 27, ni od 42, ni od 44 stupca), pa u "
                                    "njega nije ništa upisano. Premjestite ili preimenujte tu datoteku i spremite "
                                    "ponovno; novi zapisnik počet će zaglavljem.";
        Answer format = call("read_log_format", Json::object());
        ASSERT_FALSE(format);
        EXPECT_EQ(format.message(), message);
        for (const char* layout : {"none", "older", "full"}) {
            Answer appended = call("append_log_entry", Json{{"csvContent", entry("B")}, {"layout", layout}});
            ASSERT_FALSE(appended);
            EXPECT_EQ(appended.message(), message);
        }
        EXPECT_EQ(file_bytes(log()), foreign);
    }
}

// The page's append: the entry goes in when the log still has the layout it was composed for,
// and is refused untouched when another writer changed the log in between.
TEST_F(LogCommands, EntryIsAppendedOnlyInTheLayoutItWasComposedFor) {
    const std::string first = full_header + "\n" + entry("A", 42);
    Answer appended = call("append_log_entry", Json{{"csvContent", first}, {"layout", "none"}});
    ASSERT_TRUE(appended) << appended.message();
    EXPECT_EQ(appended.value(), (Json{{"path", log().string()}, {"notes", Json::array()}}));
    ASSERT_TRUE(call("append_log_entry", Json{{"csvContent", entry("B", 42)}, {"layout", "full"}}));
    EXPECT_EQ(file_bytes(log()), first + entry("B", 42));

    for (const char* stale : {"none", "older"}) {
        Answer refused = call("append_log_entry", Json{{"csvContent", entry("C")}, {"layout", stale}});
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.message(), "Zapisnik " + quoted(log()) +
                                         " promijenio se dok se unos pripremao, pa unos nije upisan. Spremite ponovno.");
    }
    EXPECT_EQ(file_bytes(log()), first + entry("B", 42));
    Answer bad = call("append_log_entry", Json{{"csvContent", "x"}, {"layout", "unknown"}});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.message(),
              "append_log_entry: argument 'layout': očekuje se \"none\", \"older\", \"full\" ili \"timed\", primljeno: \"unknown\"");
}

// With Documents/Vexamor read-only (a read-only mount: binds the superuser too) and a log in it,
// the entry goes to ~/.local/share and the user is told plainly that it went to another log.
TEST_F(LogCommands, EntryGoingToAnotherLogThanTheEarlierOnesSaysSoAndWhere) {
    const std::string earlier = older_header + "\n" + entry("Raniji");
    write_bytes(log(), earlier);
    const int status = run_with_read_only_folder(log().parent_path(), [&] {
        Answer appended = call("append_log_entry", Json{{"csvContent", full_header + "\n" + entry("Novi", 42)},
                                                        {"layout", "none"}});
        const std::string note = "Ovaj unos spremljen je u drugi zapisnik nego raniji unosi: " + quoted(fallback_log()) +
                                 ". Raniji unosi su u " + quoted(log()) + ".";
        const bool told = appended && appended.value() == Json{{"path", fallback_log().string()}, {"notes", {note}}};
        if (!told) std::cerr << (appended ? appended.value().dump() : appended.message()) << '\n';
        // The command-line append tells it on the console.
        Answer raw = call("save_log_csv", Json{{"csvContent", entry("Treci", 42)}, {"needsHeader", false}});
        const bool raw_told = raw && app.console_lines.str() == note + "\n";
        if (!raw_told) std::cerr << "console: " << app.console_lines.str() << '\n';
        return told && raw_told && file_bytes(log()) == earlier;
    });
    ASSERT_NE(status, cannot_mount_status) << "no private mount namespace for a read-only folder here";
    EXPECT_EQ(status, 0);

    // Documents writable again: a fresh log there starts while ~/.local/share holds entries.
    std::filesystem::remove(log());
    Answer back = call("append_log_entry", Json{{"csvContent", full_header + "\n" + entry("Cetvrti", 42)},
                                                {"layout", "none"}});
    ASSERT_TRUE(back) << back.message();
    EXPECT_EQ(back.value()["notes"],
              Json::array({"Ovaj unos spremljen je u drugi zapisnik nego raniji unosi: " + quoted(log()) +
                           ". Raniji unosi su u " + quoted(fallback_log()) + "."}));
    Answer next = call("append_log_entry", Json{{"csvContent", entry("Peti", 42)}, {"layout", "full"}});
    ASSERT_TRUE(next);
    EXPECT_EQ(next.value()["notes"], Json::array());
}

// A process killed while it appends large entries: a termination signal (SIGTERM, SIGPIPE) waits
// until the entry is whole; SIGKILL may cut it, and the next append mends the log. Either way the
// log holds whole entries only and every byte of a cut entry is kept.
TEST_F(LogCommands, AppendKilledMidEntryLeavesWholeEntriesOrIsMendedByTheNext) {
    const std::string big = entry("Velik", 27, "\n", 400'000);  // about 3.5 MB
    const std::string header = older_header + "\n";
    for (const int signal_number : {SIGTERM, SIGPIPE, SIGKILL}) {
        SCOPED_TRACE(strsignal(signal_number));
        std::filesystem::remove_all(log().parent_path());
        write_bytes(log(), header);
        std::size_t caught_mid_write = 0;
        for (int round = 0; round < 4; ++round) {
            const auto before = std::filesystem::file_size(log());
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                LogApp own;
                for (;;) (void)dispatch_parsed_now("save_log_csv", Json{{"csvContent", big}, {"needsHeader", false}}, own);
            }
            // Wait (on the file, not the clock) until an entry is being written, or a few are done;
            // a child that stopped on its own ends the wait too.
            std::uintmax_t size = before;
            int status = 0;
            pid_t ended = 0;
            while (((size = std::filesystem::file_size(log())) == before ||
                    ((size - header.size()) % big.size() == 0 && size < before + 3 * big.size())) &&
                   (ended = ::waitpid(child, &status, WNOHANG)) == 0) {
            }
            ASSERT_EQ(ended, 0) << "the appending process stopped by itself";
            ::kill(child, signal_number);
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status));
            EXPECT_EQ(WTERMSIG(status), signal_number);
            if ((size - header.size()) % big.size() != 0) ++caught_mid_write;
            const auto after_kill = std::filesystem::file_size(log());
            if (signal_number != SIGKILL) {
                EXPECT_EQ((after_kill - header.size()) % big.size(), 0u) << "round " << round << ": entry cut";
            }
        }
        ASSERT_TRUE(append_raw(entry("Zadnji")));
        const std::string now = file_bytes(log());
        ASSERT_TRUE(now.ends_with(entry("Zadnji")));
        const std::size_t entries_part = now.size() - header.size() - entry("Zadnji").size();
        EXPECT_EQ(entries_part % big.size(), 0u);
        for (std::size_t at = header.size(); at < header.size() + entries_part; at += big.size()) {
            ASSERT_EQ(now.compare(at, big.size(), big), 0) << "entry at " << at;
        }
        for (const auto& torn : torn_files()) {
            EXPECT_EQ(signal_number, SIGKILL);
            const std::string cut = file_bytes(torn);
            EXPECT_TRUE(!cut.empty() && cut.size() < big.size() && big.compare(0, cut.size(), cut) == 0);
        }
        std::cout << strsignal(signal_number) << ": caught mid-write in " << caught_mid_write << " of 4 rounds, "
                  << torn_files().size() << " cut entr(y/ies) kept aside\n";
    }
}

}  // namespace
}  // namespace vexamor::bridge
