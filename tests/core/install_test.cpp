/*
 * Runs the installer's action on small game directories and checks the bytes on disk, the messages
 * shown and the status afterwards. A Scene holds one game directory, one mod-patch and what
 * loading it gave. LoadMod works out a plan and the next action, and RunModAction carries that out
 * and updates the status, so loading has to come first and a second click does the reverse of the
 * first. The last tests go for failures: processes killed midway and disks that fill up, where a
 * game file may be wholly old or wholly new, but nothing between.
 */
#include "common/hash64.h"
#include "common/platform_file.h"
#include "core/game_lock.h"
#include "core/install.h"
#include "core/install_record.h"
#include "core/load_mod.h"
#include "patch_text.h"
#include "test_support.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <thread>
#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace zarn;
using namespace zarn::test;
namespace fs = std::filesystem;

namespace {

using Op = SearchReplace;
using Create = CreateEntry;

// Looks through the subfolders too and asks just for the mark within the name, which is less
// strict than IsTemporaryName: a leftover with a malformed ending would also be found.
std::vector<std::string> TempFilesBelow(const fs::path& root) {
    std::vector<std::string> temps;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.path().filename().string().find(".zarntmp.") != std::string::npos)
            temps.push_back(e.path().string());
    return temps;
}

// The system's texts of the failures that the tests provoke.
#ifdef _WIN32
const std::string kIsADirectory = platform::DescribeError(platform::NotAFileError());
const std::string kNotADirectory = platform::DescribeError(ERROR_DIRECTORY);
#else
const std::string kIsADirectory = "Is a directory";
const std::string kNotADirectory = "Not a directory";
#endif
// Taken from the platform's own description, because the wording differs between systems.
const std::string kAccessDenied = platform::DescribeError(platform::AccessDeniedError());
const std::string kMissingPath = platform::DescribeError(platform::MissingPathError());

// For the forked child, where nobody reads the messages: it keeps nothing and answers Ok to
// whatever is shown.
class SilentPort : public MessagePort {
public:
    Answer Show(const std::string&, const std::string&, Icon, Buttons) override { return Answer::Ok; }
};

// A game directory with "ENGINE.exe" and a mod-patch in a folder of its own beside it.
struct Scene {
    // The write also makes the "game" folder that the other members work in.
    Scene() { dir.Write("game/ENGINE.exe", ""); }

    // Writes the same mod.zarn each time, so a Scene has one mod-patch at a time. It has to be
    // loaded before a click, as the click goes by the plan in `mod`.
    void UsePatch(const std::vector<Op>& ops, const std::vector<Create>& creates = {},
                  const std::string& copyPath = "") {
        patch = dir.Write("mod/mod.zarn", MakePatch(ops, creates, copyPath));
    }
    // Loads the mod-patch; only the messages of what follows are kept.
    void Load() {
        LoadMod(patch, game, port, mod, view);
        port.shown.clear();
    }
    // Does not load again: the click uses the plan and action that the last load or click left.
    // Two clicks in a row therefore install and un-install, but a file changed in between stops
    // the second.
    ActionOutcome Click(bool backup) { return RunModAction(patch, game, backup, port, mod, view); }
    ActionOutcome LoadAndClick(bool backup) {
        Load();
        return Click(backup);
    }

    std::string Game(const std::string& relative) const { return dir.Read("game/" + relative); }
    std::string WriteGame(const std::string& relative, const std::string& content) const {
        return dir.Write("game/" + relative, content);
    }
    bool InGame(const std::string& relative) const { return fs::exists(dir.path() / "game" / relative); }
    // The path of a game file as the installer spells it: "/" between the parts of `relative` becomes
    // the system's separator.
    std::string GamePath(const std::string& relative) const {
        // make_preferred touches the relative part alone and changes nothing on POSIX, where "/"
        // is already the system's separator.
        return platform::FromFsPath(dir.path() / "game" / fs::path(relative).make_preferred());
    }
    std::map<std::string, std::string> GameFiles() const { return ReadTree(dir.path() / "game"); }

    TempDir dir;
    // Must stay below dir, whose path it reads while the members are initialised in the order of
    // their declaration.
    const std::string game = platform::FromFsPath(dir.path() / "game");
    std::string patch;
    ScriptedPort port;
    LoadedMod mod;
    InstallerView view;
};

// Deriving from Scene lets the test bodies use its members by their bare names. GoogleTest makes a
// new fixture for every test; tests that loop over cases use a Scene of their own for each case
// instead.
class InstallTest : public ::testing::Test, protected Scene {};

const ShownMessage kInstallCompleted{"Install Completed", kInstallerTitle, Icon::None, Buttons::Ok};
const ShownMessage kUninstallCompleted{"Un-Install Completed", kInstallerTitle, Icon::None, Buttons::Ok};

const std::string kWeather =
    "// weather\r\nfloat dayLength = 16.0;\r\nfloat nightLength = 8.0;\r\nint rain = 20;\r\n";
const Op kNightOp{"PROGRAM\\weather.txt", "float nightLength = 8.0;", "float nightLength = 12.0;"};
const Create kSkyCreate{"PROGRAM\\nightsky.txt", "starCount = 400\r\nmoonPhase = 1"};

} // namespace

TEST_F(InstallTest, InstallThenLoadModShowsAlreadyInstalledWithExactBytes) {
    WriteGame("PROGRAM/weather.txt", kWeather);
    UsePatch({kNightOp}, {kSkyCreate});
    Load();
    ASSERT_EQ(view.Status, kStatusNotInstalled);

    EXPECT_TRUE(Click(false).Succeeded());
    EXPECT_EQ(port.shown, std::vector<ShownMessage>{kInstallCompleted});
    EXPECT_EQ(Game("PROGRAM/weather.txt"),
              "// weather\r\nfloat dayLength = 16.0;\r\nfloat nightLength = 12.0;\r\nint rain = 20;\r\n");
    EXPECT_EQ(Game("PROGRAM/nightsky.txt"), "starCount = 400\r\nmoonPhase = 1");
    // The action brings the view up to date by itself, without a new load, so the button is ready
    // for the reverse step.
    EXPECT_EQ(view.Status, kStatusAlreadyInstalled);
    EXPECT_EQ(view.Action, "Un-Install");
    EXPECT_TRUE(view.Enabled);
    EXPECT_TRUE(TempFilesBelow(game).empty());
}

