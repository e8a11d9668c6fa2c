/*
 * Checks ProfileBuilder against ProfileSetString, which rewrites the whole text for each key. The
 * builder gets the starting text and the section name, takes the keys one by one and hands out the
 * result at the end. Both ways must give the same bytes, even where a value contains lines that
 * read as keys or sections. The first test fixes the plain layout, a table covers chosen hard
 * cases, and random texts cover the rest.
 */
#include "common/profile.h"
#include "maker/profile_builder.h"

#include <gtest/gtest.h>
#include <random>

using namespace zarn;

namespace {

using Keys = std::vector<std::pair<std::string, std::string>>;

// The reference result. Each write sees the text left by the one before, so a line brought in by
// an earlier value can be taken for a key later on. The text is a copy, so the caller can use the
// same start for both ways.
std::string KeyByKey(std::string text, const Keys& keys) {
    for (const auto& [key, value] : keys)
        ProfileSetString(text, "Info", key, value);
    return text;
}

std::string Built(const std::string& text, const Keys& keys) {
    ProfileBuilder builder(text, "Info");
    for (const auto& [key, value] : keys)
        builder.Set(key, value);
    return builder.Text();
}

} // namespace

TEST(ProfileBuilder, PlainKeysGoOneLineEachAfterTheSectionLine) {
    const Keys keys = {{"Title", "T"}, {"Description", ""}, {"NumOperations", "0"}};
    EXPECT_EQ(Built("", keys), "[Info]\r\nTitle=T\r\nDescription=\r\nNumOperations=0\r\n");
}

TEST(ProfileBuilder, ValuesWithLineBreaksEndAsTheKeyByKeyWritesLeaveThem) {
    // The rows hold no expected text, since KeyByKey supplies it. In the first one the title
    // brings in a line NumCreate=7, which the later write of NumCreate then meets as if it were a
    // key.
    const struct {
        const char* name;
        std::string start;
        Keys keys;
    } cases[] = {
        {"value lines that read as keys written later",
         "",
         {{"Title", "a\r\nNumCreate=7\r\n  filename1 = x"}, {"NumCreate", "1"}, {"FileName1", "f\r\ng"}}},
        {"a value line that reads as a section line ends the section",
         "",
         {{"Title", "t\r\n[Search1]\r\nNumCreate=3"}, {"Description", "d"}, {"NumCreate", "0"}}},
        {"lone CR and LF, and a CR before the line end",
         "",
         {{"Title", "a\rb\nc\r"}, {"Description", "\n"}, {"NumOperations", "\r"}, {"Title", "again"}}},
        {"a replaced key whose new value brings a section line",
         "",
         {{"Title", "x\r\nCopyPath=old"}, {"CopyPath", "new\r\n[Other]\r\nFileName1=q"}, {"FileName1", "r"}}},
        {"an existing section, empty lines before the next one",
         "; head\r\n[Other]\r\nk=v\r\n[INFO]\r\nTitle=old\r\n\r\n\r\n[Search1]\r\n**Begin**\r\n",
         {{"Title", "new"}, {"Description", "d\r\n"}, {"NumCreate", "2"}}},
        {"a section line without a line end", "[Info]", {{"Title", "t"}}},
        {"a last key line without a line end", "[Info]\r\nA=1", {{"B", "2"}, {"A", "3"}}},
        {"text without the section and without a final line end",
         "[Other]\r\nx=1",
         {{"Title", "t"}, {"x", "in Info"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Built(c.start, c.keys), KeyByKey(c.start, c.keys));
    }
}

TEST(ProfileBuilder, AgreesWithKeyByKeyWritesOnRandomTexts) {
    // Pieces that make lines read as sections, keys, blanks or line ends of every kind.
    const std::vector<std::string> pieces = {"\r\n",  "\r",        "\n", "[Info]",   "[info ]", "[x]",
                                             "[",     "]",         "=",  " ",        "\t",      "Title",
                                             "title", "FileName1", "v",  "NumCreate"};
    // FileName1 and filename1 differ only in case. Description and K occur in none of the pieces,
    // so they get into a text only by being set.
    const std::vector<std::string> keyNames = {"Title",     "Description", "NumCreate",
                                               "FileName1", "filename1",   "K"};
    // The fixed seed gives the same sequence on each run, so a failing round can be repeated.
    std::mt19937 random(20240518);
    // Pieces are joined without separators and can form new lines together: "[", "Title" and "]"
    // make a section line. The result may also be empty.
    auto text = [&](int maxPieces) {
        std::string s;
        int n = std::uniform_int_distribution<int>(0, maxPieces)(random);
        for (int i = 0; i < n; ++i)
            s += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
        return s;
    };
    for (int round = 0; round < 3000; ++round) {
        std::string start = text(12);
        Keys keys;
        int n = std::uniform_int_distribution<int>(1, 6)(random);
        for (int i = 0; i < n; ++i)
            keys.emplace_back(
                keyNames[std::uniform_int_distribution<std::size_t>(0, keyNames.size() - 1)(random)],
                text(6));
        ASSERT_EQ(Built(start, keys), KeyByKey(start, keys)) << "round " << round;
    }
}
