/*
 * Checks cmdSave_Click from the draft to the bytes on disk. A save refuses an empty draft, asks
 * the file dialog for a name, asks before overwriting, and then writes the [Info] keys followed by
 * the draft's blocks. The fixture stands in for the main window: answers for the dialog and the
 * message box are queued before the call, and the requests and messages are read after it. The
 * last tests compare the section with key-by-key writes and time a full draft.
 */
#include "common/profile.h"
#include "common/text_file.h"
#include "maker/save_patch.h"
#include "maker_test_support.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>

using namespace zarn;
using namespace zarn::test;

namespace {

// The main window's side of a save: its ports, its dialog settings and ModFileName.
struct SaveFixture : ::testing::Test {
    TempDir dir;
    ScriptedPort messages;
    ScriptedFileDialog dialogs;
    // The ports refer to the two scripted objects above, so those must be declared first; answers
    // queued later still reach the save.
    SavePorts ports{messages, dialogs};
    FileDialogRequest cmndlg1 = SaveDialogSettings("/stored/ModPath.zarn");
    std::string modFileName;

    std::string Path(const std::string& name) const { return (dir.path() / name).string(); }
    // Queues the path as the dialog's answer and then saves. An overwrite question needs its own
    // answer, queued in messages before this call.
    bool Save(const PatchDraft& draft, const std::string& path, std::string_view title = "Title",
              std::string_view description = "Description") {
        dialogs.answers.push_back(path);
        return cmdSave_Click(draft, title, description, cmndlg1, modFileName, ports);
    }
};

// The sanitizers make every allocation several times slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr auto kSaveBudget = std::chrono::milliseconds(3000);
#else
// The upper limit for saving a draft with the greatest number of entries.
constexpr auto kSaveBudget = std::chrono::milliseconds(500);
#endif

// The create entry stands between the two searches, so a test can tell the order of adding from
// the order by kind.
PatchDraft TwoSearchesAndACreate() {
    PatchDraft draft;
    Add(draft, EntryMode::SearchReplace, "PROGRAM\\a.txt", "a1", "a2");
    Add(draft, EntryMode::CreateFile, "PROGRAM\\new.txt", "line 1\r\nline 2");
    Add(draft, EntryMode::SearchReplace, "PROGRAM\\b.txt", "b1", "");
    return draft;
}

} // namespace

TEST_F(SaveFixture, NoEntriesIsRefusedBeforeTheDialogOpens) {
    PatchDraft draft;
    EXPECT_FALSE(Save(draft, Path("x.zarn")));
    EXPECT_EQ(messages.shown, (std::vector<ShownMessage>{{"You haven't made any entries!", "No Entries",
                                                          Icon::Critical, Buttons::Ok}}));
    // No request means that the dialog never opened; the path queued by Save was not used.
    EXPECT_TRUE(dialogs.requests.empty());
    EXPECT_FALSE(std::filesystem::exists(Path("x.zarn")));
}

