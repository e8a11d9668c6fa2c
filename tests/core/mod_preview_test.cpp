/*
 * Checks the preview of a mod-patch against fixed expectations and, at the end, against the real
 * action. Each test writes a small game and mod-patch into a temporary folder, has LoadMod fill
 * the plan, and hands that plan to PreviewModAction. DetailsRows, DetailsCaption, RowDiff and
 * PreviewDiff then turn the result into the rows, caption and diffs compared here. Loading has to
 * come first, because the preview is built from the plan that LoadMod leaves. The last test goes
 * on to RunModAction and compares the tree on disk with the forecast.
 */
#include "core/install.h"
#include "core/load_mod.h"
#include "core/mod_preview.h"
#include "patch_text.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace zarn;
using namespace zarn::test;

namespace zarn {
// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// DetailsRow. It prints how many file indices a row has, not their values: rows that differ only
// in an index, {2} against {3}, look alike in a failure message.
void PrintTo(const DetailsRow& r, std::ostream* os) {
    *os << "{" << r.number << " | " << r.file << " | " << r.state << " | " << r.files.size() << " files}";
}
} // namespace zarn

namespace {

// Operations of every state against one game, and what LoadMod makes of them.
struct Scene {
    Scene() {
        dir.Write("game/ENGINE.exe", "");
        // The doubled fog line is what gives operation 2 its "found 2 times" state; the other
        // lines are there once, so each search for them has a single match.
        dir.Write("game/PROGRAM/weather.txt",
                  "night = 8;\r\nfog = 1;\r\nfog = 1;\r\nrain = 20;\r\nsnow = 0;\r\n");
        dir.Write("game/PROGRAM/old.txt", "x");
        dir.Write("mod/Sky/RESOURCE/a.txt", "a");
        dir.Write("mod/Sky/RESOURCE/b/c.txt", "c");
    }
    // The info text must end in its own line break; the one added after it then makes the blank
    // line before the blocks. The path stays in `patch` because RunModAction needs it again later.
    void Load(const std::string& info, const std::string& blocks) {
        patch = dir.Write("mod/mod.zarn", "[Info]\r\nTitle=T\r\n" + info + "\r\n" + blocks);
        LoadMod(patch, Game(), port, mod, view);
    }
    std::string Game() const { return (dir.path() / "game").string(); }
    TempDir dir;
    std::string patch;
    ScriptedPort port;
    LoadedMod mod;
    InstallerView view;
};

// CopyPath is relative to the mod-patch's own folder, so Sky means mod/Sky. FileName3 starts with
// a separator that the expected row no longer shows: both spellings name the same file.
const std::string kInfo = "NumOperations=5\r\nNumCreate=2\r\nCopyPath=Sky\r\n"
                          "FileName1=PROGRAM\\weather.txt\r\nFileName2=PROGRAM\\weather.txt\r\n"
                          "FileName3=\\PROGRAM\\weather.txt\r\nFileName4=PROGRAM\\weather.txt\r\n"
                          "FileName5=PROGRAM\\weather.txt\r\n"
                          "CreateFileName1=PROGRAM\\old.txt\r\nCreateFileName2=PROGRAM\\new.txt\r\n";
// One pair per state: a plain edit, a text found twice, a replace text equal to its search text,
// an empty replace text, and a search for text that operation 1 has already changed. Search4
// includes its line break, so the deletion removes the whole line and leaves no blank one.
const std::string kBlocks =
    Block("[Search1]", "night = 8;") + Block("[Replace1]", "night = 12;") + Block("[Search2]", "fog = 1;") +
    Block("[Replace2]", "fog = 2;") + Block("[Search3]", "rain = 20;") + Block("[Replace3]", "rain = 20;") +
    Block("[Search4]", "snow = 0;\r\n") + Block("[Replace4]", "") + Block("[Search5]", "night = 8;") +
    Block("[Replace5]", "night = 9;") + Block("[Create1]", "y") + Block("[Create2]", "new");

} // namespace

