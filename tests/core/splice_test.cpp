/*
 * Checks ApplySplices against a plain model that applies each splice to the text left by the one
 * before. ExpectLikeOneByOne feeds both the same pairs and compares the resulting text and the
 * flags that tell which splices were applied. One test uses hand-picked interactions between
 * splices, the other random texts from a fixed seed.
 */
#include "core/splice.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

using namespace zarn;

namespace {

// Every splice on the text that the one before left, searched from the start.
std::string SpliceOneByOne(std::string text, const std::vector<Splice>& splices, std::vector<bool>& applied) {
    applied.assign(splices.size(), false);
    for (std::size_t i = 0; i < splices.size(); ++i) {
        // An empty search text inserts at the start, but is not applied to an empty text. A splice
        // that finds nothing changes nothing and leaves its flag false.
        const std::size_t at =
            splices[i].from.empty() ? (text.empty() ? std::string::npos : 0) : text.find(splices[i].from);
        if (at == std::string::npos)
            continue;
        text.replace(at, splices[i].from.size(), splices[i].to);
        applied[i] = true;
    }
    return text;
}

struct SpliceCase {
    const char* name;
    std::string text;
    std::vector<std::pair<std::string, std::string>> splices;
};

// The flags are compared besides the text, because a skipped splice and one that replaces a text
// by itself give the same result. The label goes into the failure message.
void ExpectLikeOneByOne(const std::string& text,
                        const std::vector<std::pair<std::string, std::string>>& pairs,
                        const std::string& what) {
    std::vector<Splice> splices;
    for (const auto& [from, to] : pairs)
        splices.push_back({from, to});
    std::vector<bool> applied, expectedApplied;
    const std::string expected = SpliceOneByOne(text, splices, expectedApplied);
    EXPECT_EQ(ApplySplices(text, splices, applied), expected) << what;
    EXPECT_EQ(applied, expectedApplied) << what;
}

} // namespace

// Each case has a later text that an earlier splice makes, moves, destroys or puts before its place.
TEST(ApplySplices, LaterTextsChangedByEarlierSplicesAreFoundAsOneByOne) {
    // Order decides the results: "one two three two" becomes "two! two three two", so the second
    // splice hits the new text and gives "2! two three two". In "xxab yy ab" the text "cab" exists
    // only once "xx" has become "c". The three places of "x x x" serve three splices, and the
    // fourth must be flagged as not applied.
    const std::vector<SpliceCase> cases = {
        {"independent", "alpha beta gamma delta", {{"gamma", "G"}, {"alpha", "AAAAA"}, {"delta", ""}}},
        {"replace text holds a later search text before its place",
         "one two three two",
         {{"one", "two!"}, {"two", "2"}}},
        {"replace text holds a later search text after its place", "two one", {{"one", "two"}, {"two", "2"}}},
        {"the splice destroys the later text's first place", "abcdef abcdef", {{"bcd", "X"}, {"cde", "Y"}}},
        {"a later text made across the join", "xxab yy ab", {{"xx", "c"}, {"cab", "!"}}},
        {"a deletion joins the parts around it", "ab-cd abcd", {{"-", ""}, {"abcd", "Z"}}},
        {"the same text twice", "x x x", {{"x", "y"}, {"x", "z"}, {"x", "w"}, {"x", "v"}}},
        {"a text that is nowhere until a splice makes it",
         "left right",
         {{"left", "new"}, {"new right", "done"}}},
        {"empty search text", "text", {{"e", "E"}, {"", "start "}, {"x", "X"}}},
        {"neighbouring splices",
         "aaa;bbb;ccc;",
         {{"bbb", "B"}, {"aaa", "A"}, {"ccc", "C"}, {"A;B;C", "all"}}},
    };
    for (const auto& c : cases)
        ExpectLikeOneByOne(c.text, c.splices, c.name);
}

TEST(ApplySplices, AgreesWithOneByOneOnRandomTexts) {
    // The constant seed repeats the same sequence in each run, so the round number in a message is
    // enough to find a failing case again.
    std::mt19937 random(99);
    for (int round = 0; round < 3000; ++round) {
        // Few letters make splices meet often; many letters let most of them stand apart.
        const int alphabet =
            round % 2 ? 1 + static_cast<int>(random() % 4) : 5 + static_cast<int>(random() % 20);
        auto word = [&](std::size_t length) {
            std::string s(length, ' ');
            for (char& c : s)
                c = static_cast<char>('a' + random() % alphabet);
            return s;
        };
        const std::string text = word(random() % (round % 2 ? 80 : 400));
        std::vector<std::pair<std::string, std::string>> splices(random() % (round % 2 ? 12 : 40));
        for (auto& [from, to] : splices) {
            // At least one letter, so empty search texts are covered by the fixed cases alone.
            // About half the texts are cut from the original to make sure that they occur in it.
            const std::size_t length = 1 + random() % 5;
            if (random() % 2 == 0 && length <= text.size())
                from = text.substr(random() % (text.size() - length + 1), length);
            else
                from = word(length);
            // A third of the replacements begin with their own search text, so a later splice can
            // match inside what was just inserted. The others have 0 to 5 letters, and 0 makes a
            // deletion.
            to = random() % 3 == 0 ? from + word(random() % 3) : word(random() % 6);
        }
        ExpectLikeOneByOne(text, splices, "round " + std::to_string(round));
        // The helper's EXPECT checks do not end the test, so this stops at the first failing round
        // instead of repeating the failure for thousands.
        if (HasFailure())
            return;
    }
}