TEST_F(SaveFixture, TheDialogProposesTheCleanedTitleWithItsFixedSettings) {
    PatchDraft draft;
    Add(draft, EntryMode::CopyDirectory, "Sails");
    dialogs.answers.push_back(std::nullopt); // cancelled
    EXPECT_FALSE(cmdSave_Click(draft, "Tall Ships: Part 1/2", "", cmndlg1, modFileName, ports));
    ASSERT_EQ(dialogs.requests.size(), 1u);
    const FileDialogRequest& shown = dialogs.requests[0];
    // The colon and the slash of the title cannot stand in a file name, so each has become a dash.
    EXPECT_EQ(shown.fileName, "Tall Ships- Part 1-2");
    EXPECT_EQ(shown.title, "Save As...");
    EXPECT_EQ(shown.filter, "ZARN Files (*.zarn)|*.zarn|All Files (*.*)|*.*");
    EXPECT_EQ(shown.defaultExt, "zarn");
    EXPECT_EQ(shown.initDir, "/stored/ModPath.zarn");
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(modFileName, "");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(SaveFixture, AnEmptyNameFromTheDialogWritesNothing) {
    PatchDraft draft;
    Add(draft, EntryMode::CopyDirectory, "Sails");
    // An empty name counts as a cancelled dialog: no message, and the stored file name stays as it
    // was.
    EXPECT_FALSE(Save(draft, ""));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(modFileName, "");
}

TEST_F(SaveFixture, CopyOnlyPatchHasZeroCountsAndOnlyTheEmptyLineAfterTheSection) {
    PatchDraft draft;
    Add(draft, EntryMode::CopyDirectory, "NightSky");
    const std::string path = Path("copy.zarn");
    EXPECT_TRUE(Save(draft, path, "Only Copy", "Copies a folder."));
    EXPECT_EQ(modFileName, path);
    EXPECT_TRUE(messages.shown.empty());
    // The counts are written even when they are zero, while file name keys appear only for entries
    // that exist. The empty line at the end is the whole text of a draft without blocks.
    EXPECT_EQ(ReadBytes(path),
              "[Info]\r\nTitle=Only Copy\r\nDescription=Copies a folder.\r\nNumOperations=0\r\n"
              "NumCreate=0\r\nCopyPath=NightSky\r\n\r\n");
}

TEST_F(SaveFixture, KeysComeInTheirOrderThenTheBlocks) {
    const PatchDraft draft = TwoSearchesAndACreate();
    const std::string path = Path("three.zarn");
    EXPECT_TRUE(Save(draft, path, "", "Two edits\r\nand a file"));
    // All FileName keys come before the CreateFileName keys, although the create entry was added
    // second. The blocks after them keep the order of adding. NumOperations counts only the
    // searches.
    EXPECT_EQ(ReadBytes(path), "[Info]\r\nTitle=\r\nDescription=Two edits and a file\r\nNumOperations=2\r\n"
                               "NumCreate=1\r\nFileName1=PROGRAM\\a.txt\r\nFileName2=PROGRAM\\b.txt\r\n"
                               "CreateFileName1=PROGRAM\\new.txt\r\n" +
                                   draft.EntriesText);
    EXPECT_EQ(dialogs.requests.at(0).fileName, "");
}

TEST_F(SaveFixture, DescriptionWithRawLineBreaksIsStoredAsOneLine) {
    // Saved while the title dialog is still open: "Proceed" has not converted the description.
    PatchDraft draft;
    Add(draft, EntryMode::CopyDirectory, "D");
    const std::string path = Path("d.zarn");
    // Each kind of line break becomes one blank, and CR LF together count as one. Otherwise
    // [Search1] would stand on a line of its own and read as a block header.
    EXPECT_TRUE(Save(draft, path, "T", "one\r\n[Search1]\rtwo\nthree\r\n"));
    EXPECT_EQ(ReadBytes(path),
              "[Info]\r\nTitle=T\r\nDescription=one [Search1] two three \r\nNumOperations=0\r\n"
              "NumCreate=0\r\nCopyPath=D\r\n\r\n");
}

TEST_F(SaveFixture, OverwriteYesLeavesNoTraceOfTheOldFile) {
    // The old file has a key, a section and a block that the new patch does not write. Setting
    // keys in place would leave them there, so the test fails unless the old content goes first.
    const std::string path =
        dir.Write("old.zarn", "[Info]\r\nTitle=Old\r\nCopyPath=Gone\r\nFileName9=x\r\n\r\n"
                              "[Extra]\r\nk=v\r\n[Create1]\r\n**Begin**\r\nold\r\n**End**\r\n");
    PatchDraft draft;
    Add(draft, EntryMode::CreateFile, "PROGRAM\\n.txt", "new");
    messages.answers.push_back(Answer::Yes);
    EXPECT_TRUE(Save(draft, path, "New", "D"));
    EXPECT_EQ(messages.shown, (std::vector<ShownMessage>{
                                  {"The file \"" + path + "\" already exists. Do you wish to overwrite?",
                                   "Overwrite File?", Icon::None, Buttons::YesNo}}));
    EXPECT_EQ(ReadBytes(path), "[Info]\r\nTitle=New\r\nDescription=D\r\nNumOperations=0\r\nNumCreate=1\r\n"
                               "CreateFileName1=PROGRAM\\n.txt\r\n" +
                                   draft.EntriesText);
}

TEST_F(SaveFixture, OverwriteNoLeavesTheFileByteForByte) {
    // Bytes outside plain text and the missing last line end would show any rewriting of the file,
    // even one that keeps its words.
    const std::string old = "not a patch\r\n\x01\xff no final line end";
    const std::string path = dir.Write("keep.zarn", old);
    PatchDraft draft;
    Add(draft, EntryMode::CopyDirectory, "D");
    messages.answers.push_back(Answer::No);
    EXPECT_FALSE(Save(draft, path));
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(ReadBytes(path), old);
    // The chosen name is kept although the user declined to overwrite and nothing was written.
    EXPECT_EQ(modFileName, path);
}

TEST_F(SaveFixture, SavingTwiceWritesEveryEntryAgain) {
    PatchDraft draft = TwoSearchesAndACreate();
    const std::string first = Path("first.zarn"), second = Path("second.zarn");
    EXPECT_TRUE(Save(draft, first));
    // Saving must not use up the draft: the second file gets the same keys and blocks as the
    // first.
    EXPECT_TRUE(Save(draft, second));
    EXPECT_EQ(ReadBytes(first), ReadBytes(second));

    Add(draft, EntryMode::CreateFile, "PROGRAM\\later.txt", "later");
    const std::string before = ReadBytes(first);
    // second.zarn exists by now, so this save asks its question and needs an answer. The two saves
    // before it went to new paths and asked nothing.
    messages.answers.push_back(Answer::Yes);
    EXPECT_TRUE(Save(draft, second));
    EXPECT_EQ(messages.shown.size(), 1u) << "the same path is asked about again";
    EXPECT_EQ(ReadBytes(first), before);
    // The key and the block of the new entry carry the same number, 2, since it is the second
    // create entry.
    EXPECT_EQ(ReadINI(second, "Info", "CreateFileName2"), "PROGRAM\\later.txt");
    EXPECT_NE(ReadBytes(second).find("[Create2]\r\n**Begin**\r\nlater\r\n"), std::string::npos);
    EXPECT_NE(ReadBytes(second).find("[Search2]"), std::string::npos);
}

TEST_F(SaveFixture, AFolderThatCannotBeWrittenIsReportedByTheAppend) {
    PatchDraft draft;
    Add(draft, EntryMode::CopyDirectory, "D");
    const std::string path = Path("missing/folder/p.zarn");
    // The result is true here as well, so it does not tell whether a file was written. Only the
    // single error message does.
    EXPECT_TRUE(Save(draft, path));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "Error!");
    EXPECT_EQ(messages.shown[0].icon, Icon::Critical);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(SaveFixture, InfoSectionIsByteIdenticalToKeyByKeyWritesOfAFile) {
    // Texts that the profile writer takes apart: line breaks of every kind in the title and the file
    // names, lines reading like keys written later and like block headers.
    PatchDraft draft;
    Add(draft, EntryMode::CopyDirectory, "Dir\r\nFileName2=injected");
    // Entry 7 has a lone CR, a lone LF and a line like a block header in its file name; the other
    // 29 are plain.
    for (int i = 1; i <= 30; ++i)
        Add(draft, EntryMode::SearchReplace, i == 7 ? "x\r[Search3]\ny" : "PROGRAM\\f" + std::to_string(i),
            "s", "r");
    Add(draft, EntryMode::CreateFile, "c\r\nNumCreate=99\r\n", "data");
    // The second line reads as NumOperations in spite of its case and blanks, and the third opens
    // a second [Info] section. Both come before the keys that are written later.
    const std::string title = "Title\r\n  numoperations = 5\r\n[Info]\r\nTitle=shadow";
    const std::string description = "plain";

    // The key-by-key sequence, on a real file that exists and is emptied first.
    const std::string reference = dir.Write("reference.zarn", "old content\r\n");
    // The reference follows the steps one at a time: empty the file, write each key, append the
    // blocks. InfoKeys supplies the keys in the order in which they are written.
    WriteFileText(reference, "", messages);
    for (const auto& [key, value] : InfoKeys(draft, title, description))
        WriteINI(reference, "Info", key, value);
    AppendFileText(reference, draft.EntriesText, messages);

    const std::string saved = dir.Write("saved.zarn", "old content\r\n");
    messages.answers.push_back(Answer::Yes);
    EXPECT_TRUE(Save(draft, saved, title, description));
    EXPECT_EQ(ReadBytes(saved), ReadBytes(reference));

    // And on a file that does not exist yet.
    const std::string fresh = Path("fresh.zarn");
    // With the reference gone, the first WriteINI has to create the file, which matches a save to
    // a new path.
    std::filesystem::remove(reference);
    for (const auto& [key, value] : InfoKeys(draft, title, description))
        WriteINI(reference, "Info", key, value);
    AppendFileText(reference, draft.EntriesText, messages);
    EXPECT_TRUE(Save(draft, fresh, title, description));
    EXPECT_EQ(ReadBytes(fresh), ReadBytes(reference));
    // The reference writes and both saves share this port, so the count also shows that none of
    // them reported an error.
    EXPECT_EQ(messages.shown.size(), 1u) << "only the overwrite question";
}

TEST_F(SaveFixture, AFullDraftIsSavedWellUnderASecond) {
    PatchDraft draft;
    // The expected file is built along with the draft. One copy, 16384 searches and 16382 creates
    // add up to 32767, the limit.
    std::string expected = "[Info]\r\nTitle=Big\r\nDescription=Many entries\r\nNumOperations=16384\r\n"
                           "NumCreate=16382\r\nCopyPath=Support\r\n";
    std::string createKeys;
    Add(draft, EntryMode::CopyDirectory, "Support");
    for (int i = 1; i <= 16384; ++i) {
        const std::string file = "PROGRAM\\file" + std::to_string(i) + ".txt";
        Add(draft, EntryMode::SearchReplace, file, "search " + std::to_string(i), "replace");
        expected += "FileName" + std::to_string(i) + "=" + file + "\r\n";
        // The create keys are collected apart because they follow all FileName keys in the file.
        // Creates stop two short of the searches to end exactly at the limit.
        if (i <= 16382) {
            Add(draft, EntryMode::CreateFile, "NEW\\" + std::to_string(i), "data");
            createKeys += "CreateFileName" + std::to_string(i) + "=NEW\\" + std::to_string(i) + "\r\n";
        }
    }
    ASSERT_EQ(draft.EntryCount, kMaxEntries);
    expected += createKeys + draft.EntriesText;

    const std::string path = Path("big.zarn");
    // Only the save is timed; building the draft above is left out. The steady clock is not
    // affected by changes of the system time.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(Save(draft, path, "Big", "Many entries"));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(elapsed, kSaveBudget);
    // EXPECT_EQ would print both texts on a failure, and these are very long.
    EXPECT_TRUE(ReadBytes(path) == expected);
    EXPECT_EQ(ReadINI(path, "Info", "CreateFileName16382"), "NEW\\16382");
}
