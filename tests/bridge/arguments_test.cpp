// Argument reading by kind, as every command (the report's 32 keys included) uses it.

#include <gtest/gtest.h>

#include <functional>

#include "vexamor/bridge/arguments.hpp"

namespace vexamor::bridge {
namespace {

using Json = nlohmann::ordered_json;

// Optional readers give nullopt both for an explicit null and for a missing key, and neither case
// counts as a failure.
TEST(ArgumentReader, OptionalKindsReadAbsentAndNullAsNoValue) {
    const Json args = Json::parse(R"({"loec":null,"noec":2,"matc":0.5,"chartPng":null,"title":"Cd"})");
    ArgumentReader read{"generate_pdf", args};
    EXPECT_EQ(read.optional_number("loec"), std::nullopt);
    EXPECT_EQ(read.optional_number("noec"), 2.0);
    EXPECT_EQ(read.optional_number("matc"), 0.5);
    EXPECT_EQ(read.optional_number("slope"), std::nullopt);  // absent
    EXPECT_EQ(read.optional_text("chartPng"), std::nullopt);
    EXPECT_EQ(read.optional_text("missing"), std::nullopt);
    EXPECT_EQ(read.optional_text("title"), "Cd");
    // Reading absent optional keys leaves the reader ok.
    EXPECT_TRUE(read.ok());
}

// Signed, unsigned and floating JSON numbers all come back as doubles. 18446744073709551615 is
// 2^64−1, which a double only approximates, so it is compared against the same literal rounded the
// same way.
TEST(ArgumentReader, NumbersAcceptEveryJsonNumberAsADouble) {
    const Json args = Json::parse(R"({"a":-3,"b":18446744073709551615,"c":1.5e-3,"list":[1,-2.5,3e2]})");
    ArgumentReader read{"generate_pdf", args};
    EXPECT_EQ(read.number("a"), -3.0);
    EXPECT_EQ(read.number("b"), 18446744073709551615.0);
    EXPECT_EQ(read.number("c"), 1.5e-3);
    EXPECT_EQ(read.number_list("list"), (std::vector<double>{1.0, -2.5, 300.0}));
    EXPECT_TRUE(read.ok());
}

// Counts accept the whole unsigned 64-bit range, from 0 up to 2^64−1.
TEST(ArgumentReader, CountListsAcceptOnlyNonNegativeIntegers) {
    const Json ok = Json::parse(R"({"totalOrganisms":[0,10,18446744073709551615]})");
    ArgumentReader read_ok{"generate_pdf", ok};
    EXPECT_EQ(read_ok.count_list("totalOrganisms"),
              (std::vector<std::uint64_t>{0, 10, 18446744073709551615u}));
    EXPECT_TRUE(read_ok.ok());

    // Each refusal names the index of the failing element. Whole-valued floats such as 10.0 and
    // 1e1 are still refused because JSON reads them as floating numbers, and 1e1 is echoed back as
    // 10.0. A value that is not an array gets its own message, with no index.
    const std::pair<const char*, const char*> refused[] = {
        {"[10.5]", "element 0: očekuje se nenegativan cijeli broj, primljeno: 10.5"},
        {"[10,-1]", "element 1: očekuje se nenegativan cijeli broj, primljeno: -1"},
        {"[10.0]", "element 0: očekuje se nenegativan cijeli broj, primljeno: 10.0"},
        {"[1e1]", "element 0: očekuje se nenegativan cijeli broj, primljeno: 10.0"},
        {"[true]", "element 0: očekuje se nenegativan cijeli broj, primljeno: true"},
        {"5", "očekuje se niz cijelih brojeva, primljeno: 5"},
    };
    for (const auto& [list, reason] : refused) {
        SCOPED_TRACE(list);
        // Each case builds its arguments by splicing the list text into an object.
        const Json args = Json::parse(std::string(R"({"totalOrganisms":)") + list + "}");
        ArgumentReader read{"generate_pdf", args};
        (void)read.count_list("totalOrganisms");
        ASSERT_FALSE(read.ok());
        // The message is the command, then the key, then the reason.
        EXPECT_EQ(read.failure().message,
                  std::string("generate_pdf: argument 'totalOrganisms': ") + reason);
    }
}

// Required kinds refuse null, while optional kinds allow null but still refuse other types. A
// string that was received is named by the word "tekst" instead of being echoed, whereas numbers
// are printed.
TEST(ArgumentReader, RequiredKindsRefuseNullAndOtherTypes) {
    const Json args = Json::parse(R"({"lc50":null,"testSubstance":7,"needsHeader":1,"loec":"2"})");
    const std::pair<std::function<void(ArgumentReader&)>, const char*> cases[] = {
        {[](ArgumentReader& r) { (void)r.number("lc50"); },
         "generate_pdf: argument 'lc50': očekuje se broj, primljeno: null"},
        {[](ArgumentReader& r) { (void)r.text("testSubstance"); },
         "generate_pdf: argument 'testSubstance': očekuje se tekst, primljeno: 7"},
        {[](ArgumentReader& r) { (void)r.yes_no("needsHeader"); },
         "generate_pdf: argument 'needsHeader': očekuje se true ili false, primljeno: 1"},
        {[](ArgumentReader& r) { (void)r.optional_number("loec"); },
         "generate_pdf: argument 'loec': očekuje se broj ili null, primljeno: tekst"},
        {[](ArgumentReader& r) { (void)r.optional_text("testSubstance"); },
         "generate_pdf: argument 'testSubstance': očekuje se tekst ili null, primljeno: 7"},
        {[](ArgumentReader& r) { (void)r.any_json("state"); },
         "generate_pdf: argument 'state': nedostaje ključ"},
    };
    for (const auto& [read_one, message] : cases) {
        SCOPED_TRACE(message);
        // A fresh reader for each case, so one case's failure cannot decide the next.
        ArgumentReader read{"generate_pdf", args};
        read_one(read);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.failure().message, message);
    }
}

// After the first failure a reader stops looking: later reads return defaults (an empty string,
// 0.0) even for readable keys, and failure() keeps the first message.
TEST(ArgumentReader, TheFirstUnreadableKeyDecidesAndLaterReadsLookAtNothing) {
    const Json args = Json::parse(R"({"testSubstance":"Cd","lc50":"x","ec10":1})");
    ArgumentReader read{"generate_pdf", args};
    EXPECT_EQ(read.text("testSubstance"), "Cd");
    EXPECT_EQ(read.text("organism"), "");       // missing: the call's message
    EXPECT_EQ(read.number("ec10"), 0.0);        // readable, but reading has stopped
    (void)read.number("lc50");                  // unreadable too, but not the first
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.failure().message, "generate_pdf: argument 'organism': nedostaje ključ");
}

// The value comes back whole, with its member order kept (z before a, y before b) and non-ASCII
// text unchanged.
TEST(ArgumentReader, AnyJsonKeepsTheValueWithItsMemberOrder) {
    const Json args = Json::parse(R"({"state":{"z":1,"a":[true,null,{"y":"ž","b":2}]}})");
    ArgumentReader read{"save_settings", args};
    EXPECT_EQ(read.any_json("state").dump(), R"({"z":1,"a":[true,null,{"y":"ž","b":2}]})");
}

}  // namespace
}  // namespace vexamor::bridge
