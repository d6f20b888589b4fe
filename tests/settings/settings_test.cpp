// The settings store against real files under a scratch HOME.

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "../files/fault_injection.hpp"
#include "temporary_home.hpp"
#include "vexamor/settings/settings.hpp"

namespace vexamor::settings {
namespace {

using Json = nlohmann::ordered_json;
using vexamor::testing::file_bytes;
using vexamor::testing::permission_bits;
using vexamor::testing::TemporaryHome;
using vexamor::testing::write_bytes;
using vexamor::testing::FileSizeLimit;

// The one file beside settings.json that an unreadable form was moved to, or an empty path.
std::filesystem::path kept_aside_in(const std::filesystem::path& folder) {
    // Returns the single entry whose name starts with the kept-aside prefix, or an empty path when
    // there are none or more than one, so a test that expects exactly one kept file fails in
    // either case.
    std::filesystem::path found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // rfind with start position 0 only tests the prefix, so the name must begin with
        // "settings.json.unreadable-" and not merely contain it.
        if (entry.path().filename().string().rfind("settings.json.unreadable-", 0) == 0) {
            // A second match returns empty at once, so the callers' ASSERT_FALSE(kept.empty())
            // also catches a duplicate kept file.
            if (!found.empty()) return {};
            found = entry.path();
        }
    }
    return found;
}

// The names in a folder, sorted.
std::vector<std::string> entries_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // Sorting makes the comparison independent of directory iteration order, which the filesystem
    // does not fix.
    std::sort(names.begin(), names.end());
    return names;
}

// Each test gets a fresh TemporaryHome, so the store works under home/.config, and the settings
// file is expected at config()/com.vexamor.app/settings.json. The console stream captures every
// line the store prints, so tests compare it exactly and clear it with console.str("") between
// steps.
class SettingsStore : public ::testing::Test {
protected:
    std::filesystem::path config() const { return home.path() / ".config"; }
    std::filesystem::path folder() const { return config() / "com.vexamor.app"; }
    std::filesystem::path file() const { return folder() / "settings.json"; }
    // Messages and console lines quote the path in plain double quotes with no escaping, which is
    // what tests compare against.
    std::string quoted_file() const { return "\"" + file().string() + "\""; }

    // Both helpers pass only config(); the store is expected to derive the app folder and file
    // name from it, which folder() and file() mirror.
    Result<std::optional<Json>> load() { return load_settings(config(), console); }
    Result<void> save(const Json& state) { return save_settings(config(), state, console); }

    TemporaryHome home;
    std::ostringstream console;
};

// Fourteen string members built in insertion order; ordered_json keeps that order, so comparing
// dump() output checks order as well as content.
Json page_state() {
    Json state = Json::object();
    // Non-ASCII text, empty strings and values with embedded newlines exercise UTF-8 storage and
    // newline escaping in one form.
    const char* pairs[][2] = {
        {"test-substance", "Bakrov sulfat – čćžšđ"}, {"unit", "mg/L"}, {"custom-unit", ""},
        {"method", "probit"}, {"test-date", "2025-01-31"}, {"test-duration-select", "96h"},
        {"test-duration-custom", ""}, {"organism", "Daphnia magna"}, {"organism-custom", ""},
        {"effect-unit", "mortalitet"}, {"custom-effect-unit", ""},
        {"concentrations", "1\n2\n4"}, {"total-organisms", "10\n10\n10"},
        {"dead-organisms", "0\n5\n10"}};
    for (const auto& [key, value] : pairs) state[key] = value;
    return state;
}

// With nothing stored, a load succeeds with an empty optional, creates the folder as a side
// effect, writes no file, and prints one console line naming the path.
TEST_F(SettingsStore, FirstRunCreatesTheFolderWritesNothingAndAnswersNothingStored) {
    auto loaded = load();
    ASSERT_TRUE(loaded) << loaded.message();
    EXPECT_FALSE(loaded->has_value());
    EXPECT_TRUE(std::filesystem::is_directory(folder()));
    EXPECT_FALSE(std::filesystem::exists(file()));
    EXPECT_EQ(console.str(), "Nema spremljenih postavki na: " + quoted_file() + "\n");
}

