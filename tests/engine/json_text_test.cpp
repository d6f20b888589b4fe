// The direct writer against the tree's own dump: the same bytes for every kind of value.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "vexamor/engine/json_text.hpp"

namespace {

using nlohmann::ordered_json;
using vexamor::engine::JsonText;

// The dump is compact (indent −1). Non-ASCII text is left unescaped, and invalid UTF-8 is replaced
// rather than thrown on. The direct writer must therefore make the same replacement for the \xff
// byte used below.
std::string dumped(const ordered_json& tree) {
    return tree.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

// Serialises a single number into a fresh string, so the output can be compared byte for byte with
// the tree's dump.
std::string written(double number) {
    std::string text;
    JsonText{text}.value(number);
    return text;
}

TEST(JsonText, DoublesAreWrittenAsTheTreeWritesThem) {
    const std::vector<double> fixed{0.0, -0.0, 1.0, -2.0, 0.1, 1e-5, 1.5e-7, 123456789.0,
                                    1e15, 1e16, 1e17, 1.7976931348623157e308, 5e-324,
                                    4.84549, 2.143547, 1.0 / 3.0, 1e21, 12345678901234567.0};
    for (const double v : fixed) EXPECT_EQ(written(v), dumped(ordered_json(v))) << v;

    // A fixed seed makes any mismatch reproducible.
    std::mt19937_64 generator(20261212);
    std::uniform_int_distribution<std::uint64_t> bits;
    std::uniform_real_distribution<double> ordinary(-1e6, 1e6);
    // Odd iterations use raw bit patterns, which reach NaN, infinities, subnormals and extreme
    // exponents. Even iterations overwrite the pattern with an ordinary value in ±1e6.
    for (int i = 0; i < 200000; ++i) {
        double v = 0.0;
        const std::uint64_t pattern = bits(generator);
        static_assert(sizeof v == sizeof pattern);
        // memcpy reinterprets the 64 bits as a double without breaking aliasing rules.
        std::memcpy(&v, &pattern, sizeof v);
        if (i % 2 == 0) v = ordinary(generator);
        // ASSERT stops at the first mismatch, so a systematic difference does not flood the output
        // with 200000 failures.
        ASSERT_EQ(written(v), dumped(ordered_json(v))) << pattern;
    }
}

// The tree dumps NaN and both infinities as null, so the writer must do the same.
TEST(JsonText, NonFiniteDoublesAndAbsentOptionalsAreNull) {
    EXPECT_EQ(written(std::numeric_limits<double>::quiet_NaN()), "null");
    EXPECT_EQ(written(std::numeric_limits<double>::infinity()), "null");
    EXPECT_EQ(written(-std::numeric_limits<double>::infinity()), "null");
    std::string text;
    JsonText{text}.value(std::optional<double>{});
    EXPECT_EQ(text, "null");
}

// Before each array element the writer needs element(), and before each nested value it needs
// key(). member() writes a key and a value in one call. The tree below uses ordered_json, so its
// key order is insertion order and can match the writer's.
TEST(JsonText, NestedContainersMatchTheTree) {
    std::string text;
    JsonText out{text};
    out.object([&] {
        out.member("n", std::uint64_t{18446744073709551615u});
        out.member("ok", true);
        // The string covers a quote, a newline, a control byte, multibyte UTF-8 and an invalid
        // byte, which exercises every escaping and replacement path.
        out.member("name", "Fisher \"exact\"\n\x01 č \xff end");
        out.key("empty");
        out.array([] {});
        out.key("rows");
        out.array([&] {
            for (int i = 0; i < 2; ++i) {
                out.element();
                out.object([&] {
                    // Over i = 0 and 1 this gives 0.0 and 0.5, the two x values in the tree's
                    // rows.
                    out.member("x", 0.5 * i);
                    out.key("nothing");
                    out.null();
                });
            }
            out.element();
            out.array([&] {
                out.element();
                out.value(2.0);
                out.element();
                // The NaN element must appear as null, matching the nullptr in the tree's inner
                // array.
                out.value(std::numeric_limits<double>::quiet_NaN());
            });
        });
        out.key("inner");
        out.object([] {});
    });

    ordered_json tree;
    tree["n"] = std::uint64_t{18446744073709551615u};
    tree["ok"] = true;
    tree["name"] = "Fisher \"exact\"\n\x01 č \xff end";
    tree["empty"] = ordered_json::array();
    tree["rows"] = ordered_json::array({ordered_json{{"x", 0.0}, {"nothing", nullptr}},
                                        ordered_json{{"x", 0.5}, {"nothing", nullptr}},
                                        ordered_json::array({2.0, nullptr})});
    tree["inner"] = ordered_json::object();
    EXPECT_EQ(text, dumped(tree));
}

}  // namespace
