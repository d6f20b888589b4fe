// The settings store, the results log and the user folders write their failures, notes and
// console lines in the language they are given, against real files under a scratch HOME. Each
// text is the catalogue's of that language; the modules' own tests hold the Croatian words.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "../settings/temporary_home.hpp"
#include "vexamor/presentation/catalogue.hpp"
#include "vexamor/results_log/results_log.hpp"
#include "vexamor/settings/settings.hpp"
#include "vexamor/user_folders.hpp"

namespace vexamor {
namespace {

namespace fs = std::filesystem;
using presentation::Language;
using presentation::Placeholders;
using testing::quoted;
using testing::TemporaryHome;
using testing::write_bytes;

// Every case runs first in Croatian, then in English, each time in its own fresh home.
constexpr Language both_languages[] = {Language::croatian, Language::english};

// Fills the catalogue text of `id` in `language` with the given placeholder values. With no
// values, the pattern's placeholders are left for the catalogue to handle.
std::string said(std::string_view id, Language language, const Placeholders& values = {}) {
    return presentation::text(id, values, language);
}

// The text of `id` up to its first placeholder: what a message with a system text in it starts with.
std::string opening(std::string_view id, Language language) {
    // Taking the pattern unfilled keeps the braces, so `find` stops at the first placeholder. For
    // a pattern such as "a {b} c" the result is "a ". A pattern with no placeholder has `find`
    // return npos, and the whole text is kept.
    const std::string_view pattern = presentation::text(id, language);
    return std::string(pattern.substr(0, pattern.find('{')));
}

// Only feeds the trace label. Any language but English is labelled Croatian.
const char* name_of(Language language) { return language == Language::english ? "English" : "Croatian"; }

// What one call left: its failure's message (empty on success) and its console lines.
struct Outcome {
    // Empty when the call succeeded, so successful steps can be concatenated without leaving a
    // trace.
    std::string message;
    // Everything the call wrote to its stream, newlines included. `check` always compares it
    // exactly.
    std::string console;
};

// `run` and `expected` get the same home, so the paths the expected texts name are the ones the
// call used.
struct Case {
    const char* what;
    std::function<Outcome(const fs::path& home, Language)> run;
    std::function<Outcome(const fs::path& home, Language)> expected;
    bool message_opening_only = false;  // the message ends with the system's own text
};

// Every case in both languages, each in a fresh scratch HOME.
template <std::size_t N>
void check(const Case (&cases)[N]) {
    for (const Case& c : cases) {
        for (const Language language : both_languages) {
            // The trace names the case and language, so a failure in one run of a pair is told
            // apart from the other.
            SCOPED_TRACE(std::string(c.what) + " in " + name_of(language));
            // A new scratch home per language, so files left by the Croatian run cannot change
            // what the English run meets.
            TemporaryHome home;
            const Outcome got = c.run(home.path(), language);
            // `expected` runs after `run` on purpose. Some expectations look up files that only
            // the call creates, such as a name with a suffix that cannot be known in advance.
            const Outcome wanted = c.expected(home.path(), language);
            // Only the message may be compared by its opening. The console is held to exact
            // equality either way.
            if (c.message_opening_only) {
                EXPECT_TRUE(got.message.starts_with(wanted.message)) << got.message;
            } else {
                EXPECT_EQ(got.message, wanted.message);
            }
            EXPECT_EQ(got.console, wanted.console);
        }
    }
}

template <class T>
std::string failure_of(const Result<T>& result) {
    // A failed result yields its message and a successful one yields an empty string, which lets
    // `Outcome.message` stay empty on success.
    return result ? std::string() : result.message();
}

// --- the settings store ---------------------------------------------------------------------

fs::path config_of(const fs::path& home) { return home / ".config"; }
// The settings file the store is expected to use under a given configuration folder. Expected
// texts quote this path.
fs::path settings_of(const fs::path& home) { return config_of(home) / "com.vexamor.app" / "settings.json"; }

// Takes the configuration folder as a `Result`, so a case can pass a failed lookup, made with
// `fail`, as well as a real path.
Outcome load(const Result<fs::path>& config, Language language) {
    std::ostringstream console;
    auto loaded = settings::load_settings(config, console, language);
    return {failure_of(loaded), console.str()};
}

// Like `load`: the save's failure message, or empty, plus whatever it wrote to the console.
Outcome save(const Result<fs::path>& config, const nlohmann::ordered_json& state, Language language) {
    std::ostringstream console;
    auto saved = settings::save_settings(config, state, console, language);
    return {failure_of(saved), console.str()};
}

// Finds the file the store moved a bad settings file to, whose name carries a suffix after this
// prefix. Returns the first such entry the directory listing yields, or an empty path when there
// is none.
fs::path kept_aside_beside(const fs::path& file) {
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        if (entry.path().filename().string().starts_with("settings.json.unreadable-")) return entry.path();
    return {};
}

TEST(FileMessagesByLanguage, TheSettingsStoreSpeaksTheLanguageOfTheCall) {
    const Case cases[] = {
        {"nothing stored yet",
         [](const fs::path& home, Language l) { return load(config_of(home), l); },
         [](const fs::path& home, Language l) {
             // With no settings file the load is no failure: it only notes, on one line, where
             // nothing was found.
             return Outcome{"", said("settings.nothing_saved_at", l, {{"path", quoted(settings_of(home))}}) + "\n"};
         }},
        {"saved, then loaded",
         [](const fs::path& home, Language l) {
             // Save first so the load finds the file. Both must succeed, so their messages
             // concatenate to empty and their consoles to two lines in order.
             Outcome saved = save(config_of(home), {{"method", "probit"}}, l);
             Outcome loaded = load(config_of(home), l);
             return Outcome{saved.message + loaded.message, saved.console + loaded.console};
         },
         [](const fs::path& home, Language l) {
             const Placeholders path{{"path", quoted(settings_of(home))}};
             return Outcome{"", said("settings.saved_to", l, path) + "\n" + said("settings.loaded_from", l, path) + "\n"};
         }},
        {"no configuration folder",
         [](const fs::path&, Language l) {
             // `fail` stands for a configuration folder that could not be found. Load and save
             // must refuse with the same text and write nothing to the console. The "|" keeps the
             // two messages apart, so a missing one shows.
             Outcome loaded = load(fail("no folder"), l);
             Outcome saved = save(fail("no folder"), {}, l);
             return Outcome{loaded.message + "|" + saved.message, loaded.console + saved.console};
         },
         [](const fs::path&, Language l) {
             const std::string refusal = said("settings.no_configuration_folder", l);
             return Outcome{refusal + "|" + refusal, ""};
         }},
        {"a folder in the settings file's place",
         [](const fs::path& home, Language l) {
             // Creating the full path makes `settings.json` itself a directory, so reading it
             // fails with the system's EISDIR reason.
             fs::create_directories(settings_of(home));
             return load(config_of(home), l);
         },
         [](const fs::path&, Language l) {
             // The reason is the system's own text for EISDIR, not a catalogue text. It is the
             // same in both languages, inside a message that differs.
             return Outcome{said("settings.cannot_read", l, {{"reason", std::strerror(EISDIR)}}), ""};
         }},
        {"a saved form that is not UTF-8 is moved aside",
         [](const fs::path& home, Language l) {
             // The byte 0xff never occurs in UTF-8, so the file parses as no valid text and is
             // moved aside.
             write_bytes(settings_of(home), "{\"a\": \"\xff\"}");
             return load(config_of(home), l);
         },
         [](const fs::path& home, Language l) {
             // Computed after the load has renamed the file, so the suffixed name can be found.
             // The failure message and the console line both quote that same path.
             const std::string kept = quoted(kept_aside_beside(settings_of(home)));
             return Outcome{said("settings.kept_aside", l,
                                 {{"message", said("settings.not_utf8", l)}, {"path", kept}}),
                            said("settings.moved_aside_to", l, {{"path", kept}}) + "\n"};
         }},
        {"a form too large to save",
         [](const fs::path& home, Language l) {
             // 16u << 20 is 16,777,216 bytes, exactly 16 MiB. One more character, before the JSON
             // quoting is even added, puts the saved form over the limit.
             return save(config_of(home), {{"notes", std::string((16u << 20) + 1, 'x')}}, l);
         },
         [](const fs::path&, Language l) {
             // The limit is written "16 MiB" in both languages.
             return Outcome{said("settings.too_large_to_save", l, {{"limit", "16 MiB"}}), ""};
         }},
        {"the settings folder cannot be created",
         [](const fs::path& home, Language l) {
             // A regular file named `.config` blocks the settings folder beneath it. The resulting
             // message ends with the system's reason, hence the `true` below.
             write_bytes(config_of(home), "a file where the folder goes");
             return save(config_of(home), {}, l);
         },
         [](const fs::path&, Language l) { return Outcome{opening("settings.cannot_create_folder", l), ""}; },
         true},
    };
    check(cases);
}

// --- the results log ------------------------------------------------------------------------

fs::path documents_of(const fs::path& home) { return home / "Documents" / "Vexamor"; }
// The second place the log may live, used in the case where entries go to a log other than the
// earlier ones.
fs::path fallback_of(const fs::path& home) { return home / ".local" / "share" / "Vexamor"; }

// The header of the older layout, 27 columns from Timestamp to PNEC Sediment.
const std::string older_header =
    "Timestamp,Test Substance,Organism,Test Date,Test Duration (hours),Method,Concentration Unit,Effect Unit,"
    "LC50/EC50,EC10,EC90,LOEC,NOEC,MATC,Slope,Intercept,R-squared,BMC10,BMCL10,BMCU10,BMC20,BMCL20,BMCU20,POD,"
    "PNEC Aquatic,PNEC Terrestrial,PNEC Sediment";

// One entry of the older layout's 27 columns.
std::string entry(const std::string& substance) {
    // These are the first 8 columns. The loop adds columns 8 to 26, giving 27 in all to match
    // `older_header`.
    std::string record = "2025-01-31 10:00:00," + substance + ",Daphnia magna,2025-01-30,48 h,Probit,mg/L,/1";
    for (int column = 8; column < 27; ++column) record += ",1.2500";
    // After the record come the three data rows and a blank line that close one entry.
    return record + "\nConcentrations:,1,2\nTotal Organisms:,10,10\nDead Organisms:,0,5\n\n";
}

// An append's failure, or its notes one per line.
Outcome appended(const Result<results_log::Appended>& result) {
    // Only a successful append has notes. A failure keeps its message and leaves the console part
    // empty.
    if (!result) return {result.message(), ""};
    std::string notes;
    for (const std::string& note : result->notes) notes += note + "\n";
    return {"", notes};
}

// Like `kept_aside_beside`, for the file a torn last entry is moved to. It returns the first
// match, or an empty path.
fs::path torn_beside(const fs::path& log) {
    for (const auto& entry : fs::directory_iterator(log.parent_path()))
        if (entry.path().filename().string().starts_with("log.csv.torn-")) return entry.path();
    return {};
}

TEST(FileMessagesByLanguage, TheResultsLogSpeaksTheLanguageOfTheCall) {
    // The first 30 characters of an entry: "2025-01-31 10:00:00," is 20, "Drugi," brings it to 26,
    // and "Daph" to 30. Written after a whole entry with no newline, it leaves the log ending in
    // an unfinished entry.
    const std::string torn = entry("Drugi").substr(0, 30);
    const Case cases[] = {
        {"a log of no known layout",
         [](const fs::path& home, Language l) {
             // A header that fits no known layout. Reading the format and appending must both
             // refuse, with the same text.
             write_bytes(documents_of(home) / "log.csv", "Name,Value\n");
             auto format = results_log::read_log_format(documents_of(home), l);
             auto added = results_log::append_log_entry(documents_of(home), entry("Prvi"),
                                                        results_log::LogLayout::older, l);
             return Outcome{failure_of(format) + "|" + failure_of(added), ""};
         },
         [](const fs::path& home, Language l) {
             const std::string refusal =
                 said("log.file.unknown_layout", l, {{"path", quoted(documents_of(home) / "log.csv")}});
             return Outcome{refusal + "|" + refusal, ""};
         }},
        {"a log whose layout changed while the entry was composed",
         [](const fs::path& home, Language l) {
             // The file holds the older header while the append is composed for the timed layout,
             // so the append must refuse.
             write_bytes(documents_of(home) / "log.csv", older_header + "\n");
             return appended(results_log::append_log_entry(documents_of(home), entry("Prvi"),
                                                           results_log::LogLayout::timed, l));
         },
         [](const fs::path& home, Language l) {
             return Outcome{said("log.file.changed", l, {{"path", quoted(documents_of(home) / "log.csv")}}), ""};
         }},
        {"a torn last entry is kept aside",
         [torn](const fs::path& home, Language l) {
             // Saving must keep the torn tail aside and report it as a note, not fail.
             write_bytes(documents_of(home) / "log.csv", older_header + "\n" + entry("Prvi") + torn);
             return appended(results_log::save_log_csv(documents_of(home), entry("Novi"), l));
         },
         [torn](const fs::path& home, Language l) {
             // The note counts the torn bytes, 30 here, and quotes where they were kept.
             return Outcome{"", said("log.file.torn_moved", l,
                                     {{"bytes", std::to_string(torn.size())},
                                      {"kept", quoted(torn_beside(documents_of(home) / "log.csv"))}}) +
                                    "\n"};
         }},
        {"an entry going to another log than the earlier ones",
         [](const fs::path& home, Language l) {
             // The earlier entries sit in the documents log while the new one is saved to the
             // fallback folder. The note names both files.
             write_bytes(documents_of(home) / "log.csv", older_header + "\n" + entry("Prvi"));
             return appended(
                 results_log::save_log_csv(fallback_of(home), older_header + "\n" + entry("Novi"), l));
         },
         [](const fs::path& home, Language l) {
             return Outcome{"", said("log.file.other_log", l,
                                     {{"path", quoted(fallback_of(home) / "log.csv")},
                                      {"other", quoted(documents_of(home) / "log.csv")}}) +
                                    "\n"};
         }},
        {"a folder in the log's place",
         [](const fs::path& home, Language l) {
             // `log.csv` made a directory: reading the header and reading the format must each
             // refuse with the same text.
             fs::create_directories(documents_of(home) / "log.csv");
             auto header = results_log::read_log_header(documents_of(home), l);
             auto format = results_log::read_log_format(documents_of(home), l);
             return Outcome{failure_of(header) + "|" + failure_of(format), ""};
         },
         [](const fs::path& home, Language l) {
             const std::string refusal = said("log.file.cannot_read", l,
                                              {{"path", quoted(documents_of(home) / "log.csv")},
                                               {"reason", said("log.file.not_regular", l)}});
             return Outcome{refusal + "|" + refusal, ""};
         }},
        {"a log that cannot be looked at",
         [](const fs::path& home, Language l) {
             fs::create_directories(documents_of(home));
             // A relative link named `log.csv` that points to `log.csv` resolves to itself, so
             // inspecting it fails with ELOOP.
             fs::create_symlink("log.csv", documents_of(home) / "log.csv");  // a loop
             return Outcome{failure_of(results_log::check_log_exists(documents_of(home), l)), ""};
         },
         [](const fs::path& home, Language l) {
             // Here the reason is again the system's ELOOP text.
             return Outcome{said("log.file.cannot_inspect", l,
                                 {{"path", quoted(documents_of(home) / "log.csv")}, {"reason", std::strerror(ELOOP)}}),
                            ""};
         }},
    };
    check(cases);
}

// --- the user's folders ---------------------------------------------------------------------

TEST(FileMessagesByLanguage, TheDataFolderSpeaksTheLanguageOfTheCall) {
    const Case cases[] = {
        {"no HOME",
         [](const fs::path&, Language l) {
             ::unsetenv("HOME");  // the scratch HOME puts it back
             // Collects the lines `user_data_folder` writes while choosing. With no HOME it is
             // expected to write none.
             std::ostringstream diagnostics;
             auto choices = files::data_folder_choices(l);
             auto folder = files::user_data_folder(diagnostics, l);
             // Both the list of choices and the chosen folder must refuse with the same text.
             return Outcome{failure_of(choices) + "|" + failure_of(folder), diagnostics.str()};
         },
         [](const fs::path&, Language l) {
             return Outcome{said("folders.no_home", l) + "|" + said("folders.no_home", l), ""};
         }},
        {"neither data folder can be created",
         [](const fs::path& home, Language l) {
             // Files named `Documents` and `.local` block both `Documents/Vexamor` and
             // `.local/share/Vexamor`.
             write_bytes(home / "Documents", "a file where the folder goes");
             write_bytes(home / ".local", "a file where the folder goes");
             std::ostringstream diagnostics;
             auto folder = files::user_data_folder(diagnostics, l);
             const std::string line = diagnostics.str();
             // The passed-over line ends with the system's text: its opening is what is compared.
             const std::string passed_over = opening("folders.documents_not_created", l);
             // The console line ends with the system's reason, which cannot be predicted exactly.
             // When it starts with the catalogue opening it is cut to that opening, and `check`
             // compares it exactly. Otherwise the whole line is kept, so the mismatch shows in the
             // failure.
             return Outcome{failure_of(folder), line.starts_with(passed_over) ? passed_over : line};
         },
         [](const fs::path&, Language l) {
             // Both sides are openings: the failure message is compared by prefix through the
             // `true` flag, and the console line is cut above.
             return Outcome{opening("folders.fallback_not_created", l), opening("folders.documents_not_created", l)};
         },
         true},
    };
    check(cases);
}

// Covers every message id the cases above use.
TEST(FileMessagesByLanguage, EveryEnglishTextDiffersFromTheCroatian) {
    // A text copied across untranslated would pass the cases above in both languages.
    for (const char* id : {"settings.cannot_read", "settings.nothing_saved_at", "settings.saved_to",
                           "settings.loaded_from", "settings.moved_aside_to", "settings.kept_aside",
                           "settings.no_configuration_folder", "settings.too_large_to_save",
                           "settings.cannot_create_folder", "log.file.unknown_layout", "log.file.changed",
                           "log.file.torn_moved", "log.file.other_log", "log.file.cannot_read",
                           "log.file.not_regular", "log.file.cannot_inspect", "folders.no_home",
                           "folders.documents_not_created", "folders.fallback_not_created"}) {
        // Compared without values, so the raw patterns of the two languages must differ.
        EXPECT_NE(said(id, Language::english), said(id, Language::croatian)) << id;
    }
}

}  // namespace
}  // namespace vexamor