TEST_F(SettingsStore, PageStateIsWrittenAsSixteenIndentedLinesAndReadsBackInOrder) {
    ASSERT_TRUE(save(page_state()));
    // The expected bytes fix the format: two-space indent, ": " separator, newlines escaped as \n,
    // and no newline after the closing brace; 14 members plus the two brace lines make sixteen
    // lines.
    const std::string expected =
        "{\n"
        "  \"test-substance\": \"Bakrov sulfat – čćžšđ\",\n"
        "  \"unit\": \"mg/L\",\n"
        "  \"custom-unit\": \"\",\n"
        "  \"method\": \"probit\",\n"
        "  \"test-date\": \"2025-01-31\",\n"
        "  \"test-duration-select\": \"96h\",\n"
        "  \"test-duration-custom\": \"\",\n"
        "  \"organism\": \"Daphnia magna\",\n"
        "  \"organism-custom\": \"\",\n"
        "  \"effect-unit\": \"mortalitet\",\n"
        "  \"custom-effect-unit\": \"\",\n"
        "  \"concentrations\": \"1\\n2\\n4\",\n"
        "  \"total-organisms\": \"10\\n10\\n10\",\n"
        "  \"dead-organisms\": \"0\\n5\\n10\"\n"
        "}";
    EXPECT_EQ(file_bytes(file()), expected);
    EXPECT_EQ(console.str(), "Postavke spremljene u: " + quoted_file() + "\n");

    // Clearing the captured console so the next check sees only the load's line.
    console.str("");
    auto loaded = load();
    ASSERT_TRUE(loaded) << loaded.message();
    ASSERT_TRUE(loaded->has_value());
    EXPECT_EQ((*loaded)->dump(), page_state().dump());  // same members, same order
    EXPECT_EQ(console.str(), "Postavke učitane iz: " + quoted_file() + "\n");
}

TEST_F(SettingsStore, AnyJsonValueIsStoredAsGivenAndReadsBack) {
    const std::pair<Json, std::string> cases[] = {
        {Json(nullptr), "null"},
        {Json::object(), "{}"},
        {Json(42), "42"},
        {Json("tekst"), "\"tekst\""},
        {Json::parse(R"([1,"a",{"z":1,"a":[]}])"),
         "[\n  1,\n  \"a\",\n  {\n    \"z\": 1,\n    \"a\": []\n  }\n]"},
        {Json("tab\there \"quoted\" \\ \x01"), "\"tab\\there \\\"quoted\\\" \\\\ \\u0001\""},
    };
    for (const auto& [state, bytes] : cases) {
        SCOPED_TRACE(bytes);
        // Each save overwrites the previous case's file, so the loop also checks that a save
        // replaces an existing form.
        ASSERT_TRUE(save(state));
        EXPECT_EQ(file_bytes(file()), bytes);
        auto loaded = load();
        ASSERT_TRUE(loaded) << loaded.message();
        ASSERT_TRUE(loaded->has_value());  // a stored null is a value; the page sees null either way
        EXPECT_EQ((*loaded)->dump(), state.dump());
    }
}

