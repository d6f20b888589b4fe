// The settings store against real files under a scratch HOME.

#include <gtest/gtest.h>

#include <sstream>

#include "temporary_home.hpp"
#include "vexamor/settings/settings.hpp"

namespace vexamor::settings {
namespace {

using Json = nlohmann::ordered_json;
using vexamor::testing::file_bytes;
using vexamor::testing::permission_bits;
using vexamor::testing::TemporaryHome;
using vexamor::testing::write_bytes;

class SettingsStore : public ::testing::Test {
protected:
    std::filesystem::path config() const { return home.path() / ".config"; }
    std::filesystem::path folder() const { return config() / "com.vexamor.app"; }
    std::filesystem::path file() const { return folder() / "settings.json"; }
    std::string quoted_file() const { return "\"" + file().string() + "\""; }

    Result<std::optional<Json>> load() { return load_settings(config(), console); }
    Result<void> save(const Json& state) { return save_settings(config(), state, console); }

    TemporaryHome home;
    std::ostringstream console;
};

Json page_state() {
    Json state = Json::object();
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
        EXPECT_EQ(loaded.message().rfind(message_prefix, 0), 0u) << loaded.message();
        EXPECT_EQ(file_bytes(file()), bytes);  // a bad file is left for the next save to replace
    }
}

TEST_F(SettingsStore, ParseErrorsGiveLineAndColumn) {
    write_bytes(file(), "{\n  \"a\": ,\n}");
    auto loaded = load();
    ASSERT_FALSE(loaded);
    EXPECT_NE(loaded.message().find("line 2, column"), std::string::npos) << loaded.message();
}

TEST_F(SettingsStore, FolderInTheFilesPlaceFailsToReadAndToWrite) {
    std::filesystem::create_directories(file());
    auto loaded = load();
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.message(), "Ne mogu pročitati postavke: Is a directory");
    auto saved = save(page_state());
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.message().rfind("Ne mogu zapisati postavke: ", 0), 0u) << saved.message();
    EXPECT_TRUE(std::filesystem::is_directory(file()));
}

TEST_F(SettingsStore, FailedSaveLeavesThePreviousFileWhole) {
    ASSERT_TRUE(save(Json{{"test-substance", "staro"}}));
    const std::string before = file_bytes(file());
    // Something that is not a file squats on the temporary name: the new content cannot be
    // written, and the remembered form must survive.
    std::filesystem::create_directories(folder() / "settings.json.tmp" / "inside");
    console.str("");

    auto saved = save(page_state());
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.message().rfind("Ne mogu zapisati postavke: ", 0), 0u) << saved.message();
    EXPECT_EQ(file_bytes(file()), before);
    EXPECT_EQ(console.str(), "");
}

TEST_F(SettingsStore, StaleTemporaryFileIsReplacedAndNothingIsLeftBeside) {
    write_bytes(folder() / "settings.json.tmp", "half-written garbage");
    ASSERT_TRUE(save(Json{{"a", "b"}}));
    EXPECT_EQ(file_bytes(file()), "{\n  \"a\": \"b\"\n}");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(SettingsStore, NewFileGetsMode0666LessTheUmask) {
    ::umask(027);
    ASSERT_TRUE(save(Json::object()));
    EXPECT_EQ(permission_bits(file()), 0640u);
    EXPECT_EQ(permission_bits(folder()), 0750u);
}

TEST_F(SettingsStore, FolderProblemsAreReportedBeforeAnythingIsWritten) {
    auto no_folder = save_settings(fail("no config"), Json::object(), console);
    ASSERT_FALSE(no_folder);
    EXPECT_EQ(no_folder.message(), "Ne mogu dobiti app_config_dir putanju.");

    write_bytes(config(), "a file where the configuration folder should be");
    auto blocked = load();
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.message().rfind("Ne mogu kreirati mapu za postavke: ", 0), 0u)
        << blocked.message();
    EXPECT_EQ(console.str(), "");
}

}  // namespace
}  // namespace vexamor::settings
