// The JSON reader every authored file goes through: limits, refusals and their messages.

#include "platform/core/Json.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/core/LoadError.h"

namespace aloft {
namespace {

// Wraps the value 1 in depth copies of open and close: Nested(2, "[", "]") gives "[[1]]". An
// opener may hold several brackets, so "{\"children\": [" adds two JSON levels per step.
std::string Nested(size_t depth, const std::string& open, const std::string& close) {
    std::string s;
    for (size_t i = 0; i < depth; ++i) s += open;
    s += "1";
    for (size_t i = 0; i < depth; ++i) s += close;
    return s;
}

// One refused input and what its error must say. The text is a function, so the megabyte-sized
// inputs are built when their case runs and not while the cases are being registered.
struct BadText {
    const char* name;
    std::function<std::string()> text;
    std::string path;                // expected JSON path of the error; "?" for any
    std::vector<const char*> words;  // expected in the message
};

class BadJsonTest : public ::testing::TestWithParam<BadText> {};

// The size bound matters for inputs such as the 2,000,000-byte string, whose error may quote just
// a short piece. The newline check keeps a message on one log line even when the input spans
// several.
TEST_P(BadJsonTest, IsOneShortLoadErrorNamingFileAndPath) {
    const BadText& b = GetParam();
    const std::string text = b.text();
    try {
        ParseJsonText(text, "bad.json");
        FAIL() << "parsed";
    } catch (const LoadError& e) {
        const std::string what = e.what();
        EXPECT_EQ(e.file(), "bad.json");
        if (b.path != "?") {
            EXPECT_EQ(e.jsonPath(), b.path) << what;
        }
        for (const char* w : b.words) EXPECT_NE(what.find(w), std::string::npos) << what;
        EXPECT_LT(what.size(), 400u) << "the message quotes too much";
        EXPECT_EQ(what.find('\n'), std::string::npos);
    }
}

// An empty path stands for the document root, while "?" skips the path check. NulByte passes its
// length of 28 (15 + newline + NUL + 11) because a string built from the bare literal would end at
// the NUL. The last lambda turns the name field into the test name, so names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadJsonTest,
    ::testing::Values(
        // Each of these overflowed the stack, hung or passed silently before.
        BadText{
            "DeepArrays", [] { return Nested(100000, "[", "]"); }, "?", {"nesting deeper than 64"}},
        BadText{"DeepChildren",
                [] { return "{\"objects\": [" + Nested(10000, "{\"children\": [", "]}") + "]}"; },
                "?",
                {"nesting deeper than 64"}},
        BadText{"BeyondDouble",
                [] { return std::string(R"({"objects": [{"position": [1e999, 0, 0]}]})"); },
                "/objects/0/position/0",
                {"1e999", "beyond the range of a double"}},
        BadText{"NegativeBeyondDouble",
                [] { return std::string(R"({"a": -2e308})"); },
                "/a",
                {"beyond the range of a double"}},
        BadText{"NulByte",
                [] { return std::string("{\"objects\": []}\n\0{\"more\": 1}", 28); },
                "",
                {"NUL byte at line 2, column 1"}},
        BadText{"DuplicateKey",
                [] { return std::string(R"({"a": 1, "b": 2, "a": 3})"); },
                "/a",
                {"duplicate key 'a'"}},
        BadText{"LongString",
                [] { return "{\"name\": \"" + std::string(2'000'000, 'x') + "\"}"; },
                "/name",
                {"longer than the 64 KiB", "xxxxxxxx..."}},
        BadText{"LongKey",
                [] { return "{\"" + std::string(100'000, 'k') + "\": 1}"; },
                "",
                {"key of 100000 bytes"}},
        BadText{"Syntax",
                [] { return std::string("{\"a\": [1, 2,, 3]}"); },
                "",
                {"JSON syntax error at line 1"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonTest, DeepChildrenPathIsCutShort) {
    // The path of a 10 000-deep error would itself be megabytes.
    try {
        ParseJsonText("{\"objects\": [" + Nested(10000, "{\"children\": [", "]}") + "]}", "f");
        FAIL();
    } catch (const LoadError& e) {
        // Searching backwards from position 0 can match at the start alone, which makes this a
        // prefix test: the cut has to keep the outermost steps, where a reader starts looking.
        EXPECT_EQ(e.jsonPath().rfind("/objects/0/children/0/children/0", 0), 0u) << e.jsonPath();
        EXPECT_LE(e.jsonPath().size(), 130u);
    }
}

TEST(JsonTest, KeepsOrderAndLoadsManyKeysAndTheDeepestAllowed) {
    // Keys come back in file order (z, a, m) and not sorted, and a block comment inside the JSON
    // is accepted.
    Json j = ParseJsonText(R"({"z": 1, "a": [true, null, "s"], /* c */ "m": {"x": 2.5}})", "f");
    std::vector<std::string> keys;
    for (const auto& [k, v] : j.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"z", "a", "m"}));
    EXPECT_EQ(j["m"]["x"].get<double>(), 2.5);
    EXPECT_EQ(j["a"][2], "s");

    std::string many = "{";
    // The comma goes in front of all keys but the first, giving {"k0": 1,"k1": 1 and so on. The
    // size check below then shows that no key was lost or taken for a duplicate.
    for (int i = 0; i < 100000; ++i) many += (i ? ",\"k" : "\"k") + std::to_string(i) + "\": 1";
    many += "}";
    EXPECT_EQ(ParseJsonText(many, "f").size(), 100000u);
    // The limit is inclusive: kMaxJsonDepth levels load, one more throws.
    EXPECT_NO_THROW(ParseJsonText(Nested(kMaxJsonDepth, "[", "]"), "f"));
    EXPECT_THROW(ParseJsonText(Nested(kMaxJsonDepth + 1, "[", "]"), "f"), LoadError);
}

TEST(JsonTest, ExcerptCutsLongValuesWithoutPrintingThemWhole) {
    EXPECT_EQ(JsonExcerpt(Json(1.5)), "1.5");
    EXPECT_EQ(JsonExcerpt(Json::parse("[1, 2]")), "[1, 2]");
    Json big = Json::array();
    for (int i = 0; i < 1'000'000; ++i) big.push_back(i);
    std::string e = JsonExcerpt(big);
    // 63 leaves room for 60 characters of the value and the three dots.
    EXPECT_LE(e.size(), 63u);
    EXPECT_EQ(e.substr(e.size() - 3), "...");
    // The limit counts the printed JSON, opening quote included, but not the dots: 10 characters
    // are the quote and nine letters.
    EXPECT_EQ(JsonExcerpt(Json(std::string(100, 'a')), 10), "\"aaaaaaaaa...");
}

}  // namespace
}  // namespace aloft
