/*
 * Checks that looking up search block 1 passes over [Search10], finds [SEARCH1] regardless of
 * letter case, and yields the text between its markers without the line break.
 */
#include "block_locator.h"

#include <gtest/gtest.h>

using namespace zarn;

TEST(BlockIndex, HeaderWithClosingBracketDoesNotMatchLongerNumber) {
    const std::string text = "[Search10]\r\n**Begin**\r\nten\r\n**End**\r\n\r\n[SEARCH1]\r\n**BEGIN**\r\nOne\r\n**end**\r\n";
    BlockIndex index(text);
    std::size_t h = index.Header(BlockKind::Search, 1);
    ASSERT_GT(h, 0u);
    std::size_t b = index.BeginAt(h), e = index.EndAt(b);
    std::string out;
    ASSERT_TRUE(BlockText(text, static_cast<long>(b), static_cast<long>(e), out));
    EXPECT_EQ(out, "One");
}
