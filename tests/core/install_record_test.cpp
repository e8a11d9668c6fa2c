// The install record: its text, exact un-install, layered mod-patches.
#include "common/hash64.h"
#include "common/platform_file.h"
#include "core/install.h"
#include "core/install_record.h"
#include "core/load_mod.h"
#include "core/record_summary.h"
#include "patch_text.h"
#include "test_support.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace zarn;
using namespace zarn::test;
namespace fs = std::filesystem;

namespace {

// A game directory and several mod-patches beside it, each clicked as the installer would.
struct Game {
    // The write makes the "game" folder too, so that the path in the member below leads to a real
    // directory.
    Game() { dir.Write("game/ENGINE.exe", "MZ"); }

    std::string Patch(const std::string& name, const std::vector<SearchReplace>& ops,
                      const std::vector<CreateEntry>& creates = {}, const std::string& copyPath = "") {
        std::string text = MakePatch(ops, creates, copyPath);
        // "Title=Test" is 10 characters long, which is the length replaced. Were it missing from
        // the text of MakePatch, find would give npos and replace would throw.
        text.replace(text.find("Title=Test"), 10, "Title=" + name);
        return dir.Write("mods/" + name + ".zarn", text);
    }
    // Loads the mod-patch and clicks the action button once; only the click's messages are kept.
    ActionOutcome Click(const std::string& patch, bool backup = false) {
        // The mod-patch is loaded anew before every click, so the plan fits the files as they are
        // now. The action follows from that load: a first Click installs, and the next one on the
        // same mod-patch un-installs.
        LoadMod(patch, game, port, mod, view);
        port.shown.clear();
        return RunModAction(patch, game, backup, port, mod, view);
    }
    std::string Status(const std::string& patch) {
        ScriptedPort quiet;
        LoadMod(patch, game, quiet, mod, view);
        return view.Status;
    }
    // Whether the record file exists is not passed on, so a missing record and an empty one look
    // alike to the caller. A record that cannot be read fails the test here.
    InstallRecord Record() const {
        InstallRecord record;
        bool exists = false;
        std::string problem;
        EXPECT_TRUE(LoadRecord(game, record, exists, problem)) << problem;
        return record;
    }
    std::string Read(const std::string& relative) const { return dir.Read("game/" + relative); }