TEST_F(InstallTest, UninstallRestoresOriginalBytesAndLeavesCreatedAndSupportFiles) {
    WriteGame("PROGRAM/weather.txt", kWeather);
    dir.Write("mod/NightSky/RESOURCE/Sky/stars.txt", "stars\r\n");
    UsePatch({kNightOp}, {kSkyCreate}, "NightSky\\");
    LoadAndClick(false);
    ASSERT_EQ(view.Action, "Un-Install");
    // Takes away a file that the install had copied. It is there again after the un-install, which
    // shows that the copy also runs then.
    fs::remove(GamePath("RESOURCE/Sky/stars.txt"));
    port.shown.clear();

    EXPECT_TRUE(Click(false).Succeeded());
    EXPECT_EQ(port.shown, std::vector<ShownMessage>{kUninstallCompleted});
    EXPECT_EQ(Game("PROGRAM/weather.txt"), kWeather);
    EXPECT_EQ(Game("PROGRAM/nightsky.txt"), "starCount = 400\r\nmoonPhase = 1");
    // The support directory is copied again before the un-install.
    EXPECT_EQ(Game("RESOURCE/Sky/stars.txt"), "stars\r\n");
    // The edit is out, but the created file is still there and counts as in place, so the
    // mod-patch is now half installed.
    EXPECT_EQ(view.Status, kStatusPartial);
    EXPECT_EQ(view.Action, "Install");
}

TEST_F(InstallTest, UninstallOfCreateOnlyPatchLeavesItAlreadyInstalled) {
    UsePatch({}, {kSkyCreate});
    LoadAndClick(false);
    ASSERT_EQ(view.Action, "Un-Install");
    port.shown.clear();
    EXPECT_TRUE(Click(false).Succeeded());
    EXPECT_EQ(port.shown, std::vector<ShownMessage>{kUninstallCompleted});
    EXPECT_TRUE(InGame("PROGRAM/nightsky.txt"));
    // There is no text to turn back and the created file stays, so the status is the same as
    // before the un-install.
    EXPECT_EQ(view.Status, kStatusAlreadyInstalled);
}

TEST_F(InstallTest, OnlyTheFirstOccurrenceIsReplacedAndTurnedBack) {
    WriteGame("a.txt", "A x=1;\r\nB x=1;\r\n");
    UsePatch({{"a.txt", "x=1;", "x=2;"}});
    LoadAndClick(false);
    EXPECT_EQ(Game("a.txt"), "A x=2;\r\nB x=1;\r\n");
    // The new third line holds the replace text too. Loading again is needed, because the file no
    // longer matches the plan. Of the two "x=2;" the first, on line A, is turned back, and line C
    // stays.
    WriteGame("a.txt", Game("a.txt") + "C x=2;\r\n");
    LoadAndClick(false);
    EXPECT_EQ(Game("a.txt"), "A x=1;\r\nB x=1;\r\nC x=2;\r\n");
}

TEST_F(InstallTest, TwoOperationsOnOneFileRunInOrderEachOnTheResultOfTheOneBefore) {
    WriteGame("a.txt", "alpha|beta");
    // The second search text first occurs in what the first operation put in.
    UsePatch({{"a.txt", "alpha", "beta!"}, {"a.txt", "beta", "delta"}});
    // The first operation makes "beta!|beta". The second then finds its "beta" at the start,
    // inside the text just put in, and makes "delta!|beta"; the original "beta" after the bar is
    // not touched.
    LoadAndClick(true);
    EXPECT_EQ(Game("a.txt"), "delta!|beta");
    EXPECT_EQ(Game("a.txt.bak"), "alpha|beta");
    // Two operations on one file are one edit to the backup: it is made once, from the content
    // before both.
    EXPECT_FALSE(InGame("a.txt.ba1"));
}

TEST_F(InstallTest, PartialInstallAppliesOnlyMissingOperationsButWritesEveryCreatedFile) {
    // Operation 1 is in place (its replace text is there), although its search text is there too.
    WriteGame("a.txt", "cat dog sun");
    WriteGame("PROGRAM/nightsky.txt", "edited by the player");
    // "dog" is in the file, so the first operation counts as made and "cat" stays; "sun" is still
    // to be replaced. The created file is written whatever it holds, so the player's edit of it is
    // lost.
    UsePatch({{"a.txt", "cat", "dog"}, {"a.txt", "sun", "moon"}}, {kSkyCreate, {"new.txt", "new"}});
    Load();
    ASSERT_EQ(view.Status, kStatusPartial);
    EXPECT_TRUE(Click(false).Succeeded());
    EXPECT_EQ(Game("a.txt"), "cat dog moon");
    EXPECT_EQ(Game("PROGRAM/nightsky.txt"), kSkyCreate.text);
    EXPECT_EQ(Game("new.txt"), "new");
    EXPECT_EQ(view.Status, kStatusAlreadyInstalled);
}

TEST(BackupName, FirstFreeNameOfBakThenBa1ToBa10AndOn) {
    const struct {
        int existing; // how many of .bak, .ba1, .ba2, ... exist already
        const char* expected;
    } cases[] = {{0, ".bak"}, {1, ".ba1"}, {2, ".ba2"}, {9, ".ba9"}, {10, ".ba10"}, {11, ".ba11"}};
    // With none there the name ends in .bak; with n there it ends in .ba and n, with no leading
    // zero and no limit at one digit, as 10 and 11 show.
    for (const auto& c : cases) {
        TempDir dir;
        const std::string file = dir.Write("weather.txt", "x");
        for (int i = 0; i < c.existing; ++i)
            dir.Write(i == 0 ? "weather.txt.bak" : "weather.txt.ba" + std::to_string(i), "old");
        EXPECT_EQ(NextBackupName(file), file + c.expected) << c.existing << " existing";
    }
}

TEST_F(InstallTest, EveryClickWithTheBoxAddsOneBackupAlsoAtUninstall) {
    WriteGame("PROGRAM/weather.txt", kWeather);
    WriteGame("PROGRAM/weather.txt.bak", "oldest");
    // Together with .bak the names up to .ba9 are taken, so the first click must go on to .ba10.
    for (int i = 1; i <= 9; ++i)
        WriteGame("PROGRAM/weather.txt.ba" + std::to_string(i), "older");
    UsePatch({kNightOp});
    LoadAndClick(true);
    const std::string installed = Game("PROGRAM/weather.txt");
    EXPECT_EQ(Game("PROGRAM/weather.txt.ba10"), kWeather);
    // This click un-installs, and its backup holds the patched file: a backup is what the click
    // found, not the game's original.
    Click(true);
    EXPECT_EQ(Game("PROGRAM/weather.txt.ba11"), installed);
    EXPECT_EQ(Game("PROGRAM/weather.txt"), kWeather);
    EXPECT_EQ(Game("PROGRAM/weather.txt.bak"), "oldest");
}

