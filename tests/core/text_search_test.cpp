/*
 * Tests the search for many needles at once, through FindFirstOccurrences and NeedleAutomaton.
 * Naive, one plain find per needle, is the model for the random tests and is itself checked
 * against the positions written out in the first test. The needles live in vectors of strings and
 * are passed as views, so those vectors must outlive each search and the automaton. Random tests
 * use fixed seeds and stop at the first mismatch.
 */
#include "core/text_search.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

using namespace zarn;

namespace {

constexpr std::size_t npos = std::string_view::npos;

// Gives one position per needle in the order of the needles, duplicates included. An empty needle
// is at 0, or nowhere when the haystack is empty too.
std::vector<std::size_t> Naive(std::string_view haystack, const std::vector<std::string_view>& needles) {
    std::vector<std::size_t> result;
    for (std::string_view needle : needles)
        result.push_back(needle.empty() ? (haystack.empty() ? npos : 0) : haystack.find(needle));
    return result;
}

// The views point into the given strings, so the vector must stay alive and unchanged while they
// are used; a temporary would do only within a single expression.
std::vector<std::string_view> Views(const std::vector<std::string>& texts) {
    return std::vector<std::string_view>(texts.begin(), texts.end());
}

// Folds A to Z and no other byte, which makes it the model for Case::IgnoreAscii: bytes from 128
// up stay distinct.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::vector<std::string> Lower(std::vector<std::string> texts) {
    for (auto& t : texts)
        t = Lower(t);
    return texts;
}

struct SearchCase {
    const char* name;
    std::string haystack;
    std::vector<std::string> needles;
    std::vector<std::size_t> expected;
};

} // namespace

TEST(FindFirstOccurrences, GivesTheFirstPositionOfEveryNeedle) {
    const std::string hay =
        "float nightLength = 8.0;\r\nfloat dayLength = 16.0;\r\nfloat nightLength = 8.0;\r\n";
    // Positions count from 0. In "xabcabcdx" the needle "abc" is first at 1 while "abcd" is first
    // at 4, so a longer needle must not take its place from a shorter one inside it. The explicit
    // lengths in the byte case are needed because a NUL would otherwise end the literal. In the
    // last case 40 dots stand before the digits, so needles starting at "0" are at 40 and the one
    // with a leading dot at 39.
    const std::vector<SearchCase> cases = {
        {"empty needle in a text", "abc", {""}, {0}},
        {"empty needle in an empty text", "", {"", "a"}, {npos, npos}},
        {"absent", "abc", {"abd", "d", "abcd"}, {npos, npos, npos}},
        {"repeated text counts at its first place", hay, {"float nightLength = 8.0;", "= 8.0;\r\n"}, {0, 18}},
        {"needles inside needles", "xabcabcdx", {"abcd", "abc", "bc", "c", "abcabcd"}, {4, 1, 2, 3, 1}},
        {"overlapping occurrences", "aaaaab", {"aaab", "aab", "ab", "b", "aaaaab"}, {2, 3, 4, 5, 0}},
        {"duplicates", "--needle--", {"needle", "needle", "needle!"}, {2, 2, npos}},
        {"at the very end", "0123456789abcdefghij", {"hij", "ghij", "abcdefghij", "j"}, {17, 16, 10, 19}},
        {"longer than the text", "short", {"short and long"}, {npos}},
        {"bytes from 128 up and NUL",
         std::string("a\0\xff\x80z", 5),
         {std::string("\0\xff", 2), "\x80z"},
         {1, 3}},
        {"band edges",
         std::string(40, '.') + "0123456789abcdefghijklmnopqrstuvwxyz" + std::string(40, '.'),
         {"012", "0123", "01234", "012345", "0123456789a", "0123456789ab", "0123456789abcdefghijklm",
          "0123456789abcdefghijklmn", ".0123456789abcdefghijklmnopqrstuvwxyz."},
         {40, 40, 40, 40, 40, 40, 40, 40, 39}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindFirstOccurrences(c.haystack, Views(c.needles)), c.expected) << c.name;
        // Holds the model to the same written positions, so that a mistake in it cannot pass
        // unnoticed into the random comparison.
        EXPECT_EQ(Naive(c.haystack, Views(c.needles)), c.expected) << c.name << " (the naive search)";
    }
}

