/*
 * Checks how cmdAdd_Click adds entries to a PatchDraft. A call gets the mode, three text fields
 * and a port, changes the draft in place and returns an AddEntryResult that tells the window what
 * to show next. After a call the tests compare the draft's text, counters and file lists, and read
 * the scripted port for the messages shown. A refused call must leave the draft equal to a copy
 * taken before it.
 */
#include "maker/patch_draft.h"
#include "maker_test_support.h"

#include <gtest/gtest.h>

using namespace zarn;
using namespace zarn::test;

namespace {

// One refused input with the message it must give. The title stands before the text here, while
// ShownMessage takes the text first, so the comparison swaps them.
struct Refusal {
    const char* name;
    EntryMode mode;
    std::string file, search, replace;
    std::string title, text;
};

// A draft with one entry of each kind, so a refusal has something to spoil.
PatchDraft StartedDraft() {
    PatchDraft draft;
    Add(draft, EntryMode::SearchReplace, "PROGRAM\\a.txt", "old", "new");
    Add(draft, EntryMode::CreateFile, "PROGRAM\\b.txt", "data");
    return draft;
}

} // namespace

TEST(AddEntry, RefusalsShowTheirMessageAndChangeNothing) {
    // Each row leaves out just the field its message names. The last row fills in the replace text
    // to show that this does not make up for an empty search text.
    const Refusal cases[] = {
        {"no path", EntryMode::CopyDirectory, "", "", "", "No Path", "You must enter a path!"},
        {"no file to edit", EntryMode::SearchReplace, "", "s", "r", "No Filename",
         "You must enter a filename!"},
        {"no file to create", EntryMode::CreateFile, "", "d", "", "No Filename",
         "You must enter a filename!"},
        {"no search text", EntryMode::SearchReplace, "f", "", "replace text", "No SearchText",
         "You must enter some text to search for!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PatchDraft draft = StartedDraft();
        // cmdAdd_Click works on the draft itself, so the state to compare with has to be copied
        // first.
        const PatchDraft before = draft;
        ScriptedPort port;
        AddEntryResult result = cmdAdd_Click(draft, c.mode, c.file, c.search, c.replace, port);
        EXPECT_FALSE(result.Added);
        EXPECT_EQ(draft, before);
        // Comparing the whole list also proves that no second message followed the first.
        EXPECT_EQ(port.shown, (std::vector<ShownMessage>{{c.text, c.title, Icon::Critical, Buttons::Ok}}));
    }
}

TEST(AddEntry, SearchAndReplaceBlocksAreWrittenByteForByte) {
    // The texts are written untrimmed and the writer adds its own line break after them. So
    // "x\r\n" gives the line x, an empty line and then **End**, and an empty replace text still
    // gives one empty line between its markers.
    const struct {
        const char* name;
        std::string search, replace, blocks;
    } cases[] = {
        {"one line each", "float a = 1;", "float a = 2;",
         "[Search1]\r\n**Begin**\r\nfloat a = 1;\r\n**End**\r\n\r\n"
         "[Replace1]\r\n**Begin**\r\nfloat a = 2;\r\n**End**\r\n\r\n"},
        {"empty replace text", "x", "",
         "[Search1]\r\n**Begin**\r\nx\r\n**End**\r\n\r\n"
         "[Replace1]\r\n**Begin**\r\n\r\n**End**\r\n\r\n"},
        {"texts ending in a line break", "x\r\n", "y\r\n",
         "[Search1]\r\n**Begin**\r\nx\r\n\r\n**End**\r\n\r\n"
         "[Replace1]\r\n**Begin**\r\ny\r\n\r\n**End**\r\n\r\n"},
        {"end marker inside a text", "a\r\n**End**\r\nb", "  **END**  ",
         "[Search1]\r\n**Begin**\r\na\r\n**End**\r\nb\r\n**End**\r\n\r\n"
         "[Replace1]\r\n**Begin**\r\n  **END**  \r\n**End**\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PatchDraft draft;
        ScriptedPort port;
        AddEntryResult result =
            cmdAdd_Click(draft, EntryMode::SearchReplace, "PROGRAM\\f.txt", c.search, c.replace, port);
        EXPECT_TRUE(result.Added);
        EXPECT_TRUE(port.shown.empty());
        // The draft's text starts with one empty line, which the blocks column leaves out. In a
        // saved file it separates the [Info] keys from the first block.
        EXPECT_EQ(draft.EntriesText, "\r\n" + c.blocks);
        EXPECT_EQ(result.EntriesCaption, "Entries: 1");
        EXPECT_TRUE(result.OptCopyEnabled);
        // Only a copy entry sends the window back to Search & Replace; after this kind the
        // selected mode stays.
        EXPECT_FALSE(result.SelectSearch);
    }
}

TEST(AddEntry, ExampleOfOneSearchAndReplaceAndAnEmptyCreate) {
    PatchDraft draft;
    Add(draft, EntryMode::SearchReplace, "PROGRAM\\globals.c", "the search text",
        "first line of the replace text\r\nsecond line of the replace text");
    ScriptedPort port;
    // A create entry takes its data from the search field, which is empty here. The replace field
    // is not used, so "ignored" must not turn up in the text below.
    AddEntryResult result =
        cmdAdd_Click(draft, EntryMode::CreateFile, "PROGRAM\\new.txt", "", "ignored", port);
    EXPECT_EQ(draft.EntriesText, "\r\n"
                                 "[Search1]\r\n**Begin**\r\nthe search text\r\n**End**\r\n\r\n"
                                 "[Replace1]\r\n**Begin**\r\nfirst line of the replace text\r\n"
                                 "second line of the replace text\r\n**End**\r\n\r\n"
                                 "[Create1]\r\n**Begin**\r\n\r\n**End**\r\n\r\n");
    // A search and its replacement write two blocks but count as one entry, so three blocks make
    // two entries.
    EXPECT_EQ(draft.EntryCount, 2);
    EXPECT_EQ(draft.SearchCount, 1);
    EXPECT_EQ(draft.CreateCount, 1);
    EXPECT_EQ(result.EntriesCaption, "Entries: 2");
}

TEST(AddEntry, KindsAreNumberedSeparatelyInTheOrderAdded) {
    PatchDraft draft;
    Add(draft, EntryMode::SearchReplace, "PROGRAM\\one.txt", "s1", "r1");
    Add(draft, EntryMode::CreateFile, "PROGRAM\\made.txt", "d1");
    Add(draft, EntryMode::SearchReplace, "   ", "s2", "r2"); // a file name of blanks is a file name
    // The third entry becomes [Search2], not [Search3], because each kind has its own counter. The
    // blocks still stand in the order of adding, with the create block between the two searches.
    EXPECT_EQ(draft.EntriesText, "\r\n"
                                 "[Search1]\r\n**Begin**\r\ns1\r\n**End**\r\n\r\n"
                                 "[Replace1]\r\n**Begin**\r\nr1\r\n**End**\r\n\r\n"
                                 "[Create1]\r\n**Begin**\r\nd1\r\n**End**\r\n\r\n"
                                 "[Search2]\r\n**Begin**\r\ns2\r\n**End**\r\n\r\n"
                                 "[Replace2]\r\n**Begin**\r\nr2\r\n**End**\r\n\r\n");
    EXPECT_EQ(draft.EntryCount, 3);
    EXPECT_EQ(draft.SearchCount, 2);
    EXPECT_EQ(draft.CreateCount, 1);
    // Element 0 is an empty filler, so that the index equals the block number: SearchFiles[2]
    // belongs to [Search2]. Two entries therefore give three elements.
    EXPECT_EQ(draft.SearchFiles, (std::vector<std::string>{"", "PROGRAM\\one.txt", "   "}));
    EXPECT_EQ(draft.CreateFiles, (std::vector<std::string>{"", "PROGRAM\\made.txt"}));
}

TEST(AddEntry, CopyDirectoryIsOnePerPatchAndReturnsToSearchAndReplace) {
    PatchDraft draft = StartedDraft();
    const std::string blocks = draft.EntriesText;
    ScriptedPort port;
    // For a copy entry the file field holds the folder. The text in the search field is dropped,
    // and the entry writes no block: it lives only in HasCopyEntry and CopyDirPath, and in the
    // entry count.
    AddEntryResult result = cmdAdd_Click(draft, EntryMode::CopyDirectory, "NightSky", "help text", "", port);
    EXPECT_TRUE(result.Added);
    EXPECT_TRUE(port.shown.empty());
    EXPECT_EQ(draft.EntriesText, blocks);
    EXPECT_TRUE(draft.HasCopyEntry);
    EXPECT_EQ(draft.CopyDirPath, "NightSky");
    EXPECT_EQ(draft.EntryCount, 3);
    EXPECT_EQ(result.EntriesCaption, "Entries: 3");
    EXPECT_FALSE(result.OptCopyEnabled);
    EXPECT_TRUE(result.SelectSearch);

    // The window disables optCopy; a caller that offers the mode anyway is refused.
    const PatchDraft before = draft;
    result = cmdAdd_Click(draft, EntryMode::CopyDirectory, "Other", "", "", port);
    EXPECT_FALSE(result.Added);
    EXPECT_EQ(draft, before);
    // The port has been in use since the first call, so a single line here also covers the
    // successful add before it.
    EXPECT_EQ(port.Lines(), std::vector<std::string>{
                                "Copy Directory: There can only be one copy operation per patch file."});

    // Later entries keep optCopy disabled.
    result = cmdAdd_Click(draft, EntryMode::CreateFile, "x", "", "", port);
    EXPECT_TRUE(result.Added);
    EXPECT_FALSE(result.OptCopyEnabled);
}

TEST(AddEntry, OneEntryPastTheLimitIsRefusedAndChangesNothing) {
    PatchDraft draft;
    // 32766 searches and one create reach the limit together, which shows that it applies to the
    // sum of the kinds. The file list has 32767 elements for 32766 searches because of its filler
    // at index 0.
    for (int i = 0; i < kMaxEntries - 1; ++i)
        Add(draft, EntryMode::SearchReplace, "f", "s", "r");
    Add(draft, EntryMode::CreateFile, "g", "d");
    ASSERT_EQ(draft.EntryCount, 32767);
    EXPECT_EQ(draft.SearchFiles.size(), 32767u);
    const PatchDraft before = draft;
    // The draft has no copy entry yet, so the copy mode too is refused because of the limit and
    // not by the rule of one copy per patch.
    for (EntryMode mode : {EntryMode::SearchReplace, EntryMode::CreateFile, EntryMode::CopyDirectory}) {
        ScriptedPort port;
        EXPECT_FALSE(cmdAdd_Click(draft, mode, "f", "s", "r", port).Added);
        EXPECT_EQ(port.shown, (std::vector<ShownMessage>{
                                  {kMsgTooManyEntries, "Too Many Entries", Icon::Critical, Buttons::Ok}}));
    }
    EXPECT_TRUE(draft == before);
}