    TempDir dir;
    // Must stay below dir: members are initialised in the order of their declaration, and this one
    // reads dir.path().
    const std::string game = platform::FromFsPath(dir.path() / "game");
    ScriptedPort port;
    LoadedMod mod;
    InstallerView view;
};

const std::string kWeather = "// weather\r\nint rainChance = 20;\r\nint windChance = 3;\r\n";
const SearchReplace kRain25{"PROGRAM\\weather.txt", "rainChance = 20", "rainChance = 25"};
// The search text is what kRain25 puts in, so this operation finds its place only after the other
// one was made.
const SearchReplace kSnow{"PROGRAM\\weather.txt", "rainChance = 25", "rainChance = 25; snowChance = 5"};

TEST(InstallRecordText, ReadsBackWhatItWritesWithEveryByteOfNamesAndTitles) {
    InstallRecord record;
    // The next number has to be above that of every mod-patch in the record, or ParseRecord
    // refuses it; here it is 3 for a mod-patch numbered 2.
    record.nextId = 3;
    // The tab separates the fields of a line in the record and "%" starts an escape, so a name
    // holding both has to be written escaped to come back whole.
    record.states.push_back({"PROGRAM/we\tather%.txt", 12, Hash64("x")});
    // The reference points into the vector: adding a second mod-patch could move the first and
    // leave p dangling.
    RecordedPatch& p = record.patches.emplace_back();
    p.id = 2;
    // The length counts the bytes: six letters, the line end's two, 0x01, 0xe9 and "%" make 11.
    // The line end would break the title's line if it were written as it is.
    p.title = std::string("Nights\r\n\x01\xe9%", 11);
    p.source = "/mods/n.zarn";
    p.time = "2026-12-18T22:40:05Z";
    // Number 1 is not in this record; reading it back does not ask for it.
    p.dependsOn = {1};
    p.splices.push_back({"PROGRAM/a.txt", 3, 10, 4, 5, 6, 1, 2, -7});
    p.files.push_back({RecordedFile::Kind::Copied, "RESOURCE/x.txt", true, 9, "RESOURCE/x.txt.bak"});
    p.folders = {"RESOURCE/Moon"};
    p.backups = {"PROGRAM/a.txt.bak"};
    p.edited.push_back({"PROGRAM/a.txt", 77});
    InstallRecord back;
    std::string problem;
    ASSERT_TRUE(ParseRecord(FormatRecord(record), back, problem)) << problem;
    // Comparing the two texts covers the fields that the format writes; the checks below also look
    // at single values, as a field lost in writing would be missing from both texts.
    EXPECT_EQ(FormatRecord(back), FormatRecord(record));
    EXPECT_EQ(back.patches.at(0).title, p.title);
    EXPECT_EQ(back.states.at(0).file, "PROGRAM/we\tather%.txt");
    // The offset is signed and has to keep its minus sign.
    EXPECT_EQ(back.patches.at(0).splices.at(0).offset, -7);
}

TEST(InstallRecordText, DamagedRecordsAreRefusedWithTheLineThatIsWrong) {
    const std::string head = "zarnmod install record 1\nnext 2\n";
    const std::string entry = "patch 1\ntitle T\nsource /m.zarn\ntime t\ninstalled 1\n";
    // The long number in the splice case is 2^64 - 1: adding the 1 that follows it would wrap
    // round to 0 in 64 bits, and the line is refused while it is read. The problem of the last
    // case names no line, since it is about the record as a whole.
    const struct {
        std::string text, problem;
    } cases[] = {
        {"", "it is empty"},
        {"zarnmod install record 2\n", "it is not an install record of this version"},
        {head + "bogus\n", "line 3: this line is not understood"},
        {head + entry, "it ends inside the entry of a mod-patch"},
        {head + entry + "splice a\t1\t2\n", "line 8: this line is not understood"},
        {head + entry + "splice a\t1\t18446744073709551615\t1\t" + std::string(16, '0') + "\t" +
             std::string(16, '0') + "\t0\t0\t0\nend\n",
         "line 8: this line is not understood"},
        {head + entry + "title %G1\nend\n", "line 8: this line is not understood"},
        {head + entry + "end\n" + entry + "end\n", "line 9: the mod-patch number 1 is there twice"},
        {"zarnmod install record 1\nnext 1\n" + entry + "end\n",
         "the mod-patch number 1 is not below the next number"},
    };
    for (const auto& c : cases) {
        InstallRecord record;
        std::string problem;
        EXPECT_FALSE(ParseRecord(c.text, record, problem)) << c.text;
        EXPECT_EQ(problem, c.problem) << c.text;
        // A refused record leaves nothing half read in the result.
        EXPECT_TRUE(record.Empty());
    }
}

// Mod X turns rainChance = 20 into 25; mod Y turns that 25 into 25 and a snow chance.
TEST(LayeredModPatches, TheLowerOneIsRefusedUntilTheUpperOneIsOutThenBothComeOutExactly) {
    Game g;
    g.dir.Write("game/PROGRAM/weather.txt", kWeather);
    const std::string x = g.Patch("X", {kRain25}), y = g.Patch("Y", {kSnow});
    ASSERT_TRUE(g.Click(x).Succeeded());
    const std::string afterX = g.Read("PROGRAM/weather.txt");

    // Installing Y over X's text asks first; this is the answer given to that question.
    g.port.answers = {Answer::Yes};
    ASSERT_TRUE(g.Click(y).Succeeded());
    ASSERT_GE(g.port.shown.size(), 1u);
    EXPECT_EQ(g.port.shown[0].buttons, Buttons::YesNo);
    EXPECT_NE(g.port.shown[0].text.find("\"X\""), std::string::npos) << g.port.shown[0].text;
    const std::string afterY = g.Read("PROGRAM/weather.txt");
    EXPECT_EQ(afterY, "// weather\r\nint rainChance = 25; snowChance = 5;\r\nint windChance = 3;\r\n");
    // Y was installed second, so it is entry 1 of the list, and it depends on the mod-patch with
    // the number 1, which is X.
    EXPECT_EQ(g.Record().patches.at(1).dependsOn, std::vector<long>{1});

    // X's text is inside Y's: taking X out now would break Y.
    const ActionOutcome refused = g.Click(x);
    EXPECT_FALSE(refused.Succeeded());
    EXPECT_EQ(g.port.Lines().at(0), "Zarn Mod Install: Un-install \"Y\" first: it changed text that this "
                                    "mod-patch put there. Nothing was changed.");
    EXPECT_EQ(g.Read("PROGRAM/weather.txt"), afterY);
    // X still counts as installed: its replace text "rainChance = 25" is also the beginning of
    // what Y put there.
    EXPECT_EQ(g.view.Status, kStatusAlreadyInstalled);

    // The upper one goes first and leaves the file as X had made it; after that nothing stands in
    // X's way.
    ASSERT_TRUE(g.Click(y).Succeeded()) << g.port.Lines().at(0);
    EXPECT_EQ(g.Read("PROGRAM/weather.txt"), afterX);
    ASSERT_TRUE(g.Click(x).Succeeded()) << g.port.Lines().at(0);
    EXPECT_EQ(g.Read("PROGRAM/weather.txt"), kWeather);
    EXPECT_TRUE(g.Record().Empty());
}

TEST(LayeredModPatches, NoToTheQuestionChangesNothing) {
    Game g;
    g.dir.Write("game/PROGRAM/weather.txt", kWeather);
    const std::string x = g.Patch("X", {kRain25}), y = g.Patch("Y", {kSnow});
    ASSERT_TRUE(g.Click(x).Succeeded());
    const Tree before = ReadTree(g.dir.path() / "game", true, true);
    g.port.answers = {Answer::No};
    EXPECT_FALSE(g.Click(y).Succeeded());
    // The question is the one message: after a No, neither a completion nor an error is shown.
    EXPECT_EQ(g.port.shown.size(), 1u);
    EXPECT_EQ(ReadTree(g.dir.path() / "game", true, true), before);
    EXPECT_EQ(g.view.Status, kStatusNotInstalled);
}

// Z puts another "b = 2" before the one that X made: the first occurrence is Z's, the place is X's.
TEST(ExactUninstall, PutsTheSearchTextBackWhereTheInstallPutTheReplaceText) {
    Game g;
    const std::string start = "a = 0;\r\nb = 1;\r\n";
    g.dir.Write("game/x.txt", start);
    // X's place is byte 8, after "a = 0;" and its line end. Z then puts the 7 bytes of " b = 2;"
    // before it, which moves the place to 15. Going by the first occurrence would hit Z's text at
    // byte 7.
    const std::string x = g.Patch("X", {{"x.txt", "b = 1", "b = 2"}});
    const std::string z = g.Patch("Z", {{"x.txt", "a = 0;", "a = 0; b = 2;"}});
    ASSERT_TRUE(g.Click(x).Succeeded());
    ASSERT_TRUE(g.Click(z).Succeeded());
    // Z did not touch X's text, so it was installed without a question.
    EXPECT_EQ(g.port.Lines(), std::vector<std::string>{"Zarn Mod Install: Install Completed"});
    ASSERT_EQ(g.Read("x.txt"), "a = 0; b = 2;\r\nb = 2;\r\n");

    // X comes out while Z stays, because neither depends on the other; they may go in either
    // order.
    ASSERT_TRUE(g.Click(x).Succeeded());
    EXPECT_EQ(g.Read("x.txt"), "a = 0; b = 2;\r\nb = 1;\r\n");
    ASSERT_TRUE(g.Click(z).Succeeded());
    EXPECT_EQ(g.Read("x.txt"), start);
}

TEST(ExactUninstall, AFileChangedSinceTheInstallGoesByTheFirstOccurrenceAndTheSummarySaysSo) {
    Game g;
    g.dir.Write("game/x.txt", "b = 1;\r\n");
    const std::string x = g.Patch("X", {{"x.txt", "b = 1", "b = 2"}});
    ASSERT_TRUE(g.Click(x).Succeeded());
    // The replace text is now there twice, and the file is no longer what the install wrote, so
    // the recorded place does not count. The first one is turned back and the second stays.
    g.dir.Write("game/x.txt", "b = 2; // by hand\r\nb = 2;\r\n");
    ASSERT_TRUE(g.Click(x).Succeeded());
    EXPECT_EQ(g.Read("x.txt"), "b = 1; // by hand\r\nb = 2;\r\n");
    // The notice comes first and the completion second; the un-install still counts as done.
    ASSERT_EQ(g.port.shown.size(), 2u);
    EXPECT_EQ(g.port.shown[0].text,
              "This file changed since the install, so its text was put back where it was "
              "first found, not where the install put it:\n\"" +
                  platform::FromFsPath(g.dir.path() / "game" / "x.txt") + "\"");
    EXPECT_EQ(g.port.shown[1].text, "Un-Install Completed");
}

TEST(ExactUninstall, ADamagedRecordIsToldAboutAndTheFilesGoByTheFirstOccurrence) {
    Game g;
    g.dir.Write("game/x.txt", "b = 1;\r\n");
    const std::string x = g.Patch("X", {{"x.txt", "b = 1", "b = 2"}});
    ASSERT_TRUE(g.Click(x).Succeeded());
    // The first three lines are well formed; the fourth is a splice with too few fields, so
    // reading stops there.
    const std::string damaged = "zarnmod install record 1\nnext 2\npatch 1\nsplice \xff\n";
    g.dir.Write("game/.zarnmod/record.txt", damaged);
    g.Click(x);
    ASSERT_EQ(g.port.shown.size(), 2u);
    EXPECT_EQ(g.port.shown[0].text, "The install record \"" + RecordFilePath(g.game) +
                                        "\" is damaged (line 4: this line is not understood). The un-install "
                                        "goes on without it and leaves it as it is.");
    EXPECT_EQ(g.port.shown[1].text, "Un-Install Completed");
    EXPECT_EQ(g.Read("x.txt"), "b = 1;\r\n");
    // The damaged file must stay as it is to the last byte, although the un-install went through.
    EXPECT_EQ(g.dir.Read("game/.zarnmod/record.txt"), damaged);
}

} // namespace