TEST_F(SettingsStore, FileContentIsOneJsonValueWithOptionalSurroundingWhitespace) {
    struct Case {
        std::string bytes;
        std::string message_prefix;  // empty: loads
    };
    // Whitespace around a single value loads; an empty file, two values, trailing text, a byte
    // that is not valid UTF-8 and arrays nested 600 deep all fail, the UTF-8 case under the read
    // prefix rather than the parse prefix.
    const Case cases[] = {
        {"{\"a\": \"b\"}\n\n  \t", ""},
        {"  \n[1]", ""},
        {"", "Ne mogu parsirati postavke: "},
        {"{} {}", "Ne mogu parsirati postavke: "},
        {"{\"a\": 1} trailing", "Ne mogu parsirati postavke: "},
        {"{\"a\": \"\xff\"}", "Ne mogu pročitati postavke: "},
        {std::string(600, '[') + std::string(600, ']'), "Ne mogu parsirati postavke: "},
    };
    for (const auto& [bytes, message_prefix] : cases) {
        SCOPED_TRACE(bytes.substr(0, 40));
        write_bytes(file(), bytes);
        auto loaded = load();
        if (message_prefix.empty()) {
            EXPECT_TRUE(loaded && loaded->has_value());
            continue;
        }
        ASSERT_FALSE(loaded);
        // rfind with start 0 equals 0 only when the message begins with the prefix, leaving the
        // rest of the text free.
        EXPECT_EQ(loaded.message().rfind(message_prefix, 0), 0u) << loaded.message();
        // A bad file is kept aside whole, never left for the next save to replace.
        const auto kept = kept_aside_in(folder());
        ASSERT_FALSE(kept.empty());
        EXPECT_EQ(file_bytes(kept), bytes);
        EXPECT_FALSE(std::filesystem::exists(file()));
        // Removing the kept copy so kept_aside_in finds only the next case's file.
        std::filesystem::remove(kept);
    }
}

TEST_F(SettingsStore, ParseErrorsGiveLineAndColumn) {
    write_bytes(file(), "{\n  \"a\": ,\n}");
    auto loaded = load();
    ASSERT_FALSE(loaded);
    EXPECT_NE(loaded.message().find("line 2, column"), std::string::npos) << loaded.message();
}

TEST_F(SettingsStore, FolderInTheFilesPlaceFailsToReadAndToWrite) {
    // A directory named settings.json: the load fails with the exact message ending in the
    // system's "Is a directory" text, the save fails with the write prefix, and the directory
    // stays.
    std::filesystem::create_directories(file());
    auto loaded = load();
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.message(), "Ne mogu pročitati postavke: Is a directory");
    auto saved = save(page_state());
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.message().rfind("Ne mogu zapisati postavke: ", 0), 0u) << saved.message();
    EXPECT_TRUE(std::filesystem::is_directory(file()));
}

TEST_F(SettingsStore, SaveThatRunsOutOfSpaceLeavesThePreviousFileWholeAndNothingBeside) {
    ASSERT_TRUE(save(Json{{"test-substance", "staro"}}));
    const std::string before = file_bytes(file());
    console.str("");
    {
        // The limit lasts only for this block; a write past it gets the system's "File too large"
        // error, which the message passes on unchanged.
        FileSizeLimit limit(64);  // the page state is about 450 bytes
        auto saved = save(page_state());
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.message(), "Ne mogu zapisati postavke: File too large");
    }
    // The earlier form must remain byte for byte, with no temporary file beside it and nothing
    // printed, because the failed save never reached the console line.
    EXPECT_EQ(file_bytes(file()), before);
    EXPECT_EQ(entries_in(folder()), std::vector<std::string>{"settings.json"});
    EXPECT_EQ(console.str(), "");
}

TEST_F(SettingsStore, TemporaryOfAWriterThatIsGoneIsRemovedAndNothingIsLeftBeside) {
    // The form a killed writer leaves: "." + name + "." + pid + "." + counter + ".tmp".
    write_bytes(folder() / ".settings.json.999999999.0.tmp", "half-written garbage");
    // Same leading form but without pid, counter and .tmp, so the save must leave it alone.
    write_bytes(folder() / ".settings.json.notes", "not ours");
    ASSERT_TRUE(save(Json{{"a", "b"}}));
    EXPECT_EQ(file_bytes(file()), "{\n  \"a\": \"b\"\n}");
    EXPECT_EQ(entries_in(folder()), (std::vector<std::string>{".settings.json.notes", "settings.json"}));
}

TEST_F(SettingsStore, NewFileGetsMode0666LessTheUmask) {
    ::umask(027);
    ASSERT_TRUE(save(Json::object()));
    EXPECT_EQ(permission_bits(file()), 0640u);
    EXPECT_EQ(permission_bits(folder()), 0750u);
}

