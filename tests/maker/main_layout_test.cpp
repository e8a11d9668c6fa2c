/*
 * Checks the maker's caption, layout figures and help text as plain values, without creating a
 * window. Positions and sizes are in twips, 15 to the pixel, and the window tests see the same
 * figures in pixels.
 */
#include "common/version.h"
#include "maker/main_layout.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace zarn;

// The revision is padded to two digits and follows the minor number without a dot: 1, 0, 9 gives
// 1.09, and 2, 1, 10 gives 2.110.
TEST(MakerCaption, MinorAndRevisionStandTogether) {
    EXPECT_EQ(MakerCaption(1, 0, 9), "Zarnholt MOD-Patch Maker v1.09");
    EXPECT_EQ(MakerCaption(2, 1, 10), "Zarnholt MOD-Patch Maker v2.110");
    EXPECT_EQ(MakerCaption(kVersionMajor, kVersionMinor, kVersionRevision),
              "Zarnholt MOD-Patch Maker v" + test::CaptionVersion());
}

TEST(CompactLayout, OnlyScreensNarrowerThan1024PixelsGetIt) {
    // 1024 pixels times 15 is 15360 twips, the first width that keeps the normal layout; one twip
    // less is already compact.
    EXPECT_FALSE(UseCompactLayout(15360));
    EXPECT_FALSE(UseCompactLayout(1920 * kTwipsPerPixel));
    EXPECT_TRUE(UseCompactLayout(15359));
    EXPECT_TRUE(UseCompactLayout(800 * kTwipsPerPixel));
}

TEST(CompactLayout, NoControlReachesPastTheWindowOrCoversItsNeighbour) {
    using namespace compact;
    // Each left edge plus width may touch the next control's left edge but not pass it. Moving one
    // compact constant can therefore break the comparison on either side.
    EXPECT_LE(design::txtSearch.Left + kTextWidth, kClientWidth);
    EXPECT_LE(kSaveLeft + design::cmdSave.Width, kClientWidth);
    EXPECT_LE(design::Label3.Left + kLabel3Width, kFileLeft);
    EXPECT_LE(kFileLeft + kFileWidth, kAddLeft);
    EXPECT_LE(kAddLeft + design::cmdAdd.Width, kEntriesLeft);
    EXPECT_LE(kEntriesLeft + kEntriesWidth, kSaveLeft);
}

TEST(CopyHelpText, SeventeenLinesWithTabsAndNoBreakAfterTheLast) {
    std::vector<std::string> lines;
    std::string text = kCopyHelpText;
    for (std::size_t pos = 0;;) {
        std::size_t end = text.find("\r\n", pos);
        // For the last line end is npos, and substr limits the resulting huge length to the rest
        // of the text.
        lines.push_back(text.substr(pos, end - pos));
        if (end == std::string::npos)
            break;
        pos = end + 2;
    }
    // A break after the last line would add an empty eighteenth element.
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(text.find_first_of("\r\n"), text.find("\r\n")) << "no lone CR or LF";
    EXPECT_EQ(lines[0],
              "The 'Copy Directory' function allows you to copy files from a subdirectory into the game "
              "directory.");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[9], "\tDravik\\Brimsails\\RESOURCE\\Textures\\Ships");
    EXPECT_EQ(lines[13], "\tDravik\\Brimsails\\");
    EXPECT_EQ(lines[16], "NOTE: There can only be one copy operation per patch file.");
}

TEST(ModeLayout, CopyDirectoryShowsTheHelpTextReadOnlyAndKeepsTheFileField) {
    const ModeLayout& search = LayoutFor(EntryMode::SearchReplace);
    EXPECT_EQ(search.SearchHeight, design::txtSearch.Height);
    EXPECT_TRUE(search.ReplaceVisible);
    EXPECT_EQ(search.Label1, "Text to Search For:");
    EXPECT_EQ(search.Label3, "File to edit (ie. PROGRAM\\globals.c):");

    const ModeLayout& create = LayoutFor(EntryMode::CreateFile);
    // 4950 twips are the 330 pixels that the window tests measure.
    EXPECT_EQ(create.SearchHeight, 4950);
    EXPECT_FALSE(create.ReplaceVisible);
    EXPECT_EQ(create.Label1, "File data:");
    EXPECT_EQ(create.Label3, "File to create (ie. PROGRAM\\globals.c):");
    EXPECT_EQ(create.SearchText, "");

    const ModeLayout& copy = LayoutFor(EntryMode::CopyDirectory);
    EXPECT_EQ(copy.SearchHeight, 4950);
    EXPECT_FALSE(copy.ReplaceVisible);
    EXPECT_EQ(copy.Label1, "");
    EXPECT_EQ(copy.Label3, "Path to Copy (ie. MODTitle):");
    // No value means that the mode leaves the file field's enabled state alone.
    EXPECT_FALSE(copy.FileEnabled.has_value());
    EXPECT_FALSE(copy.SearchEditable);
    EXPECT_EQ(copy.SearchText, kCopyHelpText);
}
