// Links inside the game directory (and beside the mod-patch) that lead out of it: no install reads
// or writes through them, while links that stay inside keep working.
#include "core/containment.h"
#include "core/install.h"
#include "core/load_mod.h"
#include "patch_text.h"
#include "test_support.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace zarn;
using namespace zarn::test;
namespace fs = std::filesystem;

#ifndef _WIN32 // symbolic links need a privilege on Windows
namespace {

// game/ with ENGINE.exe and PROGRAM/weather.txt; outside/ beside it with a file of the same name; a
// mod folder with the mod-patch and a support directory.
struct LinkedGame {
    // The files in outside/ hold the same "night = 8;" line that the patches search for. An edit
    // that did follow a link out would therefore find its text and change the file, and the tree
    // comparison would show it.
    LinkedGame() {
        dir.Write("game/ENGINE.exe", "");
        dir.Write("game/PROGRAM/weather.txt", "night = 8;\r\n");
        dir.Write("outside/weather.txt", "night = 8;\r\n");
        dir.Write("outside/PROGRAM/weather.txt", "night = 8;\r\n");
        dir.Write("mod/Support/DATA/extra.txt", "extra");
        dir.Write("elsewhere/secret.txt", "not the mod's");
    }
    // Both paths are joined to the temporary folder. The target need not exist, but the folder
    // that receives the link must, because this form of create_symlink throws on failure.
    void Link(const std::string& target, const std::string& at) const {
        fs::create_symlink(dir.path() / target, dir.path() / at);
    }
    // Declared before game, whose initializer reads dir.path(). Members are initialized in this
    // order, and both are ready before the constructor body writes the files.
    TempDir dir;
    const std::string game = (dir.path() / "game").string();
};

} // namespace

TEST(Containment, LinksAreFollowedPartByPart) {
    LinkedGame g;
    g.Link("outside", "game/OUT");
    g.Link("game/PROGRAM", "game/ALIAS");
    g.Link("outside/weather.txt", "game/PROGRAM/linked.txt");
    g.Link("game/PROGRAM/weather.txt", "game/PROGRAM/inside.txt");
    // Two links in a row: CHAIN leads to OUT, which leads to outside/. The expected answer names
    // CHAIN, the link that the asked path itself goes through.
    g.Link("game/OUT", "game/CHAIN");
    fs::create_symlink(g.dir.path() / "nowhere", g.dir.path() / "game/DANGLING");
    const struct {
        const char* relative;
        const char* link; // empty: stays inside
    } cases[] = {
        {"PROGRAM/weather.txt", ""},
        {"PROGRAM/new/deeper.txt", ""},
        {"ALIAS/weather.txt", ""},
        {"PROGRAM/inside.txt", ""},
        {"OUT/weather.txt", "OUT"},
        {"OUT/NEW/made.txt", "OUT"},
        {"ALIAS/linked.txt", "ALIAS/linked.txt"},
        {"PROGRAM/linked.txt", "PROGRAM/linked.txt"},
        {"CHAIN/weather.txt", "CHAIN"},
        {"DANGLING", ""}, // replaced itself, never followed
    };
    // One object serves the whole table, so later rows also run with whatever earlier rows made it
    // remember, for example both names below OUT.
    Containment inside(g.game);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relative);
        // An empty link must stay an empty string and not become the game path with a slash. "OUT"
        // becomes the game path followed by "/OUT".
        const std::string link = *c.link ? g.game + "/" + c.link : "";
        EXPECT_EQ(inside.LinkOutside(g.game + "/" + c.relative), link);
        // Asked again, with the folders remembered.
        EXPECT_EQ(inside.LinkOutside(g.game + "/" + c.relative), link);
    }
    // The file lies outside, yet the answer is empty: an empty result means that no link below the
    // root leads out, not that the path is inside the root.
    EXPECT_EQ(inside.LinkOutside(g.dir.str() + "/outside/weather.txt"), "") << "not below the root";
}

