/*
 * Checks the plan that LoadMod leaves behind and the content hash. The fixture loads one fixed
 * mod-patch of three operations over two files whose contents the test chooses, so these contents
 * alone decide which operations are in place. From the plan the tests derive the steps of an
 * install or un-install, reload with and without an earlier reading of the patch, and edit a game
 * file between loading and acting to see which check notices.
 */
#include "core/install.h"
#include "core/load_mod.h"
#include "core/mod_plan.h"
#include "test_support.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

using namespace zarn;
using namespace zarn::test;

namespace {

// Operations 1 and 3 both edit a.txt, so they must share one file of the plan. Operation 2 has an
// empty replacement: installing it deletes "two" from b.txt and leaves no text by which an
// un-install could find the place again.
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
    // Loads at once, so a test starts with a finished plan. patch and game are kept for loading
    // again or running the action.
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

TEST(ContentHash, IsTheKnownAlgorithmsValueForEveryPartOfItsPath) {
    // Empty, shorter than a word, one word and a tail, and past the four lanes with every tail kind.
    const std::string lines = std::string("0123456789abcdefghijklmnopqrstuvwxyz\r\n") +
                              "0123456789abcdefghijklmnopqrstuvwxyz\r\n" +
                              "0123456789abcdefghijklmnopqrstuvwxyz\r\ntail!";
    // The values are fixed, so a change to the hash that still agrees with itself fails here. The
    // fourth text has bytes above 0x7f, which would give another value if they were read as
    // signed. The last one is 119 bytes long: three rows of 38 and a tail of five.
    const struct {
        std::string bytes;
        std::uint64_t hash;
    } cases[] = {
        {"", 0xef46db3751d8e999ull},    {"a", 0xd24ec4f1a98c6e5bull},
        {"abc", 0x44bc2cf5ad770999ull}, {"Nights \x80 Caf\xe9.c", 0x873ac49e6c6c1c4bull},
        {lines, 0x2dfb85af9cc992b7ull},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContentHash(c.bytes), c.hash) << c.bytes.size() << " bytes";
}

TEST(ContentHash, TellsEveryChangedByteWhereverTheBytesStand) {
    std::string text(100, '\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>('a' + i % 26);
    // Lengths stop at 70, well inside the 100 bytes of text, so that the check with one more byte
    // has a byte to add.
    for (std::size_t length = 0; length <= 70; ++length) {
        // The same bytes at every alignment give the same hash.
        const std::uint64_t hash = ContentHash(std::string_view(text).substr(0, length));
        // Offsets 1 to 7 cover every other position of the start within an eight-byte word.
        for (std::size_t shift = 1; shift < 8; ++shift) {
            const std::string moved = std::string(shift, ' ') + text.substr(0, length);
            EXPECT_EQ(ContentHash(std::string_view(moved).substr(shift)), hash) << length;
        }
        for (std::size_t at = 0; at < length; ++at) {
            std::string changed = text.substr(0, length);
            // Flipping the top bit is sure to change the byte: 'a', 0x61, becomes 0xe1.
            changed[at] = static_cast<char>(changed[at] ^ 0x80);
            EXPECT_NE(ContentHash(changed), hash) << "byte " << at << " of " << length;
        }
        EXPECT_NE(ContentHash(text.substr(0, length + 1)), hash) << "one more byte after " << length;
    }
}

TEST(ActionOf, OnlyUnInstallUnInstalls) {
    EXPECT_EQ(ActionOf("Install"), ModAction::Install);
    EXPECT_EQ(ActionOf("Un-Install"), ModAction::Uninstall);
    // The caption of a window that cannot act still maps to an install; there is no third action.
    EXPECT_EQ(ActionOf("Error"), ModAction::Install);
}

TEST(ModPlan, OneFilePerGameFileWithItsOperationsSpellingsAndWhatWasRead) {
    Loaded l("one three\r\n", "two\r\n");
    ASSERT_EQ(l.view.Status, kStatusNotInstalled);
    const ModPlan& plan = l.mod.Plan;
    ASSERT_TRUE(plan.complete);
    ASSERT_EQ(plan.files.size(), 2u);
    // TargetPaths and plan.ops are indexed by operation number from 1, plan.files from 0 in the
    // order in which operations first name a file.
    EXPECT_EQ(plan.files[0].path, l.mod.TargetPaths[1]);
    EXPECT_EQ(plan.files[0].ops, (std::vector<long>{1, 3}));
    // Operations 1 and 3 write the path alike, so it is kept once.
    EXPECT_EQ(plan.files[0].spellings, (std::vector<std::string>{l.mod.TargetPaths[1]}));
    EXPECT_EQ(plan.files[0].id, platform::IdentityOf(l.mod.TargetPaths[1]));
    // "one three" is nine bytes, and the line end adds two.
    EXPECT_EQ(plan.files[0].size, 11u);
    EXPECT_EQ(plan.files[1].ops, (std::vector<long>{2}));
    EXPECT_EQ(plan.ops[3].file, 0);
    EXPECT_EQ(plan.ops[2].search, "two");
    EXPECT_TRUE(plan.ops[2].searchFound);
    EXPECT_FALSE(plan.ops[2].inPlace);
}

TEST(ModPlan, StepsOfAnInstallPassOverWhatIsInPlaceAndAnUnInstallLeavesDeletions) {
    // With "1" already in a.txt, operation 1 is in place while 2 and 3 are not, which makes the
    // status partial.
    Loaded l("1 three\r\n", "two\r\n");
    ASSERT_EQ(l.view.Status, kStatusPartial);
    const ModPlan& plan = l.mod.Plan;
    const FileSteps install = StepsOf(plan, {1, 2, 3}, ModAction::Install);
    // Operation 1 is passed over, so splices[0] belongs to operation 2 and splices[1] to operation
    // 3: splices follow ops, not operation numbers.
    EXPECT_EQ(install.ops, (std::vector<long>{2, 3}));
    ASSERT_EQ(install.splices.size(), 2u);
    EXPECT_EQ(install.splices[1].from, "three");
    EXPECT_EQ(install.splices[1].to, "3");
    const FileSteps uninstall = StepsOf(plan, {1, 2, 3}, ModAction::Uninstall);
    // Operation 3 is kept although its replacement is not in the file, so an un-install does not
    // pass over steps as an install does. Operation 2 goes to deletions instead, having no
    // replacement to search for.
    EXPECT_EQ(uninstall.ops, (std::vector<long>{1, 3}));
    EXPECT_EQ(uninstall.deletions, (std::vector<long>{2}));
    // From and to change places in an un-install: the replacement is now what is looked for.
    EXPECT_EQ(uninstall.splices[0].from, "1");
}

TEST(ModPlan, EarlierReadingIsTakenOverOnlyWhileTheFileKeepsItsStamp) {
    Loaded l("one three\r\n", "two\r\n");
    // Holding this pointer keeps the first reading alive, so a new one cannot get the same address
    // and the comparisons below stay meaningful.
    const std::shared_ptr<const PatchReading> first = l.mod.Plan.patch;
    LoadMod(l.patch, l.game, l.port, l.mod, l.view, first);
    EXPECT_EQ(l.mod.Plan.patch, first) << "the file is unchanged";
    LoadMod(l.patch, l.game, l.port, l.mod, l.view);
    EXPECT_NE(l.mod.Plan.patch, first) << "without an earlier reading the file is read anew";
    // The added line end changes the length of the file as well as its time, and leaves the
    // operations as they were.
    l.dir.Write("mod.zarn", kPatch + "\r\n");
    LoadMod(l.patch, l.game, l.port, l.mod, l.view, first);
    EXPECT_NE(l.mod.Plan.patch, first) << "the file changed since";
}

// A change that keeps the file's identity, size and time of change gets past the check before the
// action; the action, which reads every file anew, tells of it.
TEST(ModPlan, ActionTellsTheEditedFilesThatAreNoLongerWhatLoadModRead) {
    Loaded l("one three\r\n", "two\r\n");
    const std::filesystem::path b = l.dir.path() / "game/PROGRAM/b.txt";
    // The time as std::filesystem sets it, which need not keep every digit the system keeps (mingw).
    const auto changed = std::filesystem::last_write_time(b);
    // Written back and loaded again so that the plan holds the time in the very form that the
    // later calls restore.
    std::filesystem::last_write_time(b, changed);
    LoadMod(l.patch, l.game, l.port, l.mod, l.view);
    // Five bytes like "two" with its line end, so with the time restored nothing in the stamp
    // differs.
    l.dir.Write("game/PROGRAM/b.txt", "twx\r\n");
    std::filesystem::last_write_time(b, changed);
    ASSERT_EQ(FirstChangedSincePlan(l.mod.Plan), "");
    // Nine bytes instead of five under the same time: the size alone gives the change away.
    l.dir.Write("game/PROGRAM/b.txt", "two too\r\n");
    std::filesystem::last_write_time(b, changed);
    EXPECT_EQ(FirstChangedSincePlan(l.mod.Plan), l.mod.TargetPaths[2]) << "another size";
    l.dir.Write("game/PROGRAM/b.txt", "two\r\n");
    std::filesystem::last_write_time(b, changed);
    ASSERT_EQ(FirstChangedSincePlan(l.mod.Plan), "");
    // Here the bytes are the planned ones and only the time is new, and the file is still
    // reported: this check does not compare contents.
    l.dir.Write("game/PROGRAM/b.txt", "two\r\n"); // another time of change
    EXPECT_EQ(FirstChangedSincePlan(l.mod.Plan), l.mod.TargetPaths[2]);
    // Again five bytes with the planned time, but still holding the search text, so the install
    // can go through. It removes "two" and leaves "XY".
    l.dir.Write("game/PROGRAM/b.txt", "twoXY");
    std::filesystem::last_write_time(b, changed);
    const ActionOutcome outcome = RunModAction(l.patch, l.game, false, l.port, l.mod, l.view);
    EXPECT_TRUE(outcome.Succeeded());
    // The edit is reported without failing the action, and a.txt, which nobody touched, is not
    // listed.
    EXPECT_EQ(outcome.changedSinceLoad, (std::vector<std::string>{l.mod.TargetPaths[2]}));
    EXPECT_EQ(l.dir.Read("game/PROGRAM/b.txt"), "XY");
}