TEST_F(SettingsStore, FolderProblemsFailTheSaveButALoadFindsNothingStored) {
    // A failed Result in place of the config folder makes the save stop with its own message
    // before touching any path.
    auto no_folder = save_settings(fail("no config"), Json::object(), console);
    ASSERT_FALSE(no_folder);
    EXPECT_EQ(no_folder.message(), "Ne mogu dobiti app_config_dir putanju.");

    // A regular file where .config belongs blocks folder creation: the save fails with the
    // folder-creation prefix and prints nothing, while the load treats it as nothing stored.
    write_bytes(config(), "a file where the configuration folder should be");
    auto blocked = save(page_state());
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.message().rfind("Ne mogu kreirati mapu za postavke: ", 0), 0u) << blocked.message();
    EXPECT_EQ(console.str(), "");
    auto loaded = load();
    ASSERT_TRUE(loaded) << loaded.message();
    EXPECT_FALSE(loaded->has_value());
    EXPECT_EQ(console.str(), "Nema spremljenih postavki na: " + quoted_file() + "\n");
}

// A read-only mount binds the superuser too, so this runs wherever the tests run.
TEST_F(SettingsStore, ReadOnlyConfigurationFolderMeansNothingStored) {
    // The lambda's result is reduced to a bool, so any load error is sent to stderr to show up in
    // the test output.
    const int status = vexamor::testing::run_with_read_only_folder(config(), [&] {
        auto loaded = load();
        if (!loaded) std::cerr << loaded.message() << '\n';
        return loaded && !loaded->has_value();
    });
    // cannot_mount_status separates "no mount namespace available" from a failed check, so the
    // report names the cause.
    ASSERT_NE(status, vexamor::testing::cannot_mount_status) << "no private mount namespace here";
    EXPECT_EQ(status, 0);
}

// Whatever sits in the file's place, loading answers at once, reads at most a little and fails
// like a corrupt file; the next save replaces the odd entry with a real file.
TEST_F(SettingsStore, FifoDeviceOrHugeFileInTheFilesPlaceIsRefusedAtOnce) {
    struct Case {
        const char* what;
        std::function<void()> plant;
        std::string message;
    };
    // Opening a FIFO for reading blocks until a writer appears, and a link to /dev/zero yields
    // endless bytes; both must be refused as not a regular file.
    const Case cases[] = {
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(file().c_str(), 0644), 0); },
         "Ne mogu pročitati postavke: settings.json nije obična datoteka"},
        {"link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", file()); },
         "Ne mogu pročitati postavke: settings.json nije obična datoteka"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case recreates the folder and clears the previous case's entry, which the previous
        // save left as a regular file.
        std::filesystem::create_directories(folder());
        std::filesystem::remove(file());
        c.plant();
        // A reader that blocks is stopped by the alarm and fails this test instead of hanging it.
        ::signal(SIGALRM, [](int) { std::_Exit(3); });
        ::alarm(10);
        auto loaded = load();
        ::alarm(0);
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.message(), c.message);
        ASSERT_TRUE(save(Json{{"a", "b"}}));
        // symlink_status looks at the entry itself, so this checks that the save replaced the FIFO
        // or link with a regular file rather than writing through the link.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file())));
    }
}

// The limits agree: any form that saves loads again, and one larger than 16 MiB is refused with
// a message before anything is written.
TEST_F(SettingsStore, EveryFormThatSavesLoadsAgainAndAnOversizedOneIsRefusedBeforeWriting) {
    Json big = page_state();
    // A value of 3,700,000 characters must save and load, so the load's size limit accepts what
    // the save accepted.
    big["concentrations"] = std::string(3'700'000, '7');
    ASSERT_TRUE(save(big));
    auto loaded = load();
    ASSERT_TRUE(loaded) << loaded.message();
    ASSERT_TRUE(loaded->has_value());
    EXPECT_EQ((*loaded)->dump(), big.dump());

    const std::string before = file_bytes(file());
    Json oversized = page_state();
    // 16u << 20 is 16,777,216 characters in one value; with the other members the serialized form
    // exceeds 16 MiB, so the save must refuse before writing anything.
    oversized["concentrations"] = std::string(16u << 20, '7');
    console.str("");
    auto saved = save(oversized);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.message(),
              "Ne mogu zapisati postavke: obrazac je veći od 16 MiB, pa nije spremljen; ranije spremljeni obrazac "
              "ostaje kakav je bio");
    // The refusal leaves the earlier file, no temporary file and an empty console.
    EXPECT_EQ(file_bytes(file()), before);
    EXPECT_EQ(entries_in(folder()), std::vector<std::string>{"settings.json"});
    EXPECT_EQ(console.str(), "");
}