// Each case refuses at loading (or at the copy) with a sentence naming the link, and nothing outside
// the game directory changes.
TEST(Containment, InstallNeverWritesThroughALinkThatLeadsOutside) {
    // The first four rows expect the sentence that refuses the patch itself, the last two the one
    // for a failed copy. In the edit rows the search text does occur in the named file, so a
    // missing match cannot be what stops the install.
    const struct {
        const char* name;
        const char* target; // relative to the temporary folder
        const char* at;
        std::vector<SearchReplace> ops;
        std::vector<CreateEntry> creates;
        const char* copyPath;
        const char* message; // {link} stands for the link's path
    } cases[] = {
        {"edited file's folder",
         "outside",
         "game/OUT",
         {{"OUT\\weather.txt", "night = 8;", "night = 12;"}},
         {},
         "",
         "Invalid File: This mod-patch names a path that leads outside the game directory through the link "
         "\"{link}\": OUT\\weather.txt"},
        {"edited file",
         "outside/weather.txt",
         "game/PROGRAM/linked.txt",
         {{"PROGRAM\\linked.txt", "night = 8;", "night = 12;"}},
         {},
         "",
         "Invalid File: This mod-patch names a path that leads outside the game directory through the link "
         "\"{link}\": PROGRAM\\linked.txt"},
        {"created file's folder",
         "outside",
         "game/OUT",
         {},
         {{"OUT\\NEW\\made.txt", "made"}},
         "",
         "Invalid File: This mod-patch names a path that leads outside the game directory through the link "
         "\"{link}\": OUT\\NEW\\made.txt"},
        {"support directory",
         "elsewhere",
         "mod/Linked",
         {{"PROGRAM\\weather.txt", "night = 8;", "night = 12;"}},
         {},
         "Linked",
         "Invalid File: This mod-patch names a support directory that leads outside its own folder through "
         "the "
         "link \"{link}\": Linked"},
        {"file in the support directory",
         "elsewhere/secret.txt",
         "mod/Support/DATA/secret.txt",
         {{"PROGRAM\\weather.txt", "night = 8;", "night = 12;"}},
         {},
         "Support",
         "Error: Copy Failed: The support directory \"Support\" could not be copied into the game directory: "
         "the "
         "link \"{link}\" leads outside the mod-patch's folder\nThe install was stopped; no game file was "
         "edited."},
        {"support file's place in the game",
         "outside",
         "game/DATA",
         {{"PROGRAM\\weather.txt", "night = 8;", "night = 12;"}},
         {},
         "Support",
         "Error: Copy Failed: The support directory \"Support\" could not be copied into the game directory: "
         "the "
         "link \"{link}\" leads outside the game directory\nThe install was stopped; no game file was "
         "edited."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each row. Two rows put a link at game/OUT, and making the second one in
        // the same folder would throw.
        LinkedGame g;
        g.Link(c.target, c.at);
        const std::string patch = g.dir.Write("mod/mod.zarn", MakePatch(c.ops, c.creates, c.copyPath));
        // Taken after the link and the patch are in place, so that the link counts as part of the
        // state before the install and any later difference comes from loading or running the
        // patch.
        const Tree outside = ReadTree(g.dir.path() / "outside"),
                   elsewhere = ReadTree(g.dir.path() / "elsewhere");
        const Tree game = ReadTree(g.dir.path() / "game");
        ScriptedPort port;
        LoadedMod mod;
        InstallerView view;
        LoadMod(patch, g.game, port, mod, view);
        // A patch refused at loading leaves the view disabled, and its message is already in the
        // port. The rows that fail at the copy get past this point and need the action to run.
        if (view.Enabled)
            RunModAction(patch, g.game, true, port, mod, view);
        std::string expected = c.message;
        // 6 is the length of "{link}". Every message holds the mark once; without it, find would
        // return npos and replace would throw.
        expected.replace(expected.find("{link}"), 6, (g.dir.path() / c.at).string());
        // Stops the test here if nothing was reported, because front() on an empty list is
        // undefined.
        ASSERT_FALSE(port.Lines().empty());
        EXPECT_EQ(port.Lines().front(), expected);
        EXPECT_EQ(ReadTree(g.dir.path() / "outside"), outside);
        EXPECT_EQ(ReadTree(g.dir.path() / "elsewhere"), elsewhere);
        EXPECT_EQ(ReadTree(g.dir.path() / "game"), game);
    }
}

// The patch edits and creates files through ALIAS and takes its support directory through Again.
// The results are read under the real folder names, which shows that the writes went through the
// links into PROGRAM and that DATA landed directly in the game directory.
TEST(Containment, LinksThatStayInsideKeepWorking) {
    LinkedGame g;
    g.Link("game/PROGRAM", "game/ALIAS");
    g.Link("mod/Support", "mod/Again");
    const std::string patch =
        g.dir.Write("mod/mod.zarn", MakePatch({{"ALIAS\\weather.txt", "night = 8;", "night = 12;"}},
                                              {{"ALIAS\\new.txt", "new"}}, "Again"));
    ScriptedPort port;
    LoadedMod mod;
    InstallerView view;
    LoadMod(patch, g.game, port, mod, view);
    // The action below makes sense only for an enabled view. On failure the port's first line is
    // printed, with a check for an empty port before front() is called.
    ASSERT_TRUE(view.Enabled) << (port.Lines().empty() ? "" : port.Lines().front());
    EXPECT_TRUE(RunModAction(patch, g.game, false, port, mod, view).Succeeded());
    EXPECT_EQ(g.dir.Read("game/PROGRAM/weather.txt"), "night = 12;\r\n");
    EXPECT_EQ(g.dir.Read("game/PROGRAM/new.txt"), "new");
    EXPECT_EQ(g.dir.Read("game/DATA/extra.txt"), "extra");
}
#endif