TEST(ModPreview, RowsForEveryStateOfAnInstall) {
    Scene s;
    s.Load(kInfo, kBlocks);
    ASSERT_EQ(s.view.Action, "Install") << s.view.Status;
    const ModPreview preview = PreviewModAction(s.mod.Plan, ModAction::Install);
    EXPECT_EQ(preview.problem, "");
    // Files: the two support files, then weather.txt, then the two created ones.
    ASSERT_EQ(preview.files.size(), 5u);
    // The last member of a row lists indices into preview.files. The five operations all point at
    // entry 2, since edits to one file are gathered into a single before and after; the support
    // row owns entries 0 and 1.
    EXPECT_EQ(DetailsRows(preview), (std::vector<DetailsRow>{
                                        {"1", "PROGRAM\\weather.txt", "will be applied", {2}},
                                        {"2", "PROGRAM\\weather.txt", "found 2 times", {2}},
                                        {"3", "PROGRAM\\weather.txt", "in place", {2}},
                                        {"4", "PROGRAM\\weather.txt", "deletion", {2}},
                                        // Operation 1 took its text away before it came to turn.
                                        {"5", "PROGRAM\\weather.txt", "text not found", {2}},
                                        {"1", "create: PROGRAM\\old.txt", "exists", {3}},
                                        {"2", "create: PROGRAM\\new.txt", "will be created", {4}},
                                        {"", "support: Sky", "2 files to copy", {0, 1}},
                                    }));
    // Only the first of two matches is replaced, so one "fog = 1;" remains. Operation 5 adds
    // nothing: "night = 8;" was already "night = 12;" when its turn came.
    EXPECT_EQ(preview.files[2].after, "night = 12;\r\nfog = 2;\r\nfog = 1;\r\nrain = 20;\r\n");
    // Row 6 is new.txt, the seventh row counted from zero. A file that does not exist yet is
    // compared with /dev/null, and the marker at the end shows that the created text gets no line
    // break of its own.
    EXPECT_EQ(RowDiff(preview, DetailsRows(preview)[6]),
              "--- /dev/null\n+++ PROGRAM/new.txt\n@@ -0,0 +1 @@\n+new\n\\ No newline at end of file\n");
    // A row with several indices gives the diffs of its files joined in index order.
    EXPECT_EQ(RowDiff(preview, DetailsRows(preview)[7]),
              "--- /dev/null\n+++ RESOURCE/a.txt\n@@ -0,0 +1 @@\n+a\n\\ No newline at end of file\n"
              "--- /dev/null\n+++ RESOURCE/b/c.txt\n@@ -0,0 +1 @@\n+c\n\\ No newline at end of file\n");
}

TEST(ModPreview, UninstallTakesOperationsOutAndLeavesDeletionsAndCreatedFiles) {
    Scene s;
    // The game as an install would leave it: night is already 12 and the fog line is gone. Without
    // this rewrite LoadMod would offer Install and the assertion on the action would stop the
    // test.
    s.dir.Write("game/PROGRAM/weather.txt", "night = 12;\r\nrain = 20;\r\n");
    s.dir.Write("game/PROGRAM/new.txt", "new");
    s.Load("NumOperations=2\r\nNumCreate=1\r\nFileName1=PROGRAM\\weather.txt\r\nFileName2=PROGRAM\\weather."
           "txt\r\n"
           "CreateFileName1=PROGRAM\\new.txt\r\n",
           Block("[Search1]", "night = 8;") + Block("[Replace1]", "night = 12;") +
               Block("[Search2]", "fog = 1;\r\n") + Block("[Replace2]", "") + Block("[Create1]", "new"));
    ASSERT_EQ(s.view.Action, "Un-Install") << s.view.Status;
    const ModPreview preview = PreviewModAction(s.mod.Plan, ModAction::Uninstall);
    // There is no CopyPath, so weather.txt is entry 0 and no support row follows. The created file
    // has an empty index list because un-installing does not touch it.
    EXPECT_EQ(DetailsRows(preview), (std::vector<DetailsRow>{
                                        {"1", "PROGRAM\\weather.txt", "in place", {0}},
                                        {"2", "PROGRAM\\weather.txt", "deletion", {0}},
                                        {"1", "create: PROGRAM\\new.txt", "exists", {}},
                                    }));
    // Only night goes back to 8. The deleted fog line does not return, since an empty replace text
    // leaves nothing in the file to find and turn back.
    EXPECT_EQ(PreviewDiff(preview), "--- PROGRAM/weather.txt\n+++ PROGRAM/weather.txt\n@@ -1,2 +1,2 @@\n"
                                    "-night = 12;\r\n+night = 8;\r\n rain = 20;\r\n");
}