// Small alphabets give many partial matches, overlaps and repeats; needles are cut from the text
// itself or made at random, with lengths around every band edge.
TEST(FindFirstOccurrences, AgreesWithTheNaiveSearchOnRandomTexts) {
    std::mt19937 random(20240601);
    // Besides two letters in both cases, this holds '[' with '{' and 0xC1 with 0xE1, which differ
    // by 0x20 just as 'A' and 'a' do. Folding by that bit alone would merge them, and the
    // comparison ignoring case would fail.
    const char letters[] = "aAbB[{\xc1\xe1";
    for (int round = 0; round < 1500; ++round) {
        // From 1 to 8, so the index picks among the first few bytes of the array and never reaches
        // its terminating NUL.
        const int alphabet = 1 + static_cast<int>(random() % 8);
        auto letter = [&] { return letters[random() % alphabet]; };
        std::string hay(random() % 600, ' ');
        for (char& c : hay)
            c = letter();
        std::vector<std::string> needles(1 + random() % 40);
        for (auto& needle : needles) {
            // A third of the needles have 0 to 7 bytes and the rest 0 to 59, so empty needles
            // occur as well.
            const std::size_t length = random() % 3 == 0 ? random() % 8 : random() % 60;
            if (random() % 2 == 0 && length <= hay.size()) {
                needle = hay.substr(random() % (hay.size() - length + 1), length);
                // A new last byte turns many cut needles into near misses that agree with the text
                // up to their end. The emptiness check comes first because back() on an empty
                // string is undefined.
                if (!needle.empty() && random() % 3 == 0)
                    needle.back() = letter();
            } else {
                needle.assign(length, ' ');
                for (char& c : needle)
                    c = letter();
            }
        }
        const auto views = Views(needles);
        ASSERT_EQ(FindFirstOccurrences(hay, views), Naive(hay, views)) << "round " << round;
        // Kept in a named variable because the views made from it below must not outlive the
        // strings.
        const auto lowered = Lower(needles);
        ASSERT_EQ(FindFirstOccurrences(hay, views, Case::IgnoreAscii), Naive(Lower(hay), Views(lowered)))
            << "round " << round << " ignoring case";
    }
}

// Thousands of needles that all match the text's every window except at their last byte make the
// sampling verify in vain; the search must still agree and finish in linear time.
TEST(FindFirstOccurrences, ManyNeedlesThatKeepAlmostMatching) {
    // The only "b" is at 200000, so a needle that ends in "b" can match at one place at most.
    const std::string hay = std::string(200000, 'a') + "b" + std::string(1000, 'a');
    std::vector<std::string> needles;
    for (std::size_t k = 1; k <= 3000; k += 1)
        needles.push_back(std::string(k % 400, 'a') + (k % 3 == 0 ? "b" : "c"));
    // Far longer than the rest, with 5001 bytes, so it must be found at 200001 - 5001 = 195000.
    needles.push_back(std::string(5000, 'a') + "b");
    const auto views = Views(needles);
    const auto found = FindFirstOccurrences(hay, views);
    for (std::size_t i = 0; i < needles.size(); ++i) {
        // The needle's last byte has to fall on index 200000, which gives its start: "aaab" has 4
        // bytes and starts at 199997.
        const std::size_t expected = needles[i].back() == 'b' ? 200000 + 1 - needles[i].size() : npos;
        ASSERT_EQ(found[i], expected) << "needle " << i;
    }
}

TEST(NeedleAutomaton, ReportsTheFirstOccurrenceThatOverlapsARange) {
    std::mt19937 random(7);
    for (int round = 0; round < 800; ++round) {
        std::string text(random() % 120, ' ');
        for (char& c : text)
            c = static_cast<char>('a' + random() % 3);
        std::vector<std::string> needles(1 + random() % 12);
        for (auto& needle : needles) {
            needle.assign(random() % 7, ' ');
            for (char& c : needle)
                c = static_cast<char>('a' + random() % 3);
        }
        NeedleAutomaton automaton(Views(needles));
        // Several ranges on one automaton: what one call reported must not hide anything from the next.
        for (int range = 0; range < 3; ++range) {
            const std::size_t from = text.empty() ? 0 : random() % (text.size() + 1);
            // The range runs from `from` up to but not including `to`. At least half the ranges
            // are empty, a mere point between two letters.
            const std::size_t to = from + (random() % 2 ? 0 : random() % (text.size() - from + 1));
            std::vector<std::size_t> expected(needles.size(), npos), got(needles.size(), npos);
            for (std::size_t i = 0; i < needles.size(); ++i) {
                const std::size_t len = needles[i].size();
                // Empty needles skip this loop, so they are expected never to be reported.
                for (std::size_t s = 0; len > 0 && s + len <= text.size(); ++s) {
                    // An occurrence overlaps when it starts before `to` and ends after `from`. For
                    // the empty range at 3, a needle of 3 letters at 2 counts because it spans the
                    // point, but one that starts at 3 or ends at 3 does not. The first hit is the
                    // lowest start, hence the break.
                    if (s < to && s + len > from && text.compare(s, len, needles[i]) == 0) {
                        expected[i] = s;
                        break;
                    }
                }
            }
            automaton.ForEachOverlapping(text, from, to, [&](std::size_t i, std::size_t start) {
                // A needle may overlap the range at several places but must be reported once per
                // call; the comparison below then checks that it was the lowest start.
                EXPECT_EQ(got[i], npos) << "needle " << i << " reported twice";
                got[i] = start;
            });
            ASSERT_EQ(got, expected) << "round " << round << " text " << text << " range " << from << ","
                                     << to;
        }
        // Runs on the automaton that has just served the ranges, so state left over from those
        // calls would show here too.
        auto firsts = automaton.FirstOccurrences(text);
        auto naive = Naive(text, Views(needles));
        for (std::size_t i = 0; i < needles.size(); ++i) {
            // Empty needles are left out of this comparison; only the others have to agree with
            // the model.
            if (!needles[i].empty()) {
                ASSERT_EQ(firsts[i], naive[i]) << "round " << round;
            }
        }
    }
}
