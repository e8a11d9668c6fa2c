#include "cli/json_reader.h"

#include <gtest/gtest.h>

using namespace zarn;

TEST(JsonReader, StringsKeepTheirBytesAndEscapesGiveUtf8) {
    const struct {
        std::string json, bytes;
    } cases[] = {
        {R"("plain")", "plain"},
        {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
        {R"("\u00e9\u20AC")", "\xC3\xA9\xE2\x82\xAC"},
        {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
        {R"("\u0000")", std::string(1, '\0')},
        {"\"raw \xE9 and \xC3\xA9\"", "raw \xE9 and \xC3\xA9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseJson(c.json).text, c.bytes) << c.json;
}

TEST(JsonReader, ObjectsArraysAndScalars) {
    JsonValue v = ParseJson("\xEF\xBB\xBF { \"a\" : [1, -2.5e3, true, false, null], \"b\": {} }");
    ASSERT_EQ(v.kind, JsonValue::Kind::Object);
    ASSERT_EQ(v.members.size(), 2u);
    const JsonValue& a = v.members[0].second;
    ASSERT_EQ(a.items.size(), 5u);
    // A number keeps its spelling: the text stays "-2.5e3" and is not turned into -2500.
    EXPECT_EQ(a.items[1].text, "-2.5e3");
    EXPECT_TRUE(a.items[2].boolean);
    EXPECT_EQ(a.items[4].kind, JsonValue::Kind::Null);
    EXPECT_EQ(v.members[1].second.kind, JsonValue::Kind::Object);
}

TEST(JsonReader, ErrorsGiveLineAndColumn) {
    // Positions count from 1. The unterminated string has 13 characters, so its error is at column
    // 14, one past the end. Of the 200 brackets, 101 are accepted and the 102nd is refused.
    const struct {
        std::string json;
        int line, column;
    } cases[] = {
        {"", 1, 1},
        {"{\"a\": 1,\n}", 2, 1},
        {"\"unterminated", 1, 14},
        {"\"line\nbreak\"", 1, 6},
        {"\"\\x\"", 1, 3},
        {"\"\\ud800\"", 1, 8},
        {"01", 1, 2},
        {"[1] 2", 1, 5},
        {"tru", 1, 1},
        {std::string(200, '['), 1, 102},
    };
    for (const auto& c : cases) {
        try {
            ParseJson(c.json);
            ADD_FAILURE() << "no error for " << c.json;
        } catch (const JsonError& e) {
            EXPECT_EQ(e.line, c.line) << c.json << ": " << e.what();
            EXPECT_EQ(e.column, c.column) << c.json << ": " << e.what();
        }
    }
}
