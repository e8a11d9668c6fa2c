/*
 * Compares the text the checker works on with the file a save writes, and pins the findings and
 * summary for one flawed draft. Entries go in through Add, which throws if one is refused, and the
 * save runs against scripted ports, so nobody has to answer a dialog.
 */
#include "maker/check_patch.h"
#include "maker/save_patch.h"
#include "maker_test_support.h"

#include <gtest/gtest.h>

using namespace zarn;
using namespace zarn::test;

TEST(CheckPatch, DraftTextIsTheFileThatSavePatchWrites) {
    PatchDraft draft;
    Add(draft, EntryMode::CopyDirectory, "NightSky");
    Add(draft, EntryMode::SearchReplace, "PROGRAM\\weather.txt", "a = 1;", "a = 2;\r\nb = 3;");
    Add(draft, EntryMode::CreateFile, "PROGRAM\\new.txt", "");
    TempDir dir;
    const std::string path = (dir.path() / "mod.zarn").string();
    ScriptedPort messages;
    ScriptedFileDialog dialogs;
    // The answer has to be queued before the save, which takes its path from the file dialog.
    dialogs.answers.push_back(path);
    SavePorts ports{messages, dialogs};
    FileDialogRequest request = SaveDialogSettings(dir.str());
    std::string modFileName;
    ASSERT_TRUE(cmdSave_Click(draft, "Title", "two\r\nlines", request, modFileName, ports));
    EXPECT_EQ(DraftPatchText(draft, "Title", "two\r\nlines"), ReadBytes(path));
}

TEST(CheckPatch, FindsThePitfallsOfTheDraftAndChecksTheGameOnlyWhereTheGameIs) {
    TempDir dir;
    dir.Write("game/PROGRAM/weather.txt", "a = 1;\r\n");
    PatchDraft draft;
    Add(draft, EntryMode::SearchReplace, "PROGRAM\\weather.txt", "x = 1;\r\n**End**\r\nmore", "x = 2;");
    const std::string game = (dir.path() / "game").string();
    const Finding cut{
        Severity::Error, "operation 1",
        "The text of search block 1 holds an end marker (line 11; \"**End**\" in any letter case), "
        "so the installer cuts the text there."};

    // The directory exists and holds weather.txt, but without ENGINE.exe it does not count as the
    // game.
    DraftCheck alone = CheckDraft(draft, "T", "D", "", game);
    EXPECT_EQ(alone.findings, std::vector<Finding>{cut});
    EXPECT_FALSE(alone.game);
    EXPECT_EQ(alone.Summary(), "1 error, 0 warnings. The stored game directory holds no ENGINE.exe, so the "
                               "entries were not checked against the game files.");

    // An empty file is enough, because its presence is what turns the game check on.
    dir.Write("game/ENGINE.exe", "");
    DraftCheck withGame = CheckDraft(draft, "T", "D", "", game);
    ASSERT_EQ(withGame.findings.size(), 2u);
    EXPECT_EQ(
        withGame.findings[1].text,
        "The search text of operation 1 is not in \"PROGRAM\\weather.txt\", so the installer shows a data "
        "error.");
    EXPECT_EQ(withGame.Summary(),
              "2 errors, 0 warnings. The entries were checked against the game directory \"" + game + "\".");
    // Without entries the installer has no files to patch.
    EXPECT_EQ(CheckDraft(PatchDraft{}, "T", "D", "", "").Summary(),
              "1 error, 0 warnings. The stored game directory holds no ENGINE.exe, so the entries were not "
              "checked against the game files.");
}