namespace {

TEST(RecordLines, TellWhenItWasInstalledWhatChangedAndWhatDependsOnWhat) {
    Game g;
    g.dir.Write("game/PROGRAM/weather.txt", kWeather);
    const std::string x = g.Patch("X", {kRain25}), y = g.Patch("Y", {kSnow});
    // Asking is possible before any install, and a game without a record gets a line of its own,
    // which differs from the one for a mod-patch that an existing record does not know.
    EXPECT_EQ(RecordLinesFor(g.game, x),
              std::vector<std::string>{"This game has no install record: nothing was "
                                       "installed into it by these programs."});
    ASSERT_TRUE(g.Click(x).Succeeded());
    // No answer is scripted here; the install succeeds all the same, so the port's own answer lets
    // the question pass.
    ASSERT_TRUE(g.Click(y).Succeeded());
    std::vector<std::string> lines = RecordLinesFor(g.game, x);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Installed " + g.Record().patches.at(0).time + ".");
    // Y wrote the file last and it still holds that content, so the change is put down to a later
    // mod-patch.
    EXPECT_EQ(lines[1], "Changed since: PROGRAM/weather.txt (changed by a later mod-patch).");
    EXPECT_EQ(lines[2], "Depended on by \"Y\".");
    lines = RecordLinesFor(g.game, y);
    EXPECT_EQ(lines.at(1), "Nothing it touched changed since.");
    EXPECT_EQ(lines.at(2), "Depends on \"X\".");
    // The content is now neither X's nor Y's, so the change is told as one made by hand, also for
    // Y, which was the last to write the file.
    g.dir.Write("game/PROGRAM/weather.txt", "by hand");
    EXPECT_EQ(RecordLinesFor(g.game, y).at(1), "Changed since: PROGRAM/weather.txt (changed by hand).");
    // Z has the same operation as X under another title and in another file; that does not make it
    // known to the record.
    EXPECT_EQ(RecordLinesFor(g.game, g.Patch("Z", {kRain25})),
              std::vector<std::string>{"The install record of this game does not know this mod-patch."});
}

} // namespace