TEST_F(InstallTest, NoBackupWithoutTheBox) {
    WriteGame("PROGRAM/weather.txt", kWeather);
    WriteGame("PROGRAM/nightsky.txt", "old sky");
    WriteGame("RESOURCE/stars.txt", "old stars");
    dir.Write("mod/Sky/RESOURCE/stars.txt", "new stars");
    UsePatch({kNightOp}, {kSkyCreate}, "Sky");
    LoadAndClick(false);
    Click(false);
    // ".ba" covers .bak as well as the numbered names. The files are an edited one, a created one
    // and a copied one, so none of the three ways of writing leaves a backup unasked.
    for (const auto& [name, content] : GameFiles())
        EXPECT_EQ(name.find(".ba"), std::string::npos) << name;
}

TEST_F(InstallTest, EditedFileNamedLikeCreateListIsBackedUpButCreatedFilesAreNot) {
    WriteGame("createlist.txt", "one");
    // The created file's name is the tail of the edited file's name, so a comparison by part of
    // the name would take one for the other. list.txt did not exist before, so there is nothing of
    // it to back up.
    UsePatch({{"createlist.txt", "one", "two"}}, {{"list.txt", "new"}});
    LoadAndClick(true);
    EXPECT_EQ(Game("createlist.txt.bak"), "one");
    EXPECT_FALSE(InGame("list.txt.bak"));
}

TEST_F(InstallTest, OneBackupPerFilePerClickHoweverManyOperationsOrSpellingsNameIt) {
    WriteGame("PROGRAM/a.txt", "1 2 3");
#ifdef _WIN32
    // Letter case makes no other file on Windows, where a link would need a privilege.
    const std::string other = "program\\A.TXT";
#else
    const std::string other = "LINK\\a.txt";
    // Both spellings now lead to one file on disk, while the mod-patch names them as two.
    fs::create_directory_symlink("PROGRAM", GamePath("LINK"));
#endif
    UsePatch({{"PROGRAM\\a.txt", "1", "one"}, {other, "2", "two"}, {"PROGRAM\\a.txt", "3", "three"}});
    Load();
    // The list goes by spelling and shows both names; the backup goes by the file on disk and is
    // made once.
    ASSERT_EQ(view.Files, (std::vector<std::string>{"PROGRAM\\a.txt", other}));
    EXPECT_TRUE(Click(true).Succeeded());
    // All three replacements are there, so the operation under the other spelling worked on the
    // same content as its neighbours and did not overwrite them with a copy of its own.
    EXPECT_EQ(Game("PROGRAM/a.txt"), "one two three");
    EXPECT_EQ(Game("PROGRAM/a.txt.bak"), "1 2 3");
    EXPECT_FALSE(InGame("PROGRAM/a.txt.ba1"));
#ifndef _WIN32
    // The edit went through the link to the file behind it; the link was not replaced by a folder.
    EXPECT_TRUE(fs::is_symlink(GamePath("LINK")));
#endif
}

TEST_F(InstallTest, OriginalsReplacedBySupportCopyOrCreateAreBackedUpOnceUnlessUnchanged) {
    WriteGame("PROGRAM/weather.txt", kWeather);
    WriteGame("RESOURCE/stars.txt", "old stars");
    WriteGame("PROGRAM/nightsky.txt", "old sky");
    WriteGame("same.txt", "same");
    dir.Write("mod/Sky/RESOURCE/stars.txt", "new stars");
    // same.txt is created with the bytes that it already has, so nothing is lost by writing it and
    // no backup is due.
    UsePatch({kNightOp}, {kSkyCreate, {"same.txt", "same"}}, "Sky");
    LoadAndClick(true);
    EXPECT_EQ(Game("RESOURCE/stars.txt.bak"), "old stars");
    EXPECT_EQ(Game("PROGRAM/nightsky.txt.bak"), "old sky");
    EXPECT_FALSE(InGame("same.txt.bak"));

    Click(true); // un-install: the support copy changes nothing now
    Click(true); // install again: the created files change nothing now
    EXPECT_FALSE(InGame("RESOURCE/stars.txt.ba1"));
    EXPECT_FALSE(InGame("PROGRAM/nightsky.txt.ba1"));
    // The three clicks gave weather.txt the backups .bak, .ba1 and .ba2. The third holds the
    // original again, because the un-install before it had put that back.
    EXPECT_EQ(Game("PROGRAM/weather.txt.ba2"), kWeather); // the edited file: one per click
}

TEST(Install, TextNotFoundExactlyIsLeftOutAndReported) {
    const struct {
        const char* name;
        std::string original, afterLoad; // afterLoad empty: the file stays as it was
        const char* statusAfter;
    } cases[] = {
        {"search text only in another letter case", "FLOAT X = 1;\r\nfoo\r\n", "", kStatusPartial},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene t;
        t.WriteGame("a.txt", c.original);
        t.UsePatch({{"a.txt", "float x = 1;", "float x = 2;"}, {"a.txt", "foo", "bar"}});
        t.Load();
        ASSERT_EQ(t.view.Status, kStatusNotInstalled);
        if (!c.afterLoad.empty())
            t.WriteGame("a.txt", c.afterLoad);
        const std::string before = t.Game("a.txt");

        EXPECT_FALSE(t.Click(false).Succeeded());
        // "foo" and its line end are the last 5 bytes. Cutting them off and adding "bar" gives the
        // expected file: the second operation is made although the first one failed.
        EXPECT_EQ(t.Game("a.txt"), before.substr(0, before.size() - 5) + "bar\r\n");
        ASSERT_GE(t.port.shown.size(), 1u);
        EXPECT_EQ(t.port.shown[0],
                  (ShownMessage{"Install finished with errors. These operations or files failed:\n"
                                "Search & Replace operation #1: the text to search for was not found in \"" +
                                    t.GamePath("a.txt") + "\"",
                                kInstallerTitle, Icon::Critical, Buttons::Ok}));
        // One of the two operations is now in place, hence partial.
        EXPECT_EQ(t.view.Status, c.statusAfter);
    }
}

