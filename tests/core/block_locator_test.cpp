/*
 * Looks up numbered blocks in mod-patch texts and compares the text cut out of them with what is
 * expected. A BlockIndex built over the text gives the positions of headers and markers, counted
 * from 1, with 0 for absent. They are found in a chain: the header, the begin marker from there
 * on, the end marker from there on. BlockText then cuts out the text between the two markers, or
 * returns false. Locate runs this chain for the table of cases, while the later tests call the
 * steps one by one and check a large text against a plain search.
 */
#include "core/block_locator.h"
#include "patch_text.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <map>
#include <optional>

using namespace zarn;
using namespace zarn::test;

namespace {

using namespace std::string_literals;

// The rule as the installer applies it to a search or create block: the header, the first begin
// marker at or after it, the first end marker at or after that; nothing when the block is not whole.
std::optional<std::string> Locate(const std::string& text, BlockKind kind, long number) {
    BlockIndex index(text);
    long h = static_cast<long>(index.Header(kind, number));
    // A 0 from one step is passed on as 0 and not used as a start, since a search from there could
    // find a marker that belongs to no header. With the end at 0, BlockText returns false and the
    // result is nullopt.
    long b = h > 0 ? static_cast<long>(index.BeginAt(h)) : 0;
    long e = b > 0 ? static_cast<long>(index.EndAt(b)) : 0;
    std::string out;
    if (!BlockText(text, b, e, out))
        return std::nullopt;
    return out;
}

struct BlockCase {
    const char* name;
    std::string text;
    BlockKind kind;
    long number;
    std::optional<std::string> expected; // nullopt: not whole
};

std::ostream& operator<<(std::ostream& os, const BlockCase& c) {
    return os << c.name;
}

const std::string kInfo = "[Info]\r\nTitle=T\r\nNumOperations=1\r\n\r\n";

// The text starts 11 characters after the begin marker's position, which is the marker's 9 and two
// more, and stops two before the end marker, so its length is E - B - 13. In
// "[Search1]**begin**XYabcZW**end**" B is 10 and E is 26: 3 characters from position 21, "abc".
// The two dropped on each side are normally a line break, but nobody checks. With bare line feeds
// "abcdef" becomes "bcde". A distance of 13 gives an empty text, and 12 or 11 a block that is not
// whole. Only markers and headers ignore case; the text keeps its own.
const BlockCase kCases[] = {
    {"MakerLayout", kInfo + Block("[Search1]", "float nightLength = 8.0;"), BlockKind::Search, 1,
     "float nightLength = 8.0;"},
    {"TextKeepsItsOwnLineBreaks", Block("[Create1]", "starCount = 400\r\nmoonPhase = 1"), BlockKind::Create,
     1, "starCount = 400\r\nmoonPhase = 1"},
    {"UpperCaseHeaderAndMarkers", "[SEARCH1]\r\n**BEGIN**\r\nKeep Case\r\n**END**\r\n", BlockKind::Search, 1,
     "Keep Case"},
    {"MixedCaseHeaderAndMarkers", "[rEpLaCe1]\r\n**bEgIn**\r\nMiXeD\r\n**EnD**\r\n", BlockKind::Replace, 1,
     "MiXeD"},
    {"EmptyTextWhenEndIs13AfterBegin", "[Search1]\r\n**Begin**\r\n\r\n**End**\r\n", BlockKind::Search, 1, ""},
    {"NotWholeWhenEndIs11AfterBegin", "[Search1]\r\n**Begin**\r\n**End**\r\n", BlockKind::Search, 1,
     std::nullopt},
    {"NotWholeWhenEndIs12AfterBegin", "[Search1]\r\n**Begin**\r\nx**End**\r\n", BlockKind::Search, 1,
     std::nullopt},
    {"TextCutTwoCharactersBeforeEndInsideIt", Block("[Search1]", "one\r\ntwo **end** three\r\nfour"),
     BlockKind::Search, 1, "one\r\ntw"},
    {"EndMarkerInsideTextInAnyCase", Block("[Search1]", "abc**eNd**cd"), BlockKind::Search, 1, "a"},
    {"EndMarkerTwoCharactersIntoTextGivesEmpty", Block("[Search1]", "ab**END**cd"), BlockKind::Search, 1, ""},
    {"Search1FoundAfterSearch10", Block("[Search10]", "ten") + Block("[Search1]", "one"), BlockKind::Search,
     1, "one"},
    {"Search10FoundBeforeSearch1", Block("[Search10]", "ten") + Block("[Search1]", "one"), BlockKind::Search,
     10, "ten"},
    {"BlocksInAnyOrder", Block("[Create1]", "c") + Block("[Replace1]", "r") + Block("[Search1]", "s"),
     BlockKind::Search, 1, "s"},
    {"BareLineFeedsLoseFirstAndLastCharacter", "[Search1]\n**Begin**\nabcdef\n**End**\n", BlockKind::Search,
     1, "bcde"},
    {"TwoCharactersAfterBeginAndBeforeEndDroppedWhateverTheyAre", "[Search1]**begin**XYabcZW**end**",
     BlockKind::Search, 1, "abc"},
    {"RestOfHeaderLineIgnored", "[Search1] the weather\r\nnotes\r\n**Begin**\r\nx\r\n**End**\r\n",
     BlockKind::Search, 1, "x"},
    {"HeaderCountsAtFirstOccurrenceEvenInInfoValue",
     "[Info]\r\nTitle=see [search2]\r\n\r\n" + Block("[Search1]", "one") + Block("[Search2]", "two"),
     BlockKind::Search, 2, "one"},
    {"HeaderFirstOccurrenceInsideEarlierBlockText",
     Block("[Create1]", "[search1]") + Block("[Search2]", "two") + Block("[Search1]", "one"),
     BlockKind::Search, 1, "two"},
    {"BeginMarkerOfLaterBlockUsedWhenHeaderHasNone", "[Search1]\r\n" + Block("[Search2]", "two"),
     BlockKind::Search, 1, "two"},
    {"BeginMarkerBeforeHeaderNotUsed", "**Begin**\r\nx\r\n**End**\r\n[Search1]\r\n", BlockKind::Search, 1,
     std::nullopt},
    {"MissingHeader", Block("[Search2]", "two"), BlockKind::Search, 1, std::nullopt},
    {"HeaderWithoutClosingBracket", "[Search1\r\n**Begin**\r\nx\r\n**End**\r\n", BlockKind::Search, 1,
     std::nullopt},
    {"HeaderWithLeadingZeroIsAnotherHeader", Block("[Search01]", "x"), BlockKind::Search, 1, std::nullopt},
    {"HeaderWithBlankIsAnotherHeader", Block("[Search 1]", "x"), BlockKind::Search, 1, std::nullopt},
    {"MissingBeginMarker", "[Search1]\r\n**Begn**\r\nx\r\n**End**\r\n", BlockKind::Search, 1, std::nullopt},
    {"MissingEndMarker", "[Search1]\r\n**Begin**\r\nx\r\n**Ende*\r\n", BlockKind::Search, 1, std::nullopt},
    {"BeginMarkerAfterExtraStar", "[Search1]\r\n***begin**\r\nx\r\n**end**", BlockKind::Search, 1, "x"},
    {"NulBytesAreText", "[Search1]\r\n**Begin**\r\na\0b\r\n**End**\r\n"s, BlockKind::Search, 1, "a\0b"s},
    {"HighestNumber", Block("[Create32767]", "last"), BlockKind::Create, 32767, "last"},
    {"EmptyText", "", BlockKind::Search, 1, std::nullopt},
};

class BlockRule : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BlockRule, LocatesBlockText) {
    const BlockCase& c = GetParam();
    EXPECT_EQ(Locate(c.text, c.kind, c.number), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockRule, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The header begins at 3, after "xx". It has 9 characters, so the begin marker is at 12, and the
// end marker at 25 after 9 more and two line breaks. A search includes its starting position: from
// 12 the marker at 12 is found, from 13 nothing is. Numbers out of range, such as 0 and 40000,
// give 0 like a missing header.
TEST(BlockIndex, PositionsCountFromOneAndZeroMeansAbsent) {
    const std::string text = "xx[search1]**begin**\r\n\r\n**end**";
    BlockIndex index(text);
    EXPECT_EQ(index.Header(BlockKind::Search, 1), 3u);
    EXPECT_EQ(index.BeginAt(1), 12u);
    EXPECT_EQ(index.BeginAt(12), 12u);
    EXPECT_EQ(index.BeginAt(13), 0u);
    EXPECT_EQ(index.EndAt(12), 25u);
    EXPECT_EQ(index.Header(BlockKind::Search, 2), 0u);
    EXPECT_EQ(index.Header(BlockKind::Replace, 1), 0u);
    EXPECT_EQ(index.Header(BlockKind::Search, 0), 0u);
    EXPECT_EQ(index.Header(BlockKind::Search, 40000), 0u);
}

TEST(BlockIndex, HeaderKindsAreKeptApart) {
    const std::string text = Block("[Replace1]", "r") + Block("[Create1]", "c") + Block("[Search1]", "s");
    BlockIndex index(text);
    EXPECT_EQ(index.Header(BlockKind::Replace, 1), 1u);
    // Positions count from 1 and substr from 0, hence the - 1.
    EXPECT_EQ(text.substr(index.Header(BlockKind::Create, 1) - 1, 9), "[Create1]");
    EXPECT_EQ(text.substr(index.Header(BlockKind::Search, 1) - 1, 9), "[Search1]");
}

// The replace block starts from the search block's B and E: with a header but no begin marker
// after it, B is 0 and the text is the E - 13 characters from position 11.
TEST(BlockText, BeginZeroTakesTextFromPositionEleven) {
    const std::string text = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string out;
    // Position 11 is the "A", and 20 - 13 = 7 characters follow from there. An end at 12 would
    // make the length -1, so that call fails, as does an end at 0.
    ASSERT_TRUE(BlockText(text, 0, 20, out));
    EXPECT_EQ(out, "ABCDEFG");
    EXPECT_FALSE(BlockText(text, 0, 12, out));
    EXPECT_FALSE(BlockText(text, 0, 0, out));
}

TEST(BlockText, PositionsPastTheEndGiveWhatThereIs) {
    std::string out = "old";
    // The text would start at 1 + 11 = 12, past the five characters of "short". That still counts
    // as a success, and the old content of out is replaced by an empty string.
    ASSERT_TRUE(BlockText("short", 1, 40, out));
    EXPECT_EQ(out, "");
    // The length asked for is 40 - 1 - 13 = 26, but only five characters are left from position 12
    // on.
    ASSERT_TRUE(BlockText("0123456789abcdef", 1, 40, out));
    EXPECT_EQ(out, "bcdef");
}

TEST(BlockIndex, ManyHeadersAreFoundInOnePass) {
    std::string text;
    for (int n = 1; n <= 32767; ++n)
        text +=
            "[Search" + std::to_string(n) + "]\r\n**Begin**\r\n" + std::to_string(n) + "\r\n**End**\r\n\r\n";
    BlockIndex index(text);
    // The numbers picked lie where the digit count changes and at both ends of the range. 1, 10,
    // 11 and 100 also begin alike, so a header matched by its first digits alone would give the
    // wrong text.
    for (long n : {1L, 2L, 9L, 10L, 11L, 100L, 32766L, 32767L}) {
        long b = static_cast<long>(index.BeginAt(index.Header(BlockKind::Search, n)));
        std::string out;
        ASSERT_TRUE(BlockText(text, b, static_cast<long>(index.EndAt(b)), out));
        EXPECT_EQ(out, std::to_string(n));
    }
}

} // namespace

// A mod-patch of several megabytes is indexed in stretches side by side; every header and marker,
// wherever a stretch ends, must be found as a search of the whole lower-cased text finds it.
TEST(BlockIndex, LargeTextFindsWhatAPlainSearchFinds) {
    std::string text = "[Info]\r\nNumOperations=9000\r\n\r\n";
    for (int n = 1; n <= 9000; ++n) {
        // Body lengths run from 0 to 699 and change with every block, so headers and markers fall
        // at irregular places. For n = 20 the length is 740 % 700 = 40 and the letter is "u".
        const std::string body(static_cast<std::size_t>(37 * n % 700), static_cast<char>('a' + n % 26));
        text += (n % 3 ? "[Search" : "[SEARCH") + std::to_string(n) + "]\r\n**Begin**\r\n" + body +
                "\r\n**End**\r\n\r\n";
        // Every fifth number gets a second header further on, which must lose against the first.
        // Both the case of the headers and that of the markers vary.
        if (n % 5 == 0)
            text += "[search" + std::to_string(n) + "]\r\n**BEGIN**\r\nlater copy\r\n**end**\r\n\r\n";
    }
    // Keeps the text above 3 MiB, so that a change to the loop cannot quietly make it too small
    // for this test.
    ASSERT_GT(text.size(), 3u << 20);
    std::string lower = text;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The plain way, in one pass over the lower-cased copy: every occurrence of each marker, and the
    // first one of every header.
    auto all = [&](const std::string& what) {
        std::vector<std::size_t> at;
        // Positions are stored as p + 1 to count from 1 like those of the index.
        for (std::size_t p = lower.find(what); p != std::string::npos; p = lower.find(what, p + 1))
            at.push_back(p + 1);
        return at;
    };
    const std::vector<std::size_t> begins = all("**begin**"), ends = all("**end**");
    std::map<int, std::size_t> headers;
    for (std::size_t p : all("[search")) {
        const std::size_t close = lower.find(']', p);
        // As p counts from 1, it is also the index of the character after the bracket. The seven
        // characters of "[search" thus end before index p + 6, where the digits start. try_emplace
        // keeps the entry that is there, so a later copy of a header does not displace the first.
        headers.try_emplace(std::stoi(lower.substr(p + 6, close - p - 6)), p);
    }
    auto next = [](const std::vector<std::size_t>& at, std::size_t from) {
        // lower_bound gives the first position at or after from, the same inclusive rule as
        // BeginAt and EndAt, and 0 stands for none.
        auto it = std::lower_bound(at.begin(), at.end(), from);
        return it == at.end() ? std::size_t{0} : *it;
    };
    const BlockIndex index(text);
    for (int n = 1; n <= 9000; ++n) {
        const std::size_t h = headers.at(n);
        ASSERT_EQ(index.Header(BlockKind::Search, n), h) << n;
        ASSERT_EQ(index.BeginAt(h), next(begins, h)) << n;
        ASSERT_EQ(index.EndAt(index.BeginAt(h)), next(ends, index.BeginAt(h))) << n;
    }
}