// After an early end or with a data error the action cannot run: nothing to apply, and why; every
// operation as LoadMod left it.
TEST(ModPreview, NothingToApplyWhereTheActionCannotRun) {
    // An empty `info` stands for a mod-patch of zero bytes. A "{gone}" in `caption` is filled in
    // after loading, because the full path lies in a temporary folder whose name is not known
    // beforehand.
    struct Case {
        const char* name;
        std::string info, blocks;
        std::string caption;
        std::vector<DetailsRow> rows;
    };
    const std::string weather12 = "FileName1=PROGRAM\\weather.txt\r\n";
    const std::string night = Block("[Search1]", "night = 8;") + Block("[Replace1]", "night = 12;");
    // The rows show how far loading got. A missing file at operation 2 leaves operation 1 checked
    // and operation 3 "not checked"; a missing support directory leaves even operation 1
    // unchecked. A data error ends nothing early: old.txt holds just "x", so neither "absent" nor
    // "b" is found, yet both create entries are still looked at.
    const Case cases[] = {
        {"missing file of operation 2 of 3",
         "NumOperations=3\r\nNumCreate=0\r\n" + weather12 +
             "FileName2=PROGRAM\\gone.txt\r\nFileName3=PROGRAM\\weather.txt\r\n",
         night + Block("[Search2]", "a") + Block("[Replace2]", "b") + Block("[Search3]", "rain = 20;") +
             Block("[Replace3]", "rain = 0;"),
         "Nothing to apply: The file \"{gone}\" was not found.",
         {{"1", "PROGRAM\\weather.txt", "not in place", {}},
          {"2", "PROGRAM\\gone.txt", "file not found", {}},
          {"3", "PROGRAM\\weather.txt", "not checked", {}}}},
        {"data error",
         "NumOperations=2\r\nNumCreate=2\r\n" + weather12 +
             "FileName2=PROGRAM\\old.txt\r\nCreateFileName1=PROGRAM\\old.txt\r\n"
             "CreateFileName2=PROGRAM\\new.txt\r\n",
         night + Block("[Search2]", "absent") + Block("[Replace2]", "b") + Block("[Create1]", "y") +
             Block("[Create2]", "new"),
         "Nothing to apply: Data Error, cannot install.",
         {{"1", "PROGRAM\\weather.txt", "not in place", {}},
          {"2", "PROGRAM\\old.txt", "text not found", {}},
          {"1", "create: PROGRAM\\old.txt", "exists", {}},
          {"2", "create: PROGRAM\\new.txt", "not there", {}}}},
        {"truncated create block",
         "NumOperations=1\r\nNumCreate=1\r\n" + weather12 + "CreateFileName1=PROGRAM\\nightsky.txt\r\n",
         night + "[Create1]\r\n**Begin**\r\n0",
         "Nothing to apply: Patch file is invalid. Please load a valid ZARN mod-patch.",
         {{"1", "PROGRAM\\weather.txt", "not in place", {}},
          {"1", "create: PROGRAM\\nightsky.txt", "not checked", {}}}},
        {"empty file", "", "", "Nothing to apply: Error: No files to patch.", {}},
        {"missing support directory",
         "NumOperations=1\r\nNumCreate=0\r\nCopyPath=Gone\r\n" + weather12,
         night,
         "Nothing to apply: This MOD is missing a required support directory: Gone",
         {{"1", "PROGRAM\\weather.txt", "not checked", {}}, {"", "support: Gone", "not copied", {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        // Scene::Load would put an [Info] header in front, and the file would no longer be empty,
        // so this test writes the mod-patch and calls LoadMod itself.
        if (c.info.empty())
            s.patch = s.dir.Write("mod/mod.zarn", "");
        else
            s.patch = s.dir.Write("mod/mod.zarn", "[Info]\r\nTitle=T\r\n" + c.info + "\r\n" + c.blocks);
        LoadMod(s.patch, s.Game(), s.port, s.mod, s.view);
        ASSERT_FALSE(s.view.Enabled);
        // Neither direction can run after a failed load, so both must give the same caption and
        // rows, with no files and no diff.
        for (ModAction action : {ModAction::Install, ModAction::Uninstall}) {
            const ModPreview preview = PreviewModAction(s.mod.Plan, action);
            std::string caption = c.caption;
            // `ops` is indexed by operation number, so ops[2] is operation 2. It is read only
            // where the placeholder occurs, which keeps cases with fewer operations from indexing
            // past the end; 6 is the length of "{gone}".
            if (auto at = caption.find("{gone}"); at != std::string::npos)
                caption.replace(at, 6, s.mod.Plan.ops[2].targetPath);
            EXPECT_EQ(DetailsCaption(preview), caption);
            EXPECT_EQ(DetailsRows(preview), c.rows);
            EXPECT_TRUE(preview.files.empty());
            EXPECT_EQ(PreviewDiff(preview), "");
        }
    }
}

TEST(ModPreview, SupportDirectoryThatCannotBeReadIsAProblem) {
    Scene s;
    s.Load("NumOperations=0\r\nNumCreate=1\r\nCopyPath=Sky\r\nCreateFileName1=PROGRAM\\new.txt\r\n",
           Block("[Create1]", "new"));
    // The folder goes after loading and before the preview, so LoadMod still accepts it and the
    // failure arises when the preview reads the folder itself.
    std::filesystem::remove_all(s.dir.path() / "mod/Sky");
    const ModPreview preview = PreviewModAction(s.mod.Plan, ModAction::Install);
    EXPECT_NE(preview.problem, "");
    EXPECT_EQ(DetailsRows(preview).back(), (DetailsRow{"", "support: Sky", "cannot be copied", {}}));
}

// What the preview says each file becomes is what the action makes of it, file for file, and no
// other file changes: for an install and the un-install after it, on a tree whose support directory
// holds a name of 8-bit characters ("\x80" is the euro sign and "\xe9" an e with acute accent in code
// page 1252), a support file over an edited game file, created files old and new.
TEST(ModPreview, IsWhatTheActionWritesAlsoForEightBitSupportNames) {
    const std::string eightBit = "RESOURCE/Caf\xe9 \x80.txt";
    Scene s;
    s.dir.Write("mod/Sky/" + eightBit, "caf\xe9");
    // One name now has three contents: "x" in the game, "copied over" in the support directory and
    // "y" in the create block. The forecast must settle on the one the action leaves last.
    s.dir.Write("mod/Sky/PROGRAM/old.txt", "copied over");
    s.Load("NumOperations=2\r\nNumCreate=2\r\nCopyPath=Sky\r\nFileName1=PROGRAM\\weather.txt\r\n"
           "FileName2=PROGRAM\\weather.txt\r\nCreateFileName1=PROGRAM\\old.txt\r\n"
           "CreateFileName2=PROGRAM\\New\\new.txt\r\n",
           Block("[Search1]", "night = 8;") + Block("[Replace1]", "night = 12;") +
               Block("[Search2]", "fog = 1;") + Block("[Replace2]", "fog = 2;") + Block("[Create1]", "y") +
               Block("[Create2]", "new"));
    const std::filesystem::path game = s.dir.path() / "game";
    // The order matters: the second pass un-installs what the first one wrote. Nothing is reloaded
    // in between, so the plan and the view must be brought up to date by RunModAction for the next
    // assertion to hold.
    for (ModAction action : {ModAction::Install, ModAction::Uninstall}) {
        SCOPED_TRACE(action == ModAction::Install ? "install" : "un-install");
        ASSERT_EQ(ActionOf(s.view.Action), action) << s.view.Status;
        const ModPreview preview = PreviewModAction(s.mod.Plan, action);
        ASSERT_EQ(preview.problem, "");
        // Starting from the whole tree before the action keeps untouched files in the comparison,
        // so a change to a file the preview does not list fails too. If a name is listed twice,
        // the later entry wins.
        Tree expected = ReadTree(game);
        for (const PreviewFile& file : preview.files)
            expected[file.name] = file.after;
        if (action == ModAction::Install) {
            // Two files come from Scene and two from this test: a.txt, b/c.txt, the 8-bit name and
            // PROGRAM/old.txt.
            ASSERT_EQ(DetailsRows(preview).back().state, "4 files to copy");
            EXPECT_EQ(expected.at(eightBit), "caf\xe9") << "listed as the copy names it";
        }
        s.port.shown.clear();
        ASSERT_TRUE(RunModAction(s.patch, s.Game(), false, s.port, s.mod, s.view).Succeeded())
            << ::testing::PrintToString(s.port.Lines());
        EXPECT_EQ(ReadTree(game), expected);
    }
}