// A stored form that cannot be read is moved aside under a name with the time and the user is
// told where; the next save writes a new file and never touches the kept one.
TEST_F(SettingsStore, UnreadableFormIsKeptAsideAndTheUserToldWhere) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string reason;
    };
    // The first case is a quoted string of 16 MiB + 1 x's, 16,777,219 bytes, over the read limit;
    // the second ends mid-string; the third has a lone 0xC3 byte with no continuation byte.
    const Case cases[] = {
        {"larger than any form saves", "\"" + std::string((16u << 20) + 1, 'x') + "\"",
         "Ne mogu pročitati postavke: datoteka je veća od 16 MiB i nije spremljeni obrazac"},
        {"cut off", "{\"test-substance\": \"Bak", "Ne mogu parsirati postavke: "},
        {"not UTF-8", "{\"a\": \"\xC3\"}", "Ne mogu pročitati postavke: sadržaj nije valjani UTF-8 tekst"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_bytes(file(), c.bytes);
        console.str("");
        auto loaded = load();
        ASSERT_FALSE(loaded);
        const auto kept = kept_aside_in(folder());
        ASSERT_FALSE(kept.empty());
        // The message starts with the reason and ends with a sentence quoting the kept path, and
        // the console prints one line with the same path.
        EXPECT_EQ(loaded.message().rfind(c.reason, 0), 0u) << loaded.message();
        const std::string told = ". Datoteka je sačuvana kao " + vexamor::testing::quoted(kept) +
                                 "; prikazan je početni obrazac.";
        EXPECT_TRUE(loaded.message().ends_with(told)) << loaded.message();
        EXPECT_EQ(console.str(), "Nečitljive postavke premještene u: " + vexamor::testing::quoted(kept) + "\n");
        EXPECT_EQ(file_bytes(kept), c.bytes);

        // The save after the move writes a fresh settings.json and must leave the kept copy
        // unchanged.
        ASSERT_TRUE(save(page_state()));
        EXPECT_EQ(file_bytes(kept), c.bytes);
        auto reloaded = load();
        ASSERT_TRUE(reloaded && reloaded->has_value());
        EXPECT_EQ((*reloaded)->dump(), page_state().dump());
        std::filesystem::remove(kept);
    }
}

// A settings.json that is a link (to a dotfiles folder, say) stays a link: the save replaces the
// file it leads to, whole, and the next load reads it there.
TEST_F(SettingsStore, LinkedSettingsFileIsWrittenThroughToItsTarget) {
    struct Case {
        const char* what;
        std::filesystem::path link;    // what settings.json holds
        std::filesystem::path target;  // where the form must land
        bool target_exists;
    };
    const auto dotfiles = home.path() / "dotfiles";
    // The relative link resolves from the app folder: two levels up is home, so it reaches
    // home/dotfiles/vexamor.json. hop.json links to final.json beside it, and new.json does not
    // exist until the save creates it.
    const Case cases[] = {
        {"relative link", "../../dotfiles/vexamor.json", dotfiles / "vexamor.json", true},
        {"absolute link", dotfiles / "abs.json", dotfiles / "abs.json", true},
        {"link to a link", dotfiles / "hop.json", dotfiles / "final.json", true},
        {"link to a file not made yet", dotfiles / "new.json", dotfiles / "new.json", false},
    };
    std::filesystem::create_directories(dotfiles);
    std::filesystem::create_symlink("final.json", dotfiles / "hop.json");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::create_directories(folder());
        std::filesystem::remove(file());
        if (c.target_exists) write_bytes(c.target, "{\"old\": \"1\"}");
        std::filesystem::create_symlink(c.link, file());
        ASSERT_TRUE(save(page_state()));
        EXPECT_TRUE(std::filesystem::is_symlink(file()));
        // The link keeps its stored text, so relative links stay relative.
        EXPECT_EQ(std::filesystem::read_symlink(file()), c.link);
        // The target receives the same bytes as dump(2), the two-space format the store writes.
        EXPECT_EQ(file_bytes(c.target), page_state().dump(2));
        auto loaded = load();
        ASSERT_TRUE(loaded && loaded->has_value());
        EXPECT_EQ((*loaded)->dump(), page_state().dump());
        // Only the link remains in the app folder, with no temporary file beside it.
        EXPECT_EQ(entries_in(folder()), std::vector<std::string>{"settings.json"});
    }
}

