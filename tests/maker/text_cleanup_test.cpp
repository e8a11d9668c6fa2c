/*
 * Checks the small text conversions of the maker and the key filter of its description field. The
 * conversions are tried with tables of input and expected output; the filter is also checked for
 * its beeps.
 */
#include "maker/text_cleanup.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace zarn;
using namespace zarn::test;

namespace {
struct Case {
    std::string in, out;
};
} // namespace

TEST(FixSpacing, EveryRunOfThreeBlanksBecomesATab) {
    // Runs are taken from the left and blanks left over stay: seven blanks give two tabs and one
    // blank. Column positions play no part.
    const Case cases[] = {
        {"", ""},
        {"no triple blanks  here", "no triple blanks  here"},
        {"   ", "\t"},
        {"    x", "\t x"},
        {"      ", "\t\t"},
        {"       ", "\t\t "},
        {"a  b   c", "a  b\tc"},
        {"\t   \r\n   end", "\t\t\r\n\tend"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FixSpacing(c.in), c.out) << '"' << c.in << '"';
}

TEST(CleanFileName, TheNineCharactersBecomeDashes) {
    // Each character is replaced on its own, so nine in a row give nine dashes. Dots, blanks and
    // dashes already there stay.
    const Case cases[] = {
        {"", ""},
        {"/\\*?\"|<>:", "---------"},
        {"Tall Ships: Part 1/2", "Tall Ships- Part 1-2"},
        {"Sails 1.2 - new", "Sails 1.2 - new"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CleanFileName(c.in), c.out) << c.in;
}

TEST(CrLfToSpace, OnlyCrLfPairsBecomeBlanks) {
    // In the last row only the pair in the middle is replaced; the lone CR before it and the lone
    // LF after it stay.
    const Case cases[] = {
        {"", ""},
        {"first\r\nsecond\r\nthird", "first second third"},
        {"ends with a break\r\n", "ends with a break "},
        {"blank\r\n\r\nline", "blank  line"},
        {"lone\rcr and lone\nlf", "lone\rcr and lone\nlf"},
        {"\r\r\n\n", "\r \n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CrLfToSpace(c.in), c.out);
}

TEST(LineBreaksToSpace, EachKindOfLineBreakBecomesOneBlank) {
    // The second row reads as CR, CR LF, LF, which makes three blanks and not four.
    const Case cases[] = {
        {"one\r\ntwo\rthree\nfour", "one two three four"},
        {"\r\r\n\n", "   "},
        {"no break", "no break"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LineBreaksToSpace(c.in), c.out);
}

TEST(DescriptKeyFilter, CarriageReturnIsDiscardedWithABeep) {
    ScriptedPort port;
    // A result of 0 discards the key. Line feed, code 10, passes unchanged and without a beep, so
    // the counter still reads 1 below.
    EXPECT_EQ(txtDescript_KeyPress(13, port), 0);
    EXPECT_EQ(port.beeps, 1);
    EXPECT_EQ(txtDescript_KeyPress(10, port), 10);
    EXPECT_EQ(txtDescript_KeyPress('a', port), 'a');
    EXPECT_EQ(port.beeps, 1);
    EXPECT_TRUE(port.shown.empty());
}
