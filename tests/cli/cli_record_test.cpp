// zarnmod list and restore on a game directory with several mod-patches installed.
#include "cli/cli.h"
#include "patch_text.h"
#include "test_support.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

using namespace zarn;
using namespace zarn::test;
namespace fs = std::filesystem;

namespace {

// Gives each test a small game and installs, lists and restores mod-patches kept in a mods folder
// beside it. What mod-patches, backups or install records add to the game therefore shows in a
// snapshot of the game folder, while the mod-patch files themselves do not.
class CliRecord : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Write("game/ENGINE.exe", "MZ");
        dir.Write("game/PROGRAM/weather.txt",
                  "int rainChance = 20;\r\nint windChance = 3;\r\nint fog = 1;\r\n");
        dir.Write("game/PROGRAM/ships.txt", "maxShips = 12\r\n");
        dir.Write("game/RESOURCE/Sky/sky.txt", "sky = blue\r\n");
    }
    // Writes mods/NAME.zarn with NAME as its title too, so messages that name a mod-patch by title
    // or by path can both be predicted. The 10 is the length of "Title=Test"; if MakePatch stopped
    // writing that title, find would give npos and replace would throw std::out_of_range. A second
    // call with the same name writes to the same path.
    std::string Patch(const std::string& name, const std::vector<SearchReplace>& ops,
                      const std::vector<CreateEntry>& creates = {}, const std::string& copyPath = "") {
        std::string text = MakePatch(ops, creates, copyPath);
        text.replace(text.find("Title=Test"), 10, "Title=" + name);
        return dir.Write("mods/" + name + ".zarn", text);
    }
    // Appends --game after the other arguments and empties both streams first, so out and err hold
    // the text of the last run only.
    int Run(std::vector<std::string> args) {
        args.insert(args.end(), {"--game", game});
        out.str("");
        err.str("");
        return runCli(args, out, err, settings);
    }
    Tree Whole() const { return ReadTree(dir.path() / "game", true, true); }

    // dir comes before game because game is built from dir.path() during initialization.
    TempDir dir;
    const std::string game = (dir.path() / "game").string();
    MemorySettingsStore settings;
    std::ostringstream out, err;
};

// The two form a chain on one line: the game starts with 20, kRain25 makes it 25, and kSnow
// searches for that 25. kSnow therefore finds its text only after kRain25 is installed, which
// makes its mod-patch depend on the other.
const SearchReplace kRain25{"PROGRAM\\weather.txt", "rainChance = 20", "rainChance = 25"};
const SearchReplace kSnow{"PROGRAM\\weather.txt", "rainChance = 25", "rainChance = 25; snowChance = 5"};

} // namespace

// Search & Replace, created files (one new, one over a game file), a support directory over a game
// file and into new folders, backups made at every install.
TEST_F(CliRecord, RestoreAllAfterThreeModPatchesGivesTheOriginalTreeByteForByte) {
    // Taken before any install, so it holds no backups, no record and no created files.
    const Tree start = Whole();
    dir.Write("mods/Support/RESOURCE/Sky/sky.txt", "sky = black\r\n");
    dir.Write("mods/Support/DATA/Moon/moon.txt", "moon = full\r\n");
    // ships.txt is layered: the edit of A turns 12 into 40, then B creates the whole file with 99.
    // Undoing B has to bring back the 40, or the undoing of A would not find the text it put
    // there.
    const std::string a = Patch("A", {kRain25, {"PROGRAM\\ships.txt", "maxShips = 12", "maxShips = 40"}},
                                {{"PROGRAM\\Night\\nightsky.txt", "stars = 400"}});
    const std::string b = Patch("B", {{"PROGRAM\\weather.txt", "int fog = 1;", ""}},
                                {{"PROGRAM\\ships.txt", "maxShips = 99\r\n"}});
    const std::string c =
        Patch("C", {{"PROGRAM\\weather.txt", "windChance = 3", "windChance = 7"}}, {}, "Support");
    for (const std::string& p : {a, b, c})
        ASSERT_EQ(Run({"install", p}), 0) << err.str();
    // Without this, installs that did nothing would also pass the final comparison with start.
    ASSERT_NE(Whole(), start);
    EXPECT_TRUE(fs::exists(dir.path() / "game" / "PROGRAM" / "weather.txt.bak"));

    ASSERT_EQ(Run({"restore", "--all"}), 0) << err.str();
    // The order is the reverse of the installs, so each mod-patch is undone while the state it
    // left is on top.
    EXPECT_EQ(out.str(), "Restored: C\nRestored: B\nRestored: A\n");
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(Whole(), start);
}

