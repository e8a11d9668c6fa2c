#include "core/install.h"
#include "core/load_mod.h"
#include "core/mod_plan.h"
#include "test_support.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace zarn;
using namespace zarn::test;

namespace {

const std::string kPatch =
    "[Info]\r\nTitle=T\r\nDescription=D\r\nNumOperations=3\r\nNumCreate=0\r\n"
    "FileName1=PROGRAM\\a.txt\r\nFileName2=PROGRAM\\b.txt\r\nFileName3=PROGRAM\\a.txt\r\n\r\n"
    "[Search1]\r\n**Begin**\r\none\r\n**End**\r\n[Replace1]\r\n**Begin**\r\n1\r\n**End**\r\n"
    "[Search2]\r\n**Begin**\r\ntwo\r\n**End**\r\n[Replace2]\r\n**Begin**\r\n\r\n**End**\r\n"
    "[Search3]\r\n**Begin**\r\nthree\r\n**End**\r\n[Replace3]\r\n**Begin**\r\n3\r\n**End**\r\n";

struct Loaded {
    TempDir dir;
    std::string patch, game;
    ScriptedPort port;
    LoadedMod mod;
    InstallerView view;
    Loaded(const std::string& a, const std::string& b) {
        dir.Write("game/ENGINE.exe", "");
        dir.Write("game/PROGRAM/a.txt", a);
        dir.Write("game/PROGRAM/b.txt", b);
        patch = dir.Write("mod.zarn", kPatch);
        game = (dir.path() / "game").string();
        LoadMod(patch, game, port, mod, view);
    }
};

} // namespace

TEST(ActionOf, OnlyUnInstallUnInstalls) {
    EXPECT_EQ(ActionOf("Install"), ModAction::Install);
    EXPECT_EQ(ActionOf("Un-Install"), ModAction::Uninstall);
    EXPECT_EQ(ActionOf("Error"), ModAction::Install);
}

TEST(ModPlan, OneFilePerGameFileWithItsOperationsSpellingsAndWhatWasRead) {
    Loaded l("one three\r\n", "two\r\n");
    ASSERT_EQ(l.view.Status, kStatusNotInstalled);
    const ModPlan& plan = l.mod.Plan;
    ASSERT_TRUE(plan.complete);
    ASSERT_EQ(plan.files.size(), 2u);
    EXPECT_EQ(plan.files[0].path, l.mod.TargetPaths[1]);
    EXPECT_EQ(plan.files[0].ops, (std::vector<long>{1, 3}));
    EXPECT_EQ(plan.files[0].spellings, (std::vector<std::string>{l.mod.TargetPaths[1]}));
    EXPECT_EQ(plan.files[0].id, platform::IdentityOf(l.mod.TargetPaths[1]));
    EXPECT_EQ(plan.files[0].size, 11u);
    EXPECT_EQ(plan.files[1].ops, (std::vector<long>{2}));
    EXPECT_EQ(plan.ops[3].file, 0);
    EXPECT_EQ(plan.ops[2].search, "two");
    EXPECT_TRUE(plan.ops[2].searchFound);
    EXPECT_FALSE(plan.ops[2].inPlace);
}

TEST(ModPlan, StepsOfAnInstallPassOverWhatIsInPlaceAndAnUnInstallLeavesDeletions) {
    Loaded l("1 three\r\n", "two\r\n");
    ASSERT_EQ(l.view.Status, kStatusPartial);
    const ModPlan& plan = l.mod.Plan;
    const FileSteps install = StepsOf(plan, {1, 2, 3}, ModAction::Install);
    EXPECT_EQ(install.ops, (std::vector<long>{2, 3}));
    ASSERT_EQ(install.splices.size(), 2u);
    EXPECT_EQ(install.splices[1].from, "three");
    EXPECT_EQ(install.splices[1].to, "3");
    const FileSteps uninstall = StepsOf(plan, {1, 2, 3}, ModAction::Uninstall);
    EXPECT_EQ(uninstall.ops, (std::vector<long>{1, 3}));
    EXPECT_EQ(uninstall.deletions, (std::vector<long>{2}));
    EXPECT_EQ(uninstall.splices[0].from, "1");
}

TEST(ModPlan, EarlierReadingIsTakenOverOnlyWhileTheFileKeepsItsStamp) {
    Loaded l("one three\r\n", "two\r\n");
    const std::shared_ptr<const PatchReading> first = l.mod.Plan.patch;
    LoadMod(l.patch, l.game, l.port, l.mod, l.view, first);
    EXPECT_EQ(l.mod.Plan.patch, first) << "the file is unchanged";
    LoadMod(l.patch, l.game, l.port, l.mod, l.view);
    EXPECT_NE(l.mod.Plan.patch, first) << "without an earlier reading the file is read anew";
    l.dir.Write("mod.zarn", kPatch + "\r\n");
    LoadMod(l.patch, l.game, l.port, l.mod, l.view, first);
    EXPECT_NE(l.mod.Plan.patch, first) << "the file changed since";
}

TEST(ModPlan, ActionTellsTheEditedFilesThatAreNoLongerWhatLoadModRead) {
    Loaded l("one three\r\n", "two\r\n");
    l.dir.Write("game/PROGRAM/b.txt", "two too\r\n");
    const ActionOutcome outcome = RunModAction(l.patch, l.game, false, l.port, l.mod, l.view);
    EXPECT_TRUE(outcome.Succeeded());
    EXPECT_EQ(outcome.changedSinceLoad, (std::vector<std::string>{l.mod.TargetPaths[2]}));
    EXPECT_EQ(l.dir.Read("game/PROGRAM/b.txt"), " too\r\n");
}