// Two applications (or the application and a script) saving at once: every save succeeds, the
// file always holds one complete form, and no temporary file is left over.
TEST_F(SettingsStore, TwoProcessesSavingAtOnceNeverFailAndLeaveOneWholeForm) {
    // Loading before forking creates the folder, so both children start with it present.
    ASSERT_TRUE(load());  // creates the folder
    constexpr int saves_each = 300;
    // Each child saves 300 times with its own tag and a quiet stream, then exits with its failure
    // count capped at 255 because an exit status keeps only 8 bits.
    auto saver = [&](const char* who) {
        std::ostringstream quiet;
        int failures = 0;
        for (int i = 0; i < saves_each; ++i) {
            Json state = page_state();
            state["test-substance"] = std::string(who) + std::to_string(i);
            if (!save_settings(config(), state, quiet)) ++failures;
        }
        ::_exit(failures > 255 ? 255 : failures);
    };
    std::vector<pid_t> children;
    for (const char* who : {"A", "B"}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // saver never returns because it calls _exit, so the child's fixture, including
        // TemporaryHome, is never destroyed and cannot delete the shared scratch home.
        if (child == 0) saver(who);
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "failed saves in one process";
    }
    auto loaded = load();
    ASSERT_TRUE(loaded) << loaded.message();
    ASSERT_TRUE(loaded->has_value());
    const std::string last = (**loaded)["test-substance"].get<std::string>();
    // Each child's last save is numbered 299, and whichever finished last holds the file.
    EXPECT_TRUE(last == "A299" || last == "B299") << last;
    EXPECT_EQ(entries_in(folder()), std::vector<std::string>{"settings.json"});
}

// A save killed at any moment leaves the previous form or the new one, never an empty or partial
// file; what it leaves beside the file is gone after the next save.
TEST_F(SettingsStore, SaveKilledMidWriteLeavesAWholeForm) {
    // A form is stored before any child runs, so every load after a kill has something to find.
    ASSERT_TRUE(save(page_state()));
    // The fixed seed makes the kill delays repeat from run to run.
    std::mt19937 random(12345);
    for (int round = 0; round < 20; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::ostringstream quiet;
            Json big = page_state();
            // A 200,000-byte value makes each write long enough for a kill to land in the middle
            // of it.
            big["concentrations"] = std::string(200000, '1');
            for (;;) (void)save_settings(config(), big, quiet);
        }
        // The delay ranges from 500 to 20,499 microseconds.
        std::this_thread::sleep_for(std::chrono::microseconds(500 + random() % 20000));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        auto loaded = load();
        ASSERT_TRUE(loaded) << "round " << round << ": " << loaded.message();
        ASSERT_TRUE(loaded->has_value());
        // test-substance is the same in the old and the new form, so either outcome passes, while
        // an empty or partial file would fail the load.
        EXPECT_EQ((**loaded)["test-substance"], page_state()["test-substance"]);
    }
    // This save clears any temporary files the killed writers left behind.
    ASSERT_TRUE(save(page_state()));
    EXPECT_EQ(entries_in(folder()), std::vector<std::string>{"settings.json"});
}

}  // namespace
}  // namespace vexamor::settings