TEST_F(CliRecord, ListTellsWhatBecameOfEveryFile) {
    const std::string x = Patch("X", {kRain25}, {{"PROGRAM\\new.txt", "n"}});
    const std::string y = Patch("Y", {kSnow});
    ASSERT_EQ(Run({"install", x, "--no-backup"}), 0) << err.str();
    ASSERT_EQ(Run({"install", y, "--no-backup"}), 0) << err.str();
    // Building on the text of another mod-patch is only a warning: the install above still
    // returned 0.
    EXPECT_NE(err.str().find("This mod-patch changes text or files that the mod-patch \"X\" put there."),
              std::string::npos)
        << err.str();
    // Written after both installs, so the file matches neither its absence before X nor the "n"
    // that X created.
    dir.Write("game/PROGRAM/new.txt", "by hand");
    ASSERT_EQ(Run({"list"}), 0) << err.str();
    const std::string listed = out.str();
    const std::string xFile = (dir.path() / "mods" / "X.zarn").string();
    // The comparison stops before the "Installed" line, whose content is not checked.
    EXPECT_EQ(listed.substr(0, listed.find("   Installed")), "1. X\n   File: " + xFile + "\n");
    // weather.txt counts as changed by a later mod-patch for X, because Y edited the same text,
    // yet as unchanged for Y, whose edit is the latest.
    EXPECT_NE(listed.find("   edited PROGRAM/weather.txt: changed by a later mod-patch\n"
                          "   created PROGRAM/new.txt: changed by hand\n2. Y\n"),
              std::string::npos)
        << listed;
    EXPECT_NE(listed.find("   Depends on: X\n   edited PROGRAM/weather.txt: unchanged\n"), std::string::npos)
        << listed;

    ASSERT_EQ(Run({"list", "--json"}), 0);
    // rfind with position 0 can match only at the very start, so this tests a prefix.
    EXPECT_EQ(out.str().rfind(
                  "{\"schema\":1,\"messages\":[],\"state\":\"listed\",\"patches\":[{\"title\":\"X\",", 0),
              0u)
        << out.str();
    EXPECT_NE(out.str().find("\"dependsOn\":[\"X\"],\"files\":[{\"name\":\"PROGRAM/weather.txt\",\"kind\":"
                             "\"edited\",\"change\":\"unchanged\"}]}]}\n"),
              std::string::npos)
        << out.str();
}

TEST_F(CliRecord, RestoreIsRefusedWhileALaterModPatchDependsOnIt) {
    const std::string x = Patch("X", {kRain25}), y = Patch("Y", {kSnow});
    const Tree start = Whole();
    ASSERT_EQ(Run({"install", x}), 0);
    ASSERT_EQ(Run({"install", y}), 0);
    const Tree layered = Whole();
    // The refusal must come before any file is written, which the comparison with layered
    // confirms. Restoring Y and then X succeeds and leads back to start.
    EXPECT_EQ(Run({"restore", x, "--json"}), 1);
    EXPECT_EQ(out.str(),
              "{\"schema\":1,\"messages\":[{\"title\":\"Restore\",\"text\":\"Restore \\\"Y\\\" first: it "
              "changed text that this mod-patch put there. Nothing was changed.\",\"icon\":\"critical\"}],"
              "\"state\":\"refused\",\"restored\":[],\"kept\":[]}\n");
    EXPECT_EQ(Whole(), layered);
    ASSERT_EQ(Run({"restore", y}), 0) << err.str();
    ASSERT_EQ(Run({"restore", x}), 0) << err.str();
    EXPECT_EQ(Whole(), start);
}

TEST_F(CliRecord, RestoreKeepsAndNamesWhatChangedSince) {
    const std::string x = Patch("X", {kRain25}, {{"PROGRAM\\new.txt", "n"}});
    ASSERT_EQ(Run({"install", x, "--no-backup"}), 0);
    dir.Write("game/PROGRAM/new.txt", "by hand");
    // A partial restore also exits with 1: the edit in weather.txt is undone, while new.txt keeps
    // the text written by hand. The .zarnmod folder goes all the same, so the kept file does not
    // hold the record back.
    EXPECT_EQ(Run({"restore", x}), 1);
    EXPECT_EQ(err.str(), "Restore: These files were left as they are:\n\"" +
                             (dir.path() / "game" / "PROGRAM" / "new.txt").string() +
                             "\" changed since the install and is kept\n");
    EXPECT_EQ(dir.Read("game/PROGRAM/weather.txt"),
              "int rainChance = 20;\r\nint windChance = 3;\r\nint fog = 1;\r\n");
    EXPECT_FALSE(fs::exists(dir.path() / "game" / ".zarnmod"));
}

// The order of the steps matters: the first refusal needs a game without a record, and the later
// ones need X installed.
TEST_F(CliRecord, RefusalsOfRestore) {
    const std::string x = Patch("X", {kRain25});
    EXPECT_EQ(Run({"restore", x}), 1);
    EXPECT_EQ(err.str(),
              "Restore: No mod-patch was installed into this game by these programs: it has no install "
              "record. Nothing was changed.\n");
    ASSERT_EQ(Run({"install", x}), 0);
    // This mod-patch is written but not installed, so the record exists and merely lacks it.
    const std::string other = Patch("Other", {kSnow});
    EXPECT_EQ(Run({"restore", other}), 1);
    EXPECT_EQ(err.str(), "Restore: The mod-patch \"" + (dir.path() / "mods" / "Other.zarn").string() +
                             "\" is not in the install record of this game. Nothing was changed.\n");
    // The texts to put back come from the mod-patch, which must be the one installed.
    dir.Write("mods/X.zarn", MakePatch({{"PROGRAM\\weather.txt", "rainChance = 21", "rainChance = 25"}}));
    // The path is the same as at the install but the content is not, so finding the path in the
    // record is not enough for a restore.
    EXPECT_EQ(Run({"restore", x}), 1);
    EXPECT_EQ(err.str(),
              "Restore: The mod-patch file \"" + (dir.path() / "mods" / "X.zarn").string() +
                  "\" is no longer the one that was installed, so the text it replaced cannot be put "
                  "back. Nothing was changed.\n");
    // Run still adds --game, so what is missing here is only the choice between a mod-patch and
    // --all. Both mistakes are usage errors with exit code 2, unlike the refusals above with 1.
    EXPECT_EQ(Run({"restore"}), 2);
    EXPECT_EQ(err.str().rfind("zarnmod: no mod-patch given (or --all)\n", 0), 0u);
    EXPECT_EQ(Run({"restore", x, "--all"}), 2);
    EXPECT_EQ(err.str().rfind("zarnmod: restore takes PATCH or --all, not both\n", 0), 0u);
}
