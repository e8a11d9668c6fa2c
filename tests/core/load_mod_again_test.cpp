// LoadMod run again with the reading of an earlier run takes over what it took from an unchanged
// mod-patch; each case here compares that second run with a run on a fresh LoadedMod.
#include "core/load_mod.h"
#include "test_support.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

using namespace zarn;
using namespace zarn::test;

namespace {

// Two operations on two files and one created file. On the tree built below nothing is in place
// yet: a.txt holds "one two" without "ONE!", and b.txt holds "two" without "2".
const std::string kPatch =
    "[Info]\r\nTitle=T\r\nDescription=D\r\nNumOperations=2\r\nNumCreate=1\r\n"
    "FileName1=PROGRAM\\a.txt\r\nFileName2=PROGRAM\\b.txt\r\nCreateFileName1=PROGRAM\\new.txt\r\n\r\n"
    "[Search1]\r\n**Begin**\r\none\r\n**End**\r\n\r\n[Replace1]\r\n**Begin**\r\nONE!\r\n**End**\r\n\r\n"
    "[Search2]\r\n**Begin**\r\ntwo\r\n**End**\r\n\r\n[Replace2]\r\n**Begin**\r\n2\r\n**End**\r\n\r\n"
    "[Create1]\r\n**Begin**\r\nnew\r\n**End**\r\n\r\n";

struct Outcome {
    std::vector<std::string> messages;
    LoadedMod mod;
    InstallerView view;
};

// The lists are compared whole, so a text or path left over from the first run shows up as a
// difference. The argument what names the case in the failure output.
void ExpectSame(const Outcome& again, const Outcome& fresh, const char* what) {
    EXPECT_EQ(again.messages, fresh.messages) << what;
    EXPECT_EQ(again.view.Title, fresh.view.Title) << what;
    EXPECT_EQ(again.view.Files, fresh.view.Files) << what;
    EXPECT_EQ(again.view.Status, fresh.view.Status) << what;
    EXPECT_EQ(again.view.Enabled, fresh.view.Enabled) << what;
    EXPECT_EQ(again.mod.OpCount, fresh.mod.OpCount) << what;
    EXPECT_EQ(again.mod.SearchTexts, fresh.mod.SearchTexts) << what;
    EXPECT_EQ(again.mod.ReplaceTexts, fresh.mod.ReplaceTexts) << what;
    EXPECT_EQ(again.mod.TargetPaths, fresh.mod.TargetPaths) << what;
    EXPECT_EQ(again.mod.OpInstalled, fresh.mod.OpInstalled) << what;
    EXPECT_EQ(again.mod.CreatePaths, fresh.mod.CreatePaths) << what;
    EXPECT_EQ(again.mod.CreateTexts, fresh.mod.CreateTexts) << what;
}

struct AgainCase {
    const char* name;
    std::string patch;
    std::function<void(TempDir&, const std::string& patchPath)> change; // between the two runs
};

} // namespace

TEST(LoadModAgain, SecondRunOnTheSameLoadedModMatchesAFreshOne) {
    const std::string withoutReplace2 = [] {
        std::string p = kPatch;
        // The 10 characters of "[Replace2]" give way to a header that belongs to no operation,
        // which leaves operation 2 without a replace block.
        p.replace(p.find("[Replace2]"), 10, "[Other2]");
        return p;
    }();
    const std::vector<AgainCase> cases = {
        {"nothing changed", kPatch, [](TempDir&, const std::string&) {}},
        {"a game file edited", kPatch,
         [](TempDir& dir, const std::string&) { dir.Write("game/PROGRAM/a.txt", "ONE! and one\r\n"); }},
        {"a game file removed", kPatch,
         [](TempDir& dir, const std::string&) {
             // With a.txt gone the second run ends at operation 1, so nothing taken from the
             // earlier reading may fill in what a fresh run leaves out.
             std::filesystem::remove(dir.path() / "game/PROGRAM/a.txt");
         }},
        {"a created file made", kPatch,
         [](TempDir& dir, const std::string&) { dir.Write("game/PROGRAM/new.txt", "new"); }},
        {"the mod-patch rewritten", kPatch,
         [](TempDir& dir, const std::string&) {
             std::string p = kPatch;
             p.replace(p.find("Title=T"), 7, "Title=U");
             // Both edits keep the length of the patch, so its size does not give the change away.
             // The first "two" in the patch is the search text of operation 2.
             p.replace(p.find("two"), 3, "TWO");
             dir.Write("mod.zarn", p);
             // A later time of change, however fast the test runs.
             std::filesystem::last_write_time(dir.path() / "mod.zarn",
                                              std::filesystem::last_write_time(dir.path() / "mod.zarn") +
                                                  std::chrono::seconds(5));
         }},
        {"a replace block missing", withoutReplace2, [](TempDir&, const std::string&) {}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        dir.Write("game/ENGINE.exe", "");
        dir.Write("game/PROGRAM/a.txt", "one two\r\n");
        dir.Write("game/PROGRAM/b.txt", "two\r\n");
        const std::string patch = dir.Write("mod.zarn", c.patch);
        const std::string game = (dir.path() / "game").string();
        // A new port for each run makes the returned lines those of that run alone. The pointer is
        // taken by value, so it holds its own reference to the reading while LoadMod fills the mod
        // the reading came from.
        auto load = [&](LoadedMod& mod, InstallerView& view, std::shared_ptr<const PatchReading> earlier) {
            ScriptedPort port;
            LoadMod(patch, game, port, mod, view, std::move(earlier));
            return port.Lines();
        };
        Outcome again;
        load(again.mod, again.view, nullptr);
        c.change(dir, patch);
        again.messages = load(again.mod, again.view, again.mod.Plan.patch);
        // The fresh run also comes after the change, so both runs see the same files and can
        // differ only through what the first run left behind.
        Outcome fresh;
        fresh.messages = load(fresh.mod, fresh.view, nullptr);
        ExpectSame(again, fresh, c.name);
    }
}