namespace {

// A record edited by hand that still reads as one: places beyond the file, or on other bytes, are
// never spliced; the operation goes by its first occurrence.
TEST(ExactUninstall, PlacesThatDoNotFitTheFileAreNotTrusted) {
    // The game file has 16 bytes, and the install puts "b = 2" at byte 8 with a length of 5. The
    // first two cases reach past the end of the file; the third stays inside it, but finds "a = 1"
    // there.
    const struct {
        const char* name;
        std::uint64_t place, length;
    } cases[] = {
        {"length beyond the file", 0, 5'000'000},
        {"place beyond the file", 5'000'000, 5},
        {"place on other bytes", 0, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Game g;
        g.dir.Write("game/x.txt", "a = 1;\r\nb = 1;\r\n");
        const std::string x = g.Patch("X", {{"x.txt", "b = 1", "b = 2"}});
        ASSERT_TRUE(g.Click(x).Succeeded());
        InstallRecord record = g.Record();
        record.patches.at(0).splices.at(0).place = c.place;
        record.patches.at(0).splices.at(0).length = c.length;
        // Writing the changed record with FormatRecord keeps it readable, so the un-install gets
        // as far as the place itself instead of stopping at a damaged record.
        g.dir.Write("game/.zarnmod/record.txt", FormatRecord(record));
        ASSERT_TRUE(g.Click(x).Succeeded());
        EXPECT_EQ(g.Read("x.txt"), "a = 1;\r\nb = 1;\r\n");
        // The game file itself is unchanged since the install, so no notice goes before the
        // completion.
        EXPECT_EQ(g.port.Lines(), std::vector<std::string>{"Zarn Mod Install: Un-Install Completed"});
    }
}

} // namespace