// A game file that is not the one LoadMod planned from any more (changed, replaced, gone) stops the
// click before anything is written, the support copy and the backups included; the status is worked
// out anew, and the next click goes on from it.
TEST(Install, FileChangedSinceLoadingStopsBeforeAnythingIsWritten) {
    // In the first case a.txt holds neither the search text nor the replace text afterwards, which
    // the new status tells as a data error. In the other two the bytes are the same, so comparing
    // contents would not notice the change; it has to be seen from the file itself.
    const struct {
        const char* name;
        std::function<void(Scene&)> change;
        const char* statusAfter;
    } cases[] = {
        {"another content", [](Scene& t) { t.WriteGame("a.txt", "float x = 3;\r\nfoo\r\n"); },
         kStatusDataError},
        {"the same bytes written anew", [](Scene& t) { t.WriteGame("a.txt", t.Game("a.txt")); },
         kStatusNotInstalled},
        {"replaced by another file",
         [](Scene& t) {
             // The rename puts a different file under the old name, with the same bytes.
             t.WriteGame("a.txt.new", t.Game("a.txt"));
             fs::rename(t.GamePath("a.txt.new"), t.GamePath("a.txt"));
         },
         kStatusNotInstalled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene t;
        t.WriteGame("a.txt", "float x = 1;\r\nfoo\r\n");
        t.WriteGame("b.txt", "b = 1;\r\n");
        t.dir.Write("mod/Support/DATA/extra.txt", "extra");
        // b.txt comes first and is unchanged. If each file were checked just before its own edit,
        // b.txt would already be written when a.txt turns out to have changed.
        t.UsePatch({{"b.txt", "b = 1;", "b = 2;"}, {"a.txt", "float x = 1;", "float x = 2;"}},
                   {{"new.txt", "new"}}, "Support");
        t.Load();
        ASSERT_EQ(t.view.Status, kStatusNotInstalled);
        // A file's time of change is kept to the nanosecond here, but not everywhere: make it plainly later.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        c.change(t);
        // Read after the change, so what is compared is the effect of the click alone.
        const Tree before = ReadTree(t.dir.path() / "game");

        // The click asks for backups too, so a backup made before the check would show up as a new
        // file in the comparison below.
        const ActionOutcome outcome = t.Click(true);
        EXPECT_TRUE(outcome.stopped);
        ASSERT_FALSE(t.port.shown.empty());
        EXPECT_EQ(
            t.port.shown[0],
            (ShownMessage{"The file \"" + t.GamePath("a.txt") +
                              "\" changed after the mod-patch was loaded; the status is worked out anew from "
                              "the files as they are now.\nThe install was stopped; no game file was edited.",
                          "Error: File Changed", Icon::Critical, Buttons::Ok}));
        Tree after = ReadTree(t.dir.path() / "game");
        EXPECT_EQ(after, before);
        EXPECT_EQ(t.view.Status, c.statusAfter);
    }
}

TEST_F(InstallTest, DeletionIsAppliedAndLeftInPlaceByUninstallWithOneNotice) {
    WriteGame("a.txt", "keep DROP end");
    WriteGame("b.txt", "aXb");
    UsePatch({{"a.txt", "DROP ", ""}, {"b.txt", "X", ""}, {"a.txt", "keep", "kept"}});
    Load();
    // An empty replace text occurs in any file, so finding it says nothing; the deletions have to
    // be judged in another way for this status to come out.
    ASSERT_EQ(view.Status, kStatusNotInstalled);
    EXPECT_TRUE(Click(false).Succeeded());
    // The first operation leaves "keep end", and the third turns "keep" into "kept".
    EXPECT_EQ(Game("a.txt"), "kept end");
    EXPECT_EQ(Game("b.txt"), "ab");
    ASSERT_EQ(view.Status, kStatusAlreadyInstalled);
    port.shown.clear();

    EXPECT_TRUE(Click(false).Succeeded());
    // Just the third operation can be turned back. "DROP " does not return, and the notice names
    // both deletions in one message, ahead of the completion.
    EXPECT_EQ(Game("a.txt"), "keep end");
    EXPECT_EQ(Game("b.txt"), "ab");
    EXPECT_EQ(port.shown,
              (std::vector<ShownMessage>{
                  {"Search & Replace operations #1, #2 delete text. The un-install cannot know where "
                   "that text stood, so it leaves those changes in place.",
                   kInstallerTitle, Icon::None, Buttons::Ok},
                  kUninstallCompleted}));
    // The deletions are still in place and the third operation is not, which makes the status
    // partial.
    EXPECT_EQ(view.Status, kStatusPartial);
}

TEST(Install, SupportCopyFailureStopsBeforeAnythingElseIsChanged) {
    const struct {
        const char* name;
        std::string reason;
        // A plain function pointer is enough here, as the lambdas capture nothing.
        void (*breakIt)(Scene&);
    } cases[] = {
        {"support directory vanished", kMissingPath,
         [](Scene& t) { fs::rename(t.dir.path() / "mod/Sky", t.dir.path() / "mod/Gone"); }},
        {"support file over a read-only game file", kAccessDenied,
         [](Scene& t) { fs::permissions(t.GamePath("RESOURCE/stars.txt"), fs::perms::owner_read); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene t;
        t.WriteGame("PROGRAM/weather.txt", kWeather);
        t.WriteGame("RESOURCE/stars.txt", "old stars");
        t.dir.Write("mod/Sky/RESOURCE/moon.txt", "moon");
        t.dir.Write("mod/Sky/RESOURCE/stars.txt", "new stars");
        t.dir.Write("mod/Sky/NEW/sun.txt", "sun");
        t.UsePatch({kNightOp}, {kSkyCreate}, "Sky");
        t.Load();
        // Broken after the load, so the plan was made while everything was in order and the
        // failure falls into the action itself.
        c.breakIt(t);
        const auto before = t.GameFiles();

        EXPECT_TRUE(t.Click(true).stopped);
        ASSERT_GE(t.port.shown.size(), 1u);
        EXPECT_EQ(t.port.shown[0].title, "Error: Copy Failed");
        EXPECT_EQ(t.port.shown[0].icon, Icon::Critical);
        EXPECT_NE(t.port.shown[0].text.find(c.reason), std::string::npos) << t.port.shown[0].text;
        // moon.txt and sun.txt could have been copied, and the backups could have been made.
        // Nothing of this stays when one part of the copy fails.
        EXPECT_EQ(t.GameFiles(), before);
        // Asked for by itself: a folder that was made for the copy and then emptied would hold no
        // file to compare.
        EXPECT_FALSE(t.InGame("NEW"));
        EXPECT_TRUE(TempFilesBelow(t.game).empty());
    }
}

TEST_F(InstallTest, CreatedFileInMissingFoldersIsWrittenInsideTheGameDirectory) {
    // Neither NEW nor DEEP exists, so the folders have to be made before the file can be written.
    UsePatch({}, {{"NEW\\DEEP\\file.txt", "deep"}});
    EXPECT_TRUE(LoadAndClick(false).Succeeded());
    EXPECT_EQ(Game("NEW/DEEP/file.txt"), "deep");
    EXPECT_EQ(view.Status, kStatusAlreadyInstalled);
}

TEST_F(InstallTest, CreateThatCannotBeWrittenIsReportedAndThePassGoesOn) {
    WriteGame("PROGRAM/weather.txt", kWeather);
    fs::create_directories(GamePath("PROGRAM/folder.txt"));
    // The first created file would replace a folder, and the second would need the file
    // weather.txt to be a folder. Neither can be done, while the third has nothing in its way.
    UsePatch({kNightOp},
             {{"PROGRAM\\folder.txt", "x"}, {"PROGRAM\\weather.txt\\inner.txt", "y"}, kSkyCreate});
    ActionOutcome outcome = LoadAndClick(false);
    EXPECT_EQ(outcome.failures,
              (std::vector<std::string>{
                  "Create operation #1: " + kIsADirectory + ": " + GamePath("PROGRAM/folder.txt"),
                  "Create operation #2: " + kNotADirectory + ": " + GamePath("PROGRAM/weather.txt")}));
    // One message for each failure as it happens, then the summary with both.
    ASSERT_EQ(port.shown.size(), 3u);
    EXPECT_EQ(port.shown[0].title, "Error!");
    EXPECT_EQ(port.shown[1].title, "Error!");
    EXPECT_EQ(port.shown[2].icon, Icon::Critical);
    EXPECT_EQ(Game("PROGRAM/nightsky.txt"), kSkyCreate.text);
    // The edit is made as well: a failure to create a file does not take it back, unlike a failed
    // copy or backup, which stops the action.
    EXPECT_NE(Game("PROGRAM/weather.txt"), kWeather);
}

TEST_F(InstallTest, BackupThatCannotBeMadeStopsBeforeAnyGameFileIsEdited) {
#ifdef _WIN32
    GTEST_SKIP() << "a game file whose backup's name is too long has a path too long for the ANSI calls";
#else
    // The backup's name is longer than a file name may be.
    const std::string longName = std::string(NAME_MAX - 4, 'w') + ".txt";
    // With its ending the long name has exactly NAME_MAX bytes, so the game file can be made, but
    // ".bak" would add four more.
    WriteGame("a.txt", "a");
    WriteGame(longName, "long");
    UsePatch({{"a.txt", "a", "b"}, {longName, "long", "short"}}, {kSkyCreate});
    Load();
    ASSERT_EQ(view.Status, kStatusNotInstalled);
    const auto before = GameFiles();

    EXPECT_TRUE(Click(true).stopped);
    ASSERT_GE(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].title, "Error: Backup Failed");
    EXPECT_EQ(port.shown[0].icon, Icon::Critical);
    EXPECT_EQ(port.shown[0].text.rfind(
                  "The backup of \"" + GamePath(longName) + "\" could not be made: File name too long", 0),
              0u)
        << port.shown[0].text;
    // a.txt could have been backed up without trouble, yet no backup of it and no edit is left.
    // The backups have to succeed for all files before the first edit is written.
    EXPECT_EQ(GameFiles(), before);
    EXPECT_TRUE(TempFilesBelow(game).empty());
    EXPECT_EQ(view.Status, kStatusNotInstalled);
#endif
}

TEST_F(InstallTest, ReadOnlyGameFileIsReportedAndUnchanged) {
    WriteGame("a.txt", "one");
    WriteGame("b.txt", "two");
    // On POSIX a rename over a file asks for write permission on the folder, not on the file. The
    // refusal for a read-only file therefore has to come from the installer and not from the
    // rename.
    fs::permissions(GamePath("a.txt"), fs::perms::owner_read | fs::perms::group_read);
    UsePatch({{"a.txt", "one", "1"}, {"b.txt", "two", "2"}});
    ActionOutcome outcome = LoadAndClick(false);
    EXPECT_FALSE(outcome.Succeeded());
    const std::string error = kAccessDenied + ": " + GamePath("a.txt");
    EXPECT_EQ(port.shown,
              (std::vector<ShownMessage>{{error, "Error!", Icon::Critical, Buttons::Ok},
                                         {"Install finished with errors. These operations or files failed:\n"
                                          "Search & Replace operation #1: " +
                                              error,
                                          kInstallerTitle, Icon::Critical, Buttons::Ok}}));
    EXPECT_EQ(Game("a.txt"), "one");
#ifdef _WIN32 // the read-only attribute, which reads as no write bit
    EXPECT_EQ(fs::status(GamePath("a.txt")).permissions() & fs::perms::owner_write, fs::perms::none);
#else
    EXPECT_EQ(fs::status(GamePath("a.txt")).permissions(), fs::perms::owner_read | fs::perms::group_read);
#endif
    // The failure of a.txt does not hold back b.txt, so the status ends as partial.
    EXPECT_EQ(Game("b.txt"), "2");
    EXPECT_TRUE(TempFilesBelow(game).empty());
    EXPECT_EQ(view.Status, kStatusPartial);
}

TEST_F(InstallTest, EditedFileKeepsItsPermissionBits) {
#ifdef _WIN32
    GTEST_SKIP() << "the permission bits are POSIX's; TextFileOnWindows checks the attributes kept";
#endif
    WriteGame("a.txt", "one");
    // Read for others but not for the group is a mode that a newly made file would hardly get by
    // itself, so it shows that the bits were carried over to the file that replaces the original.
    fs::permissions(GamePath("a.txt"),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    UsePatch({{"a.txt", "one", "1"}});
    EXPECT_TRUE(LoadAndClick(false).Succeeded());
    EXPECT_EQ(fs::status(GamePath("a.txt")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
}

#ifndef _WIN32 // fork, SIGKILL and a small tmpfs
namespace {

// A game tree of many files with many operations, created files (some over existing ones, some in
// missing folders) and a support directory (some of its files over existing ones).
struct BigMod {
    // Both maps have the form that WriteTree takes, and `game` is compared with what ReadTree
    // gives back.
    std::map<std::string, std::string> game, support; // relative path with "/" → bytes
    std::vector<Op> ops;
    std::vector<Create> creates;
};

// Gives the same files and operations on every call, so the reference install and the killed ones
// start from equal trees.
BigMod MakeBigMod() {
    BigMod big;
    big.game["ENGINE.exe"] = "";
    for (int f = 0; f < 40; ++f) {
        const std::string name = "file" + std::to_string(f) + ".txt";
        std::string text;
        for (int j = 0; j < 300; ++j) {
            // The numbers of file and line make each line one of a kind, so the first occurrence
            // of a search text is also the one that is meant.
            const std::string line = "line " + std::to_string(f) + "." + std::to_string(j) + ": value = ";
            text += line + std::to_string(j) + ";\r\n";
            if (j % 30 == 0)
                big.ops.push_back({"PROGRAM\\" + name, line + std::to_string(j) + ";",
                                   line + std::to_string(j * 10) + "; // patched"});
        }
        big.game["PROGRAM/" + name] = text;
    }
    for (int c = 0; c < 40; ++c) {
        const std::string n = std::to_string(c);
        // Even numbers give new files below NEW, in SUB0 or SUB2; odd ones replace files that the
        // game already has. That makes 20 of each kind.
        if (c % 2 == 0) {
            big.creates.push_back({"NEW\\SUB" + std::to_string(c % 4) + "\\c" + n + ".txt", "created " + n});
        } else {
            big.game["DATA/d" + n + ".txt"] = "old d" + n;
            big.creates.push_back({"DATA\\d" + n + ".txt", "new d" + n});
        }
    }
    for (int k = 0; k < 20; ++k) {
        const std::string n = std::to_string(k);
        big.support["SUPPORT/s" + n + ".txt"] = std::string(2000, static_cast<char>('a' + k)) + n;
        // Every second support file replaces a game file, so the copy is seen both adding files
        // and replacing them.
        if (k % 2 == 1)
            big.game["SUPPORT/s" + n + ".txt"] = "old s" + n;
    }
    return big;
}

} // namespace

namespace {

// A tmpfs of the given size, mounted for one test and always unmounted at its end.
class SmallDisk {
public:
    // A mount that cannot be made leaves the reason in problem_ instead of failing. The caller
    // decides whether to skip the test or to work elsewhere.
    explicit SmallDisk(const std::string& size) : mountPoint_((dir_.path() / "disk").string()) {
        fs::create_directory(mountPoint_);
        if (::geteuid() != 0) {
            problem_ = "needs root to mount a small tmpfs";
            return;
        }
        if (::mount("tmpfs", mountPoint_.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0) {
            problem_ = std::string("cannot mount a small tmpfs: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    // The body runs before the members are destroyed, so the disk is unmounted before dir_ goes.
    // MNT_DETACH takes it out of the tree even when something on it is still open.
    ~SmallDisk() {
        if (mounted_)
            ::umount2(mountPoint_.c_str(), MNT_DETACH);
    }
    // A copy would unmount the same place a second time.
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    const std::string& problem() const { return problem_; }
    const std::string& path() const { return mountPoint_; }

private:
    // Must stay above mountPoint_, which is built from its path.
    TempDir dir_;
    std::string mountPoint_;
    std::string problem_;
    bool mounted_ = false;
};

} // namespace
#endif

TEST(InstallKill, EveryGameFileIsWholeOldOrWholeNewAfterSigkillAtAnyMoment) {
#ifdef _WIN32
    GTEST_SKIP() << "needs fork and SIGKILL";
#else
    // A kill ends the process, not the system, so flushing plays no part here: a tmpfs, where it
    // costs nothing, keeps the many runs quick.
    SmallDisk disk("256m");
    TempDir temp;
    // Without the small disk the test still runs, in an ordinary temporary directory.
    const fs::path base = disk.problem().empty() ? fs::path(disk.path()) : temp.path();
    const BigMod big = MakeBigMod();
    const std::string patch = (base / "mod/big.zarn").string();
    // The mod-patch and its support directory are written once and shared by all runs; each run
    // gets a game tree of its own.
    WriteTree(base / "mod", {{"big.zarn", MakePatch(big.ops, big.creates, "Support")}});
    WriteTree(base / "mod/Support", big.support);

    // A child that installs, from fork to exit; its new files are what every file may become.
    auto installInChild = [&](const fs::path& root) {
        // A failed fork gives -1, which goes back to the caller; both callers check for it before
        // they use the number.
        const pid_t child = ::fork();
        if (child == 0) {
            SilentPort port;
            LoadedMod mod;
            InstallerView view;
            std::string busy;
            const auto lock = GameLock::Acquire(root.string(), 0, busy);
            LoadMod(patch, root.string(), port, mod, view);
            // The action runs if the load offers an install and not otherwise. The result leaves
            // as the exit code, since a failed expectation in the child would not reach the
            // parent's test.
            const bool ok = view.Action == "Install" &&
                            RunModAction(patch, root.string(), true, port, mod, view).Succeeded();
            ::_exit(ok ? 0 : 1);
        }
        return child;
    };
    const fs::path reference = base / "reference";
    WriteTree(reference, big.game);
    const auto start = std::chrono::steady_clock::now();
    // This run is not killed. It gives the new content of every file and the time that one install
    // takes, from which the delays are drawn.
    const pid_t referenceChild = installInChild(reference);
    ASSERT_GE(referenceChild, 0);
    int referenceStatus = 0;
    ::waitpid(referenceChild, &referenceStatus, 0);
    const auto duration = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(WIFEXITED(referenceStatus) && WEXITSTATUS(referenceStatus) == 0);
    const auto newFiles = ReadTree(reference);

    // The seed is shown with each failing run, so the sequence of random numbers can be had again.
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    // One and a half times the measured duration plus 1000 microseconds: an install of 200 ms
    // gives delays from 0 to 301000. Reaching past the end lets some kills come after the last
    // write.
    const auto longest =
        std::chrono::duration_cast<std::chrono::microseconds>(duration * 3 / 2).count() + 1000;
    std::uniform_int_distribution<long> delay(0, longest);
    int untouched = 0, finished = 0, between = 0, leftBehind = 0;
#ifdef __SANITIZE_ADDRESS__
    constexpr int kRuns = 20; // each run is several times slower there
#else
    constexpr int kRuns = 50;
#endif
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE("run " + std::to_string(run) + ", seed " + std::to_string(seed));
        const fs::path root = base / ("run" + std::to_string(run));
        WriteTree(root, big.game);
        const long wait = delay(random);
        const pid_t child = installInChild(root);
        // A child that has already finished keeps its process number until waitpid collects it, so
        // the late kill cannot hit another process.
        ASSERT_GE(child, 0);
        ::usleep(static_cast<useconds_t>(wait));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        const auto after = ReadTree(root);
        // Counts just the files whose content tells old from new; one that is the same in both,
        // such as ENGINE.exe, says nothing about how far the install came.
        int olds = 0, news = 0;
        for (const auto& [relative, content] : after) {
            if (relative.find(".zarntmp.") != std::string::npos || relative.rfind(".zarnmod/", 0) == 0)
                continue; // a kill leaves the temporaries it was writing, and the list of them
            auto old = big.game.find(relative);
            auto now = newFiles.find(relative);
            const bool isOld = old != big.game.end() && old->second == content;
            const bool isNew = now != newFiles.end() && now->second == content;
            // Backups and newly created files are known from the reference install and count as
            // new. A file cut short, or one with a name that neither tree has, matches nothing and
            // fails here.
            EXPECT_TRUE(isOld || isNew) << relative;
            olds += isOld && !isNew;
            news += isNew && !isOld;
        }
        for (const auto& [relative, content] : big.game)
            EXPECT_EQ(after.count(relative), 1u) << relative << " is gone";
        // The install record is written with the edited files: when there is one, it is whole and
        // every file it names holds what it says was written last.
        InstallRecord record;
        bool exists = false;
        std::string problem;
        EXPECT_TRUE(LoadRecord(root.string(), record, exists, problem)) << problem;
        // With no record yet, the list of states is empty and nothing is checked. Otherwise a
        // record that ran ahead of the files would name a hash that the file does not have.
        for (const RecordedState& state : record.states) {
            auto file = after.find(state.file);
            EXPECT_TRUE(file != after.end() && Hash64(file->second) == state.hash) << state.file;
        }
        (news == 0 ? untouched : olds == 0 ? finished : between)++;

        // The status tells of the temporaries left, and the next run removes them, and only them.
        const std::vector<std::string> temps = TempFilesBelow(root);
        leftBehind += !temps.empty();
        // The notice has to be there exactly when temporaries are: one left outside the list, or a
        // notice with none left, fails.
        EXPECT_EQ(LeftoverTemporariesNotice(root.string()).empty(), temps.empty());
        {
            std::string busy;
            // Taking the lock does the clean-up. The block ends the holder's life before the tree
            // is looked at again.
            const auto next = GameLock::Acquire(root.string(), 0, busy);
            ASSERT_TRUE(next) << busy;
            EXPECT_EQ(next->RemovedTemporaries(), temps.size());
        }
        EXPECT_TRUE(TempFilesBelow(root).empty());
        EXPECT_TRUE(LeftoverTemporariesNotice(root.string()).empty());
        auto cleaned = ReadTree(root);
        for (auto& [relative, content] : after) {
            if (relative.find(".zarntmp.") == std::string::npos && relative.rfind(".zarnmod/", 0) != 0) {
                EXPECT_EQ(cleaned[relative], content) << relative << " changed in the clean-up";
            }
        }
        // Each run's tree is removed at once, so that the runs do not fill up the disk together.
        fs::remove_all(root);
    }
    // How the kills spread depends on the machine's speed, so the counts are printed and not
    // tested.
    std::cout << "[          ] one install takes "
              << std::chrono::duration_cast<std::chrono::milliseconds>(duration).count() << " ms; " << kRuns
              << " runs killed: " << untouched << " before any change, " << between << " midway, " << finished
              << " after the last write; " << leftBehind << " left temporaries for the next run\n";
#endif
}

TEST(InstallFullDisk, FailureIsReportedWithNoTornFileAndNoTemporaryLeft) {
#ifdef _WIN32
    GTEST_SKIP() << "needs a small tmpfs mounted";
#else
    // The support copy case asks for no backups, so the two failures cannot be mixed up.
    const struct {
        const char* name;
        bool backup, bigSupport;
        const char* stopTitle; // nullptr: the install goes on and reports the files it could not write
    } cases[] = {
        {"backups", true, false, "Error: Backup Failed"},
        {"support copy", false, true, "Error: Copy Failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 512 KB: four game files of 90 KB fill it up to room for one more.
        SmallDisk disk("512k");
        if (!disk.problem().empty())
            GTEST_SKIP() << "full-disk test not run: " << disk.problem();
        // The mod-patch lies outside the small disk and takes none of its room.
        TempDir mod;
        const fs::path game = fs::path(disk.path()) / "game";
        std::map<std::string, std::string> old{{"ENGINE.exe", ""}};
        std::vector<Op> ops;
        for (int f = 0; f < 4; ++f) {
            const std::string name = "f" + std::to_string(f) + ".txt";
            old[name] = "value = 1;\r\n" + std::string(90 * 1024, static_cast<char>('a' + f));
            ops.push_back({name, "value = 1;", "value = 22;"});
        }
        // The four files take 360 KB of the 512, which leaves at most 152. One backup of 90 KB
        // fits and the second does not; the support file of 200 KB does not fit at all.
        WriteTree(game, old);
        if (c.bigSupport)
            mod.Write("Support/BIG/big.dat", std::string(200 * 1024, 'x'));
        const std::string patch = mod.Write("mod.zarn", MakePatch(ops, {}, c.bigSupport ? "Support" : ""));
        ScriptedPort port;
        LoadedMod loaded;
        InstallerView view;
        LoadMod(patch, game.string(), port, loaded, view);
        ASSERT_EQ(view.Action, "Install");

        const ActionOutcome outcome = RunModAction(patch, game.string(), c.backup, port, loaded, view);
        EXPECT_FALSE(outcome.Succeeded());
        ASSERT_FALSE(port.shown.empty());
        EXPECT_TRUE(outcome.stopped);
        EXPECT_EQ(port.shown[0].title, c.stopTitle);
        EXPECT_NE(port.shown[0].text.find("No space left on device"), std::string::npos)
            << port.shown[0].text;
        // The first backup had room, but it has to be gone again: the game directory holds what it
        // held before the click, and nothing else.
        EXPECT_EQ(ReadTree(game), old);
        EXPECT_TRUE(TempFilesBelow(game).empty());
    }
#endif
}

// Edits that fit one at a time all get made, however little room is left beside them: each staged
// file is renamed over its original (which frees that file's room) before the next is staged. The
// last case has room for no edit at all.
TEST(InstallFullDisk, EveryEditThatFitsByItselfIsMade) {
#ifdef _WIN32
    GTEST_SKIP() << "needs a small tmpfs mounted";
#else
    // In the first three cases the free room holds at least one more file, but not all of them:
    // 812 KB takes one staged file of 575 KB and not two, 150 KB one of 90, and 100 KB two of 40.
    // In the last, 200 KB is too little even for one of 300.
    const struct {
        const char* name;
        int files;
        std::size_t size, free; // KB
        int patched;
    } cases[] = {
        {"four files of 575 KB, 812 KB free", 4, 575, 812, 4},
        {"room for one more file of four", 4, 90, 150, 4},
        {"sixty files in several batches, room for two", 60, 40, 100, 60},
        {"no room for any edit", 3, 300, 200, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // tmpfs counts whole pages; a few spare ones hold the folders and the list of temporaries.
        const std::size_t pages = (c.size * 1024 + 4095) / 4096 * c.files + 4 + (c.free * 1024) / 4096;
        // Pages are 4 KB each. For the first case a file of 575 KB takes 144 of them, so the disk
        // gets 4 * 144 + 4 + 203 = 783 pages, or 3132 KB.
        SmallDisk disk(std::to_string(pages * 4) + "k");
        if (!disk.problem().empty())
            GTEST_SKIP() << "full-disk test not run: " << disk.problem();
        TempDir mod;
        const fs::path game = fs::path(disk.path()) / "game";
        // `patched` starts as a copy and then gets the same names, so both maps can be looked up
        // with one key.
        std::map<std::string, std::string> old{{"ENGINE.exe", ""}}, patched = old;
        std::vector<Op> ops;
        for (int f = 0; f < c.files; ++f) {
            const std::string name = "f" + std::to_string(f) + ".txt";
            // The first line has 12 bytes, so each file has exactly the wanted size. The
            // replacement is as long as the text it replaces, so an edit that is done takes no
            // more room than the original did. The remainder of 26 keeps the filling within the
            // letters when there are sixty files.
            const std::string tail(c.size * 1024 - 12, static_cast<char>('a' + f % 26));
            old[name] = "value = 1;\r\n" + tail;
            patched[name] = "value = 2;\r\n" + tail;
            ops.push_back({name, "value = 1;", "value = 2;"});
        }
        WriteTree(game, old);
        const std::string patch = mod.Write("mod.zarn", MakePatch(ops));
        ScriptedPort port;
        LoadedMod loaded;
        InstallerView view;
        LoadMod(patch, game.string(), port, loaded, view);
        ASSERT_EQ(view.Action, "Install");

        const ActionOutcome outcome = RunModAction(patch, game.string(), false, port, loaded, view);
        const auto after = ReadTree(game);
        int made = 0;
        for (const auto& [name, content] : old) {
            // Room that runs out while a file is written must not leave it in part: it is the old
            // file or the patched one.
            EXPECT_TRUE(after.at(name) == content || after.at(name) == patched.at(name)) << name;
            // ENGINE.exe is the same in both maps and would count as an edit that was made.
            made += name != "ENGINE.exe" && after.at(name) == patched.at(name);
        }
        EXPECT_EQ(made, c.patched);
        EXPECT_EQ(outcome.Succeeded(), c.patched == c.files);
        ASSERT_FALSE(port.shown.empty());
        if (c.patched == c.files) {
            EXPECT_EQ(port.shown.front().text, "Install Completed");
        } else {
            // Messages for single files may come before it, so the summary is looked for at the
            // end.
            EXPECT_EQ(port.shown.back().text.rfind("Install finished with errors.", 0), 0u);
        }
        EXPECT_TRUE(TempFilesBelow(game).empty());
    }
#endif
}

#ifndef _WIN32
// On a file system where letter case counts, names of the mod-patch find the game's files ignoring it.
TEST_F(InstallTest, NamesInAnotherLetterCaseEditBackUpAndCreateInTheFoldersOnDisk) {
    WriteGame("program/Weather.TXT", kWeather);
    // "PROGRAM" has to lead to the folder "program". Sky does not exist yet, so the first created
    // file gives it its spelling, and "sky" of the second then finds that folder.
    UsePatch({kNightOp}, {{"PROGRAM\\Sky\\stars.txt", "400"}, {"program\\sky\\moon.txt", "1"}});
    Load();
    ASSERT_EQ(view.Status, kStatusNotInstalled);
    EXPECT_EQ(view.Files, (std::vector<std::string>{"PROGRAM\\weather.txt", "create: PROGRAM\\Sky\\stars.txt",
                                                    "create: program\\sky\\moon.txt"}))
        << "the list shows the names as the patch writes them";

    EXPECT_TRUE(Click(true).Succeeded());
    // Comparing the whole tree also shows what must not be there: a second folder "PROGRAM" or
    // "sky", or a second weather.txt beside the one on disk. The backup takes its name from the
    // file on disk, not from the mod-patch.
    EXPECT_EQ(
        GameFiles(),
        (std::map<std::string, std::string>{
            {"ENGINE.exe", ""},
            {"program/Weather.TXT",
             "// weather\r\nfloat dayLength = 16.0;\r\nfloat nightLength = 12.0;\r\nint rain = 20;\r\n"},
            {"program/Weather.TXT.bak", kWeather},
            {"program/Sky/stars.txt", "400"},
            {"program/Sky/moon.txt", "1"},
        }));
    EXPECT_EQ(view.Status, kStatusAlreadyInstalled);
}
#endif

// Each file is told as the action comes to write it, in the order the action writes them: the
// support directory, the edited files, the created ones; the un-install only its edited files.
TEST_F(InstallTest, ProgressTellsEachFileAsTheActionComesToIt) {
    WriteGame("PROGRAM/weather.txt", kWeather);
    WriteGame("PROGRAM/rain.txt", "int rain = 20;");
    dir.Write("mod/Sky/stars.txt", "stars");
    // The operations name weather.txt, then rain.txt, then weather.txt again; the file is still
    // told once, at the place of its first operation.
    UsePatch({kNightOp,
              {"PROGRAM\\rain.txt", "int rain = 20;", "int rain = 5;"},
              {"PROGRAM\\weather.txt", "float dayLength = 16.0;", "float dayLength = 20.0;"}},
             {kSkyCreate}, "Sky");
    Load();
    std::vector<std::string> told;
    const ApplyProgress progress{[&](const std::string& file) { told.push_back(file); }};
    // The support directory is told as a single entry, however many files it holds, and asking for
    // backups adds no entries.
    ASSERT_TRUE(RunModAction(patch, game, true, port, mod, view, progress).Succeeded());
    EXPECT_EQ(told,
              (std::vector<std::string>{SupportSource(mod.Plan), GamePath("PROGRAM/weather.txt"),
                                        GamePath("PROGRAM/rain.txt"), GamePath("PROGRAM/nightsky.txt")}));
    told.clear();
    ASSERT_EQ(view.Action, "Un-Install");
    // The support directory comes first here too, as it is copied again before the un-install. The
    // created file is missing from the list, because the un-install leaves it alone.
    ASSERT_TRUE(RunModAction(patch, game, false, port, mod, view, progress).Succeeded());
    EXPECT_EQ(told, (std::vector<std::string>{SupportSource(mod.Plan), GamePath("PROGRAM/weather.txt"),
                                              GamePath("PROGRAM/rain.txt")}));
}
