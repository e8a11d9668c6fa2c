/*
 * Runs LoadMod on mod-patches written into temporary directory trees and checks the boxes it
 * shows, the window state it sets and the lists it leaves in LoadedMod. ModTree lays out the game
 * and mod folders, PatchText builds the patch text, and LoadRun holds the port, mod and view that
 * a run writes to. A LoadRun used twice keeps its mod and view, which is how the tests see what an
 * earlier load leaves behind. Tables of cases cover statuses, early ends and refused names; later
 * tests feed in cut, random and very large patches.
 */
#include "core/load_mod.h"
#include "patch_text.h"
#include "test_support.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <set>
#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

using namespace zarn;
using namespace zarn::test;
namespace fs = std::filesystem;

namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

// Spelled with a backslash, as patches name files and as the file list shows them. On disk the
// same file is written as PROGRAM/weather.txt.
const std::string kWeather = "PROGRAM\\weather.txt";
const std::string kEight = "float nightLength = 8.0;";
const std::string kTwelve = "float nightLength = 12.0;";
// Holds the search text but not the replace text, so the operation of the example starts out as
// not in place. Constants of one file are initialised from top to bottom, so this must stay below
// kEight and kTwelve.
const std::string kWeatherText = "// weather.txt\r\n" + kEight + "\r\nint rainChance = 20;\r\n";
const std::string kWeatherInstalled = "// weather.txt\r\n" + kTwelve + "\r\nint rainChance = 20;\r\n";

const std::string kInvalidBox = "Invalid File: Patch file is invalid. Please load a valid ZARN mod-patch.";
// The refused name follows directly, spelled as in the patch, so the tests append it to this text.
const std::string kUnsafeFile = "Invalid File: This mod-patch names a path outside the game directory: ";
const std::string kUnsafeSupport =
    "Invalid File: This mod-patch names a support directory outside its own folder: ";

// The number is that of the operation, counted from 1. The two spaces before "The" are part of the
// text compared.
std::string DataErrorBox(int n) {
    return "Data Error: Data error in Search & Replace operation #" + std::to_string(n) +
           ".  The text was not found in the specified file";
}

// The Longer Nights mod-patch.
std::string LongerNights() {
    // One operation and one created file, so two parts decide between installed, partial and not
    // installed. The CopyPath names the directory that ModTree creates beside the default patch;
    // without it the load would end at the support directory.
    return PatchText()
        .Counts(1, 1)
        .Key("CopyPath", "NightSky")
        .Op(1, kWeather, kEight, kTwelve)
        .Create(1, "PROGRAM\\nightsky.txt", "starCount = 400\r\nmoonPhase = 1")
        .str();
}

// A temporary tree: the game directory "game" with ENGINE.exe and weather.txt, and the folder
// "mod" that holds the mod-patch and its support directory NightSky.
class ModTree {
public:
    // The weather file holds the text from before an install. A test that needs another state
    // writes over it before it loads.
    ModTree() {
        dir.Write("game/ENGINE.exe", "");
        dir.Write("game/PROGRAM/weather.txt", kWeatherText);
        dir.Write("mod/NightSky/RESOURCE/Sky/stars.txt", "stars");
        game = (dir.path() / "game").string();
    }
    std::string GameFile(const std::string& relative, const std::string& content) const {
        return dir.Write("game/" + relative, content);
    }
    // Returns the path to hand to LoadMod. A second call with the same name overwrites the first
    // patch; tests that load two patches in a row give the second its own name.
    std::string Patch(const std::string& text, const std::string& name = "mod/mod.zarn") const {
        return dir.Write(name, text);
    }
    // The text with "{game}" standing for the game directory. The "/" of a path that follows it (up to
    // a quote) is the system's separator, "\\" on Windows.
    std::string Expand(std::string text) const {
        // Each pass replaces the first placeholder left and searches again from the start, which
        // ends because the game path itself does not contain "{game}".
        for (auto p = text.find("{game}"); p != std::string::npos; p = text.find("{game}")) {
            text.replace(p, 6, game);
#ifdef _WIN32
            // Stops at the closing quote so that a "/" in the rest of a message stays as it is.
            // With a game directory C:\t\game, "{game}/PROGRAM/gone.txt" becomes
            // C:\t\game\PROGRAM\gone.txt.
            for (auto i = p + game.size(); i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '/')
                    text[i] = '\\';
#endif
        }
        return text;
    }
    // A path below the game directory, with "/" between its parts, as the installer spells it.
    std::string At(const std::string& relative) const {
        return Expand("{game}/" + relative);
    }

    TempDir dir;
    // Filled in the constructor body, since the path is not known before the temporary directory
    // exists.
    std::string game;
};

// One LoadMod run and what it left.
struct LoadRun {
    ScriptedPort port;
    // Kept from one Load to the next, as a window keeps its state between two patches. A test that
    // needs first-run values must use a new LoadRun.
    LoadedMod mod;
    InstallerView view;
    void Load(const std::string& patch, const std::string& game) {
        // Without this the boxes of the run before would be counted with those of the new one.
        port.shown.clear();
        LoadMod(patch, game, port, mod, view);
    }
};

// Holds for a run on a new view that ended early. Such a run leaves status and caption alone, so
// these are the values an InstallerView starts with; after an earlier successful load the same
// checks would fail.
void ExpectNoModLoaded(const InstallerView& view) {
    EXPECT_EQ(view.Status, kNoModLoaded);
    EXPECT_EQ(view.Action, "Error");
    EXPECT_FALSE(view.Enabled);
}

// ---------------------------------------------------------------------------------------------
// Every status and message of a run from a fresh window

struct StatusCase {
    // Becomes part of the test's name, so it has to be unique in its table and made of letters,
    // digits and underscores.
    const char* name;
    // Written after the standard files, so an entry for PROGRAM/weather.txt replaces the standard
    // text.
    std::vector<std::pair<std::string, std::string>> gameFiles; // added to the standard game
    std::string patch;
    // In the order shown. An operation's data error does not stop the run, so one run can show
    // several of these boxes, or a data error followed by the box that ends it.
    Lines messages; // "TITLE: TEXT", {game} for the game directory
    // A file that is not found ends the run with its own status even after a data error was shown,
    // so the later outcome wins.
    std::string status, action;
    bool enabled;
    // Each exact spelling appears once, in order of first use, and created files carry the prefix
    // "create: ". In FileListAddsEachExactNameOnceInOrder four operations and three creates give
    // five entries: the repeated PROGRAM\A.txt and the second new.txt drop out, while
    // program\a.txt counts as another name.
    Lines files;
};

// Lets GoogleTest print the case by its name; otherwise it would print the bytes of the struct
// when a test fails.
std::ostream& operator<<(std::ostream& os, const StatusCase& c) {
    return os << c.name;
}

const std::string kNightSky = "create: PROGRAM\\nightsky.txt";

const StatusCase kStatusCases[] = {
    {"NotYetInstalled", {}, LongerNights(), {}, kStatusNotInstalled, "Install", true, {kWeather, kNightSky}},
    {"AlreadyInstalled",
     {{"PROGRAM/weather.txt", kWeatherInstalled}, {"PROGRAM/nightsky.txt", "x"}},
     LongerNights(),
     {},
     kStatusAlreadyInstalled,
     "Un-Install",
     true,
     {kWeather, kNightSky}},
    {"PartiallyInstalledWithOperationInPlace",
     {{"PROGRAM/weather.txt", kWeatherInstalled}},
     LongerNights(),
     {},
     kStatusPartial,
     "Install",
     true,
     {kWeather, kNightSky}},
    {"PartiallyInstalledWithCreatedFilePresent",
     {{"PROGRAM/nightsky.txt", ""}},
     LongerNights(),
     {},
     kStatusPartial,
     "Install",
     true,
     {kWeather, kNightSky}},
    {"CreateOnlyAllPresentIsAlreadyInstalled",
     {{"a.txt", "a"}, {"PROGRAM/b.txt", "b"}},
     PatchText().Counts(0, 2).Create(1, "a.txt", "a").Create(2, "PROGRAM\\b.txt", "b").str(),
     {},
     kStatusAlreadyInstalled,
     "Un-Install",
     true,
     {"create: a.txt", "create: PROGRAM\\b.txt"}},
    {"CreateOnlyNonePresentIsNotYetInstalled",
     {},
     PatchText().Counts(0, 2).Create(1, "a.txt", "a").Create(2, "PROGRAM\\b.txt", "b").str(),
     {},
     kStatusNotInstalled,
     "Install",
     true,
     {"create: a.txt", "create: PROGRAM\\b.txt"}},
    {"SupportDirectoryOnlyHasNoFilesToPatch",
     {},
     PatchText().Counts(0, 0).Key("CopyPath", "NightSky").str(),
     {},
     kStatusNoFiles,
     "Error",
     false,
     {}},
    {"NoCountsNeedNoBlocks", {}, "[Info]\r\nTitle=T\r\n", {}, kStatusNoFiles, "Error", false, {}},
    {"NeitherTextInFileIsDataError",
     {{"PROGRAM/weather.txt", "nothing here"}},
     LongerNights(),
     {DataErrorBox(1)},
     kStatusDataError,
     "Error",
     false,
     {kWeather, kNightSky}},
    {"DataErrorInOperationsOneAndThreeShowsTwoBoxesAndWholeList",
     {{"PROGRAM/other.txt", "two"}, {"PROGRAM/third.txt", "nothing"}},
     PatchText()
         .Counts(3, 1)
         .Op(1, kWeather, "absent", "absent too")
         .Op(2, "PROGRAM\\other.txt", "two", "2")
         .Op(3, "PROGRAM\\third.txt", "three", "3")
         .Create(1, "new.txt", "n")
         .str(),
     {DataErrorBox(1), DataErrorBox(3)},
     kStatusDataError,
     "Error",
     false,
     {kWeather, "PROGRAM\\other.txt", "PROGRAM\\third.txt", "create: new.txt"}},
    {"ReplaceTextInOtherLetterCaseCountsInPlace",
     {{"PROGRAM/weather.txt", "FLOAT NIGHTLENGTH = 12.0;"}},
     PatchText().Counts(1, 0).Op(1, kWeather, kEight, kTwelve).str(),
     {},
     kStatusAlreadyInstalled,
     "Un-Install",
     true,
     {kWeather}},
    {"SearchTextInOtherLetterCaseIsNoDataError",
     {{"PROGRAM/weather.txt", "Float NightLength = 8.0;"}},
     PatchText().Counts(1, 0).Op(1, kWeather, kEight, kTwelve).str(),
     {},
     kStatusNotInstalled,
     "Install",
     true,
     {kWeather}},
    {"ReplaceTextThatIsPartOfSearchTextCountsInPlace",
     {},
     PatchText().Counts(1, 0).Op(1, kWeather, kEight, "float nightLength").str(),
     {},
     kStatusAlreadyInstalled,
     "Un-Install",
     true,
     {kWeather}},
    {"ReplaceTextAnywhereInFileCountsInPlace",
     {},
     PatchText().Counts(1, 0).Op(1, kWeather, "absent", "int rainChance").str(),
     {},
     kStatusAlreadyInstalled,
     "Un-Install",
     true,
     {kWeather}},
    {"MissingReplaceBlockIsDataErrorNotInvalid",
     {},
     PatchText()
         .Counts(2, 0)
         .Op(1, kWeather, kEight, kTwelve)
         .Key("FileName2", kWeather)
         .Raw(Block("[Search2]", "int rainChance"))
         .str(),
     {},
     kStatusDataError,
     "Error",
     false,
     {kWeather}},
    {"ReplaceHeaderWithoutBeginMarkerIsDataError",
     {},
     PatchText()
         .Counts(1, 0)
         .Key("FileName1", kWeather)
         .Raw(Block("[Search1]", kEight) + "[Replace1]\r\n")
         .str(),
     {},
     kStatusDataError,
     "Error",
     false,
     {kWeather}},
    {"FileNotFoundAtOperationTwoOfThreeStopsTheRun",
     {{"PROGRAM/third.txt", "three"}},
     PatchText()
         .Counts(3, 1)
         .Op(1, kWeather, kEight, kTwelve)
         .Op(2, "PROGRAM\\gone.txt", "two", "2")
         .Op(3, "PROGRAM\\third.txt", "three", "3")
         .Create(1, "new.txt", "n")
         .str(),
     {"File Not Found.: The file \"{game}/PROGRAM/gone.txt\" was not found."},
     kStatusFileNotFound,
     "Error",
     false,
     {kWeather}},
    {"DataErrorBoxComesBeforeFileNotFound",
     {},
     PatchText().Counts(2, 0).Op(1, kWeather, "absent", "absent").Op(2, "gone.txt", "x", "y").str(),
     {DataErrorBox(1), "File Not Found.: The file \"{game}/gone.txt\" was not found."},
     kStatusFileNotFound,
     "Error",
     false,
     {kWeather}},
    {"DataErrorBoxComesBeforeInvalidFile",
     {},
     PatchText().Counts(2, 0).Op(1, kWeather, "absent", "absent").Key("FileName2", kWeather).str(),
     {DataErrorBox(1), kInvalidBox},
     kNoModLoaded,
     "Error",
     false,
     {kWeather}},
    {"DataErrorBoxComesBeforeUnsafeFileName",
     {},
     PatchText().Counts(2, 0).Op(1, kWeather, "absent", "absent").Op(2, "..\\x", "a", "b").str(),
     {DataErrorBox(1), kUnsafeFile + "..\\x"},
     kNoModLoaded,
     "Error",
     false,
     {kWeather}},
    {"MissingFileNameKeyNamesTheGameDirectory",
     {},
     PatchText().Counts(1, 0).Raw(Block("[Search1]", "a") + Block("[Replace1]", "b")).str(),
     {"File Not Found.: The file \"{game}/\" was not found."},
     kStatusFileNotFound,
     "Error",
     false,
     {}},
    {"MissingSearchBlockIsInvalid",
     {},
     PatchText()
         .Counts(2, 0)
         .Op(1, kWeather, kEight, kTwelve)
         .Key("FileName2", kWeather)
         .Raw(Block("[Replace2]", "r"))
         .str(),
     {kInvalidBox},
     kNoModLoaded,
     "Error",
     false,
     {kWeather}},
    {"SearchBlockWithEndDirectlyAfterBeginIsInvalid",
     {},
     PatchText().Counts(1, 0).Key("FileName1", kWeather).Raw("[Search1]\r\n**Begin**\r\n**End**\r\n").str(),
     {kInvalidBox},
     kNoModLoaded,
     "Error",
     false,
     {}},
    {"ReplaceBlockWithoutEndMarkerIsInvalid",
     {},
     PatchText()
         .Counts(1, 0)
         .Key("FileName1", kWeather)
         .Raw(Block("[Search1]", kEight) + "[Replace1]\r\n**Begin**\r\nx")
         .str(),
     {kInvalidBox},
     kNoModLoaded,
     "Error",
     false,
     {}},
    {"ReplaceBlockWithEndTooCloseIsInvalid",
     {},
     PatchText()
         .Counts(1, 0)
         .Key("FileName1", kWeather)
         .Raw("[Replace1]\r\n**Begin**\r\n**End**\r\n" + Block("[Search1]", kEight))
         .str(),
     {kInvalidBox},
     kNoModLoaded,
     "Error",
     false,
     {}},
    {"CreateBlockNotWholeIsInvalid",
     {},
     PatchText().Counts(1, 1).Op(1, kWeather, kEight, kTwelve).Key("CreateFileName1", "new.txt").str(),
     {kInvalidBox},
     kNoModLoaded,
     "Error",
     false,
     {kWeather}},
    {"NumOperationsNotANumberIsInvalid",
     {},
     PatchText().Key("NumOperations", "abc").str(),
     {kInvalidBox},
     kNoModLoaded,
     "Error",
     false,
     {}},
    {"NumCreateNotANumberIsInvalid",
     {},
     PatchText().Key("NumCreate", "1x").str(),
     {kInvalidBox},
     kNoModLoaded,
     "Error",
     false,
     {}},
    {"NegativeCountIsInvalid",
     {},
     PatchText().Counts(-1, 0).str(),
     {kInvalidBox},
     kNoModLoaded,
     "Error",
     false,
     {}},
    {"CountAbove32767IsInvalid",
     {},
     PatchText().Counts(0, 32768).str(),
     {kInvalidBox},
     kNoModLoaded,
     "Error",
     false,
     {}},
    {"HugeCountWithoutBlocksIsInvalid",
     {},
     PatchText().Counts(32767, 32767).str(),
     {kInvalidBox},
     kNoModLoaded,
     "Error",
     false,
     {}},
    {"MissingSupportDirectory",
     {},
     PatchText().Counts(1, 0).Key("CopyPath", "Gone\\").Op(1, kWeather, kEight, kTwelve).str(),
     {"Error: Path not Found: This MOD is missing a required support directory: Gone"},
     kNoModLoaded,
     "Error",
     false,
     {}},
    {"SupportDirectoryWithTrailingBackslashIsFound",
     {},
     PatchText().Counts(1, 0).Key("CopyPath", "NightSky\\").Op(1, kWeather, kEight, kTwelve).str(),
     {},
     kStatusNotInstalled,
     "Install",
     true,
     {kWeather}},
    {"CopyPathOfOneBackslashIsNoSupportDirectory",
     {},
     PatchText().Counts(1, 0).Key("CopyPath", "\\").Op(1, kWeather, kEight, kTwelve).str(),
     {},
     kStatusNotInstalled,
     "Install",
     true,
     {kWeather}},
    {"NestedSupportDirectoryIsFound",
     {},
     PatchText().Counts(1, 0).Key("CopyPath", "NightSky\\RESOURCE").Op(1, kWeather, kEight, kTwelve).str(),
     {},
     kStatusNotInstalled,
     "Install",
     true,
     {kWeather}},
    {"LeadingBackslashInFileNameIsDropped",
     {},
     PatchText().Counts(1, 1).Op(1, "\\" + kWeather, kEight, kTwelve).Create(1, "\\new.txt", "n").str(),
     {},
     kStatusNotInstalled,
     "Install",
     true,
     {kWeather, "create: new.txt"}},
    {"FileListAddsEachExactNameOnceInOrder",
     {{"PROGRAM/A.txt", "a"}, {"program/a.txt", "a"}},
     PatchText()
         .Counts(4, 3)
         .Op(1, "PROGRAM\\A.txt", "a", "b")
         .Op(2, kWeather, kEight, kTwelve)
         .Op(3, "PROGRAM\\A.txt", "a", "c")
         .Op(4, "program\\a.txt", "a", "d")
         .Create(1, "PROGRAM\\A.txt", "x")
         .Create(2, "new.txt", "y")
         .Create(3, "new.txt", "z")
         .str(),
     {},
     kStatusPartial,
     "Install",
     true,
     {"PROGRAM\\A.txt", kWeather, "program\\a.txt", "create: PROGRAM\\A.txt", "create: new.txt"}},
    {"BlocksInAnotherOrderAndCaseReadAlike",
     {},
     PatchText()
         .Counts(1, 1)
         .Key("filename1", kWeather)
         .Key("CREATEFILENAME1", "new.txt")
         .Raw("[CREATE1]\r\n**BEGIN**\r\nn\r\n**END**\r\n\r\n[REPLACE1]\r\n**begin**\r\n" + kTwelve +
              "\r\n**end**\r\n\r\n[search1]\r\n**Begin**\r\n" + kEight + "\r\n**End**\r\n")
         .str(),
     {},
     kStatusNotInstalled,
     "Install",
     true,
     {kWeather, "create: new.txt"}},
    {"EmptyReplaceTextWithSearchTextPresentIsNotInPlace",
     {},
     PatchText().Counts(1, 0).Op(1, kWeather, kEight, "").str(),
     {},
     kStatusNotInstalled,
     "Install",
     true,
     {kWeather}},
    {"EmptyReplaceTextWithSearchTextGoneIsInPlace",
     {{"PROGRAM/weather.txt", "int rainChance = 20;\r\n"}},
     PatchText().Counts(1, 0).Op(1, kWeather, kEight, "").str(),
     {},
     kStatusAlreadyInstalled,
     "Un-Install",
     true,
     {kWeather}},
    {"EmptyReplaceTextOnEmptyFileIsDataError",
     {{"PROGRAM/weather.txt", ""}},
     PatchText().Counts(1, 0).Op(1, kWeather, kEight, "").str(),
     {DataErrorBox(1)},
     kStatusDataError,
     "Error",
     false,
     {kWeather}},
    {"EmptyFileIsDataError",
     {{"PROGRAM/weather.txt", ""}},
     PatchText().Counts(1, 0).Op(1, kWeather, kEight, kTwelve).str(),
     {DataErrorBox(1)},
     kStatusDataError,
     "Error",
     false,
     {kWeather}},
    {"EmptyPatchFileHasNoFilesToPatch", {}, "", {}, kStatusNoFiles, "Error", false, {}},
};

// Adds nothing to the GoogleTest base; it ties the test below to its table of cases.
class LoadModStatus : public ::testing::TestWithParam<StatusCase> {};

// Each case gets its own tree and a new view, so neither files nor status can come from another
// case.
TEST_P(LoadModStatus, ShowsMessagesStatusActionAndFiles) {
    const StatusCase& c = GetParam();
    ModTree tree;
    for (const auto& [relative, content] : c.gameFiles)
        tree.GameFile(relative, content);
    LoadRun run;
    run.Load(tree.Patch(c.patch), tree.game);
    // The game directory is known only once the tree exists, so the placeholders in the table are
    // filled in here and not in the table.
    Lines expected;
    for (const auto& line : c.messages)
        expected.push_back(tree.Expand(line));
    EXPECT_EQ(run.port.Lines(), expected);
    // Holds for every box in the table, so the icon and buttons are checked here and have no
    // columns of their own.
    for (const auto& shown : run.port.shown) {
        EXPECT_EQ(shown.icon, Icon::Critical);
        EXPECT_EQ(shown.buttons, Buttons::Ok);
    }
    EXPECT_EQ(run.view.Status, c.status);
    EXPECT_EQ(run.view.Action, c.action);
    EXPECT_EQ(run.view.Enabled, c.enabled);
    EXPECT_EQ(run.view.Files, c.files);
    // The patches in the table carry the title T, those written by hand included; an empty patch
    // has no Title key and leaves the title empty.
    EXPECT_EQ(run.view.Title, c.patch.empty() ? "" : "T");
}

// The last argument turns the case name into the test name, so a single case can be picked with a
// filter.
INSTANTIATE_TEST_SUITE_P(Cases, LoadModStatus, ::testing::ValuesIn(kStatusCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// What LoadedMod holds

TEST(LoadMod, FillsLoadedModForTheExample) {
    ModTree tree;
    LoadRun run;
    run.Load(tree.Patch(LongerNights()), tree.game);
    const LoadedMod& mod = run.mod;
    EXPECT_EQ(mod.OpCount, 1);
    EXPECT_EQ(mod.CreateFileCount, 1);
    // Element 0 is an unused filler, so operation n stands at index n in every list and a list is
    // one longer than its count.
    EXPECT_EQ(mod.SearchTexts, Lines({"", kEight}));
    EXPECT_EQ(mod.ReplaceTexts, Lines({"", kTwelve}));
    // The target is the full path on disk with the system's separators, while the file list keeps
    // the patch's own spelling.
    EXPECT_EQ(mod.TargetPaths, Lines({"", tree.At("PROGRAM/weather.txt")}));
    EXPECT_EQ(mod.OpInstalled, std::vector<bool>({false, false}));
    EXPECT_EQ(mod.CreatePaths, Lines({"", tree.At("PROGRAM/nightsky.txt")}));
    // The line break inside the block is kept; those next to the begin and end markers are not
    // part of the text.
    EXPECT_EQ(mod.CreateTexts, Lines({"", "starCount = 400\r\nmoonPhase = 1"}));
    EXPECT_EQ(mod.SupportDir, "NightSky");
    EXPECT_EQ(run.view.Title, "T");
    EXPECT_EQ(run.view.Description, "D");
}

// Operation 2 replaces "int" with "rain", and the untouched file already holds "rain" inside
// "rainChance". That counts as in place although nothing was installed, and with operation 1 still
// open the status is partial.
TEST(LoadMod, OpInstalledTellsWhichOperationsAreInPlace) {
    ModTree tree;
    const std::string patch = tree.Patch(
        PatchText().Counts(2, 0).Op(1, kWeather, kEight, kTwelve).Op(2, kWeather, "int", "rain").str());
    LoadRun run;
    run.Load(patch, tree.game);
    EXPECT_EQ(run.mod.OpInstalled, std::vector<bool>({false, false, true}));
    EXPECT_EQ(run.view.Status, kStatusPartial);
}

// The file holds this borrowed text, so the operation counts as in place, yet the status is still
// a data error. The status therefore follows from the missing block and not from what the file
// holds.
TEST(LoadMod, MissingReplaceHeaderTakesTheSearchText) {
    ModTree tree;
    LoadRun run;
    run.Load(
        tree.Patch(PatchText().Counts(1, 0).Key("FileName1", kWeather).Raw(Block("[Search1]", kEight)).str()),
        tree.game);
    EXPECT_EQ(run.mod.ReplaceTexts[1], kEight);
    EXPECT_TRUE(run.mod.OpInstalled[1]);
    EXPECT_EQ(run.view.Status, kStatusDataError);
}

// A replace header without a begin marker after it sets B to 0 and keeps the search block's E: the
// text is the E - 13 characters from position 11 of the patch.
TEST(LoadMod, ReplaceHeaderWithoutBeginMarkerTakesTextFromPositionEleven) {
    // In a whole block whose begin marker is at position B, the text starts at B + 11, past the 9
    // characters of the marker and a line break of 2. It ends 2 before the end marker at E, which
    // makes E - B - 13 characters. With B = 0 that leaves the start and length checked here.
    ModTree tree;
    const std::string text = PatchText()
                                 .Counts(1, 0)
                                 .Key("FileName1", kWeather)
                                 .Raw(Block("[Search1]", kEight) + "[Replace1]\r\n")
                                 .str();
    LoadRun run;
    run.Load(tree.Patch(text), tree.game);
    // Adding 1 turns the index from find into a position counted from 1. The patch has one end
    // marker, that of the search block.
    const std::size_t e = text.find("**End**") + 1;
    // Position 11 is index 10 for substr.
    EXPECT_EQ(run.mod.ReplaceTexts[1], text.substr(10, e - 13));
    EXPECT_EQ(run.view.Status, kStatusDataError);
}

// The run stops at operation 2, whose file does not exist. Its texts and path are stored before
// the file is looked for, so they are filled in, while operation 3 and the created file keep the
// "0" that every element but the filler was given.
TEST(LoadMod, ElementsNotReachedHoldZero) {
    ModTree tree;
    const std::string patch = tree.Patch(PatchText()
                                             .Counts(3, 1)
                                             .Op(1, kWeather, kEight, kTwelve)
                                             .Op(2, "gone.txt", "two", "2")
                                             .Op(3, kWeather, "three", "3")
                                             .Create(1, "new.txt", "n")
                                             .str());
    LoadRun run;
    run.Load(patch, tree.game);
    EXPECT_EQ(run.mod.SearchTexts, Lines({"", kEight, "two", "0"}));
    EXPECT_EQ(run.mod.TargetPaths, Lines({"", tree.At("PROGRAM/weather.txt"), tree.At("gone.txt"), "0"}));
    EXPECT_EQ(run.mod.CreatePaths, Lines({"", "0"}));
    EXPECT_EQ(run.mod.CreateTexts, Lines({"", "0"}));
}

// The first load fills all lists, so that what the second one replaces can be told from what it
// leaves.
TEST(LoadMod, NegativeCreateCountFailsWithOperationListsNewAndEmpty) {
    ModTree tree;
    LoadRun run;
    run.Load(tree.Patch(LongerNights()), tree.game);
    run.Load(tree.Patch(PatchText().Counts(2, -1).str(), "mod/negative.zarn"), tree.game);
    EXPECT_EQ(run.port.Lines(), Lines{kInvalidBox});
    EXPECT_EQ(run.mod.OpCount, 2);
    // The count is stored before it is refused, so after a failed load it can be negative.
    EXPECT_EQ(run.mod.CreateFileCount, -1);
    // Two operations and the filler make three elements. They are empty and not "0" as in the test
    // before, so the zeros are put in at a later step than the one that fails here.
    EXPECT_EQ(run.mod.SearchTexts, Lines({"", "", ""}));
    EXPECT_EQ(run.mod.TargetPaths, Lines({"", "", ""}));
    EXPECT_EQ(run.mod.CreatePaths, Lines({"", tree.At("PROGRAM/nightsky.txt")})); // not made anew
}

// ---------------------------------------------------------------------------------------------
// Files that cannot be read

// A file that exists but cannot be opened for reading, also by root, for as long as this lives.
class UnreadableFile {
public:
    // The work is in Make because the ASSERT macros return from the function on failure, which
    // GoogleTest allows only in functions that return void, not in constructors.
    explicit UnreadableFile(const std::string& path) { Make(path); }
#ifdef _WIN32
    // Make may have failed, and then there is no handle to close.
    ~UnreadableFile() {
        if (held_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(held_);
    }
#endif
    // A copy would close the same handle a second time on Windows.
    UnreadableFile(const UnreadableFile&) = delete;
    UnreadableFile& operator=(const UnreadableFile&) = delete;

private:
#ifdef _WIN32
    // As a program holds it that shares it with nobody.
    void Make(const std::string& path) {
        // The share mode of 0 makes any other open of the file fail while the handle is held.
        // CREATE_NEW fails if the file exists already, so the path must be unused and its folder
        // present.
        held_ = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held_, INVALID_HANDLE_VALUE);
    }
    // Set before the constructor body runs, so the destructor finds a defined value even if Make
    // stops early.
    HANDLE held_ = INVALID_HANDLE_VALUE;
#else
    // A socket.
    static void Make(const std::string& path) {
        // Opening a socket's path as a file fails for every user, whereas root could still read a
        // file with its permission bits cleared.
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The system's limit for such a path is short, about a hundred characters. Less than, and
        // not equal, leaves room for the closing zero byte, which comes from the zeroed struct.
        ASSERT_LT(path.size(), sizeof address.sun_path);
        std::copy(path.begin(), path.end(), address.sun_path);
        // The bind creates the entry on disk. It outlives the descriptor, so the socket can be
        // closed at once and no destructor is needed here.
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
#endif
};

TEST(LoadMod, UnreadableGameFileIsReportedForEveryOperationBeforeItsDataError) {
    ModTree tree;
    // Declared after the tree so that it is destroyed first: on Windows the file cannot be deleted
    // while the handle is open.
    const UnreadableFile locked(tree.At("PROGRAM/locked.txt"));
    const std::string patch = tree.Patch(PatchText()
                                             .Counts(3, 0)
                                             .Op(1, "PROGRAM\\locked.txt", "a", "b")
                                             .Op(2, kWeather, kEight, kTwelve)
                                             .Op(3, "PROGRAM\\locked.txt", "c", "")
                                             .str());
    LoadRun run;
    run.Load(patch, tree.game);
    // The wording of a read error is not fixed here, so titles are compared first and only the
    // known texts in full.
    Lines titles;
    for (const auto& m : run.port.shown)
        titles.push_back(m.title);
    // Operations 1 and 3 each show a read error and then a data error, though they name the same
    // file; operation 2 between them shows nothing. The check is fatal because the lines below
    // index into the boxes.
    ASSERT_EQ(titles, Lines({"Error!", "Data Error", "Error!", "Data Error"}));
    EXPECT_EQ(run.port.Lines()[1], DataErrorBox(1));
    EXPECT_EQ(run.port.Lines()[3], DataErrorBox(3));
    EXPECT_NE(run.port.shown[0].text.find("locked.txt"), std::string::npos);
    EXPECT_FALSE(run.mod.OpInstalled[3])
        << "an empty replace text is not in place in a file that was not read";
    EXPECT_EQ(run.view.Status, kStatusDataError);
    // Named by two operations but listed once, and listed although it could not be read.
    EXPECT_EQ(run.view.Files, Lines({"PROGRAM\\locked.txt", kWeather}));
}

// A patch that cannot be read is not an early end: the load goes on as if the patch were empty,
// finds no keys, takes both counts as 0 and ends with the status for no files.
TEST(LoadMod, MissingPatchLoadsEmptyKeysAfterTheErrorBox) {
    ModTree tree;
    LoadRun run;
    // The folder exists and only the file is absent, so the box is about the patch itself.
    const std::string path = tree.dir.str() + "/mod/missing.zarn";
    run.Load(path, tree.game);
    ASSERT_EQ(run.port.shown.size(), 1u);
    EXPECT_EQ(run.port.shown[0].title, "Error!");
    EXPECT_EQ(run.port.shown[0].icon, Icon::Critical);
    EXPECT_NE(run.port.shown[0].text.find(path), std::string::npos);
    EXPECT_EQ(run.view.Title, "");
    EXPECT_EQ(run.view.Description, "");
    EXPECT_EQ(run.view.Status, kStatusNoFiles);
    EXPECT_EQ(run.view.Action, "Error");
    EXPECT_FALSE(run.view.Enabled);
    EXPECT_EQ(run.mod.OpCount, 0);
    EXPECT_EQ(run.mod.CreateFileCount, 0);
}

// The path exists here but is a folder, so a check for existence alone would not be enough to
// catch it.
TEST(LoadMod, DirectoryGivenAsPatchLoadsLikeAMissingPatch) {
    ModTree tree;
    LoadRun run;
    run.Load(tree.dir.str() + "/mod", tree.game);
    EXPECT_EQ(run.port.shown.size(), 1u);
    EXPECT_EQ(run.port.shown[0].title, "Error!");
    EXPECT_EQ(run.view.Status, kStatusNoFiles);
    EXPECT_FALSE(run.view.Enabled);
}

// ---------------------------------------------------------------------------------------------
// Runs that end early

TEST(LoadMod, CountThatIsNoNumberShowsNewTitleWithOldListAndStatus) {
    ModTree tree;
    LoadRun run;
    run.Load(tree.Patch(LongerNights()), tree.game);
    ASSERT_EQ(run.view.Status, kStatusNotInstalled);
    run.Load(tree.Patch("[Info]\r\nTitle=Broken\r\nDescription=Counts abc\r\nNumOperations=abc\r\n",
                        "mod/abc.zarn"),
             tree.game);
    EXPECT_EQ(run.port.Lines(), Lines{kInvalidBox});
    EXPECT_EQ(run.view.Title, "Broken");
    EXPECT_EQ(run.view.Description, "Counts abc");
    // The old file list survives because the run ends before the list is emptied.
    EXPECT_EQ(run.view.Files, Lines({kWeather, kNightSky}));
    EXPECT_EQ(run.view.Status, kStatusNotInstalled);
    EXPECT_EQ(run.view.Action, "Install");
    // The count is already 0 while the lists still have two elements. After a run that ends early,
    // list sizes must not be worked out from the counts.
    EXPECT_EQ(run.mod.OpCount, 0);
    EXPECT_EQ(run.mod.SearchTexts, Lines({"", kEight})); // the lists are those of the patch before
}

// After a run that ends early the action button would install a half-read mod-patch: it is disabled,
// while the status line and the caption stay as they were.
struct EarlyEndCase {
    // Used in the test name, under the same rules as in StatusCase.
    const char* name;
    std::string patch;
    std::string message; // {game} for the game directory
    // Shows how far the second run got. A bad count keeps the list of the first patch; later ends
    // find it emptied and hold the names added up to that point, such as the weather file when the
    // create block is not whole.
    Lines files;
};

std::ostream& operator<<(std::ostream& os, const EarlyEndCase& c) {
    return os << c.name;
}

class LoadModEarlyEnd : public ::testing::TestWithParam<EarlyEndCase> {};

TEST_P(LoadModEarlyEnd, DisablesActionAndKeepsStatusAndCaption) {
    const EarlyEndCase& c = GetParam();
    ModTree tree;
    // With both parts in place the first load ends enabled and with "Un-Install". A new view holds
    // neither, so a kept value cannot be mistaken for a starting value.
    tree.GameFile("PROGRAM/nightsky.txt", "x");
    tree.GameFile("PROGRAM/weather.txt", kWeatherInstalled);
    LoadRun run;
    run.Load(tree.Patch(LongerNights()), tree.game);
    ASSERT_EQ(run.view.Action, "Un-Install");
    ASSERT_TRUE(run.view.Enabled);

    run.Load(tree.Patch(c.patch, "mod/second.zarn"), tree.game);
    EXPECT_EQ(run.port.Lines(), Lines{tree.Expand(c.message)});
    EXPECT_EQ(run.view.Status, kStatusAlreadyInstalled);
    EXPECT_EQ(run.view.Action, "Un-Install");
    // Besides the file list, this is what the second run changes in the checked view; status and
    // caption still speak of the first patch.
    EXPECT_FALSE(run.view.Enabled);
    EXPECT_EQ(run.view.Files, c.files);
    EXPECT_EQ(run.view.Title, "T");
}

// The cases end the load at different steps: the counts, the support directory, an operation's
// file name, a search block and a create block.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadModEarlyEnd,
    ::testing::Values(
        EarlyEndCase{"CountNotANumber", PatchText().Key("NumOperations", "abc").str(), kInvalidBox,
                     Lines({kWeather, kNightSky})},
        EarlyEndCase{"SearchBlockNotWhole",
                     PatchText().Counts(1, 0).Key("FileName1", kWeather).str(),
                     kInvalidBox,
                     {}},
        EarlyEndCase{
            "CreateBlockNotWhole",
            PatchText().Counts(1, 1).Op(1, kWeather, kEight, kTwelve).Key("CreateFileName1", "a").str(),
            kInvalidBox,
            {kWeather}},
        EarlyEndCase{"MissingSupportDirectory",
                     PatchText().Counts(1, 0).Key("CopyPath", "Gone").Op(1, kWeather, kEight, kTwelve).str(),
                     "Error: Path not Found: This MOD is missing a required support directory: Gone",
                     {}},
        EarlyEndCase{"UnsafeFileName",
                     PatchText().Counts(1, 0).Op(1, "..\\x", "a", "b").str(),
                     kUnsafeFile + "..\\x",
                     {}},
        EarlyEndCase{"UnsafeCopyPath",
                     PatchText().Counts(0, 0).Key("CopyPath", "..").str(),
                     kUnsafeSupport + "..",
                     {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Names that reach outside the game directory

class LoadModUnsafeFileName : public ::testing::TestWithParam<std::string> {};

// Operation 1 is good and operation 2 carries the bad name. Names are checked as each operation is
// reached, so the weather file is already listed when the run ends.
TEST_P(LoadModUnsafeFileName, IsRefusedBeforeAnyFileIsRead) {
    ModTree tree;
    // Holds the search text, so following "..\outside.txt" would succeed. The refusal then cannot
    // be confused with a missing file or a data error.
    tree.dir.Write("outside.txt", kEight);
    const std::string value = GetParam();
    LoadRun run;
    run.Load(
        tree.Patch(
            PatchText().Counts(2, 0).Op(1, kWeather, kEight, kTwelve).Op(2, value, kEight, kTwelve).str()),
        tree.game);
    // The box repeats the value as the patch gives it, with a leading backslash still there.
    EXPECT_EQ(run.port.Lines(), Lines{kUnsafeFile + value});
    EXPECT_EQ(run.port.shown[0].icon, Icon::Critical);
    ExpectNoModLoaded(run.view);
    EXPECT_EQ(run.view.Files, Lines{kWeather});
}

// A created file need not exist yet, so only the name itself can end the run. The refusal comes
// before the "create: " entry is added to the list.
TEST_P(LoadModUnsafeFileName, IsRefusedAsCreateFileName) {
    ModTree tree;
    const std::string value = GetParam();
    LoadRun run;
    run.Load(
        tree.Patch(PatchText().Counts(1, 1).Op(1, kWeather, kEight, kTwelve).Create(1, value, "x").str()),
        tree.game);
    EXPECT_EQ(run.port.Lines(), Lines{kUnsafeFile + value});
    ExpectNoModLoaded(run.view);
    EXPECT_EQ(run.view.Files, Lines{kWeather});
}

// Both kinds of slash, absolute paths, network shares and drive letters are refused on every
// system. PROGRAM\..\weather.txt would stay inside the game directory and is refused all the same.
// The values contain characters that test names do not allow, so these tests are numbered.
INSTANTIATE_TEST_SUITE_P(Values, LoadModUnsafeFileName,
                         ::testing::Values("..\\outside.txt", "PROGRAM\\..\\..\\outside.txt",
                                           "../outside.txt", "PROGRAM/../../outside.txt",
                                           "PROGRAM\\..\\weather.txt", "\\..\\outside.txt", "..",
                                           "/etc/hostname", "\\\\server\\share\\x.txt", "C:\\outside.txt",
                                           "c:outside.txt", "Z:/outside.txt"));

struct SupportCase {
    const char* name;
    // Decides which folder the copy path starts from. "mod/mod.zarn" starts in the mod folder;
    // "beside.zarn" lies next to the game directory, so "." holds the game and "game" is the game
    // directory itself.
    std::string patchName; // below the tree
    std::string copyPath;
};

std::ostream& operator<<(std::ostream& os, const SupportCase& c) {
    return os << c.name;
}

class LoadModUnsafeCopyPath : public ::testing::TestWithParam<SupportCase> {};

// The support directory is checked before the operations, so the good operation in the patch
// leaves no entry in the file list.
TEST_P(LoadModUnsafeCopyPath, IsRefusedEvenWhenTheDirectoryExists) {
    const SupportCase& c = GetParam();
    ModTree tree;
    // Gives "..\Other" a real target, so that case is refused for where it leads and not because
    // nothing is there.
    tree.dir.Write("Other/x.txt", "x");
#ifdef _WIN32
    if (std::string(c.name) == "LinkLeadingOutside")
        GTEST_SKIP() << "symbolic links need a privilege on Windows";
#else
    // The name RootLink looks harmless and lies in the mod folder, but it leads to the root of the
    // file system. Only following the link can show that.
    fs::create_directory_symlink("/", tree.dir.path() / "mod" / "RootLink");
#endif
    LoadRun run;
    run.Load(tree.Patch(
                 PatchText().Counts(1, 0).Key("CopyPath", c.copyPath).Op(1, kWeather, kEight, kTwelve).str(),
                 c.patchName),
             tree.game);
    // The box shows the copy path without one trailing backslash: the two backslashes of the Root
    // case are shown as one, and "c:\\" as "c:\". Every case has a copy path that is not empty,
    // which back() needs.
    std::string shown = c.copyPath;
    if (shown.back() == '\\')
        shown.pop_back();
    // A name that stays inside but for a link gets a sentence that names the link.
    const std::string refusal =
        std::string(c.name) == "LinkLeadingOutside"
            ? "Invalid File: This mod-patch names a support directory that leads outside its own folder "
              "through the link \"" +
                  (tree.dir.path() / "mod" / "RootLink").string() + "\": " + shown
            : kUnsafeSupport + shown;
    EXPECT_EQ(run.port.Lines(), Lines{refusal});
    ExpectNoModLoaded(run.view);
    EXPECT_EQ(run.view.Files, Lines{});
}

// The Root case needs two backslashes because a single one counts as no support directory, as a
// case in the status table shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadModUnsafeCopyPath,
    ::testing::Values(SupportCase{"ParentFolder", "mod/mod.zarn", ".."},
                      SupportCase{"SiblingFolder", "mod/mod.zarn", "..\\Other"},
                      SupportCase{"ClimbsOutThroughSupportDir", "mod/mod.zarn", "NightSky\\..\\..\\Other"},
                      SupportCase{"ForwardSlashes", "mod/mod.zarn", "NightSky/../../Other"},
                      SupportCase{"Absolute", "mod/mod.zarn", "/tmp"},
                      SupportCase{"Root", "mod/mod.zarn", "\\\\"},
                      SupportCase{"DriveLetter", "mod/mod.zarn", "C:\\Windows"},
                      SupportCase{"WholeDrive", "mod/mod.zarn", "c:\\\\"},
                      SupportCase{"NetworkShare", "mod/mod.zarn", "\\\\server\\share"},
                      SupportCase{"LinkLeadingOutside", "mod/mod.zarn", "RootLink"},
                      SupportCase{"FolderHoldingTheGame", "beside.zarn", "."},
                      SupportCase{"TheGameDirectoryItself", "beside.zarn", "game"}),
    [](const auto& info) { return std::string(info.param.name); });

// The counterpart to the refusals: a plain name from the same patch location, whose directory
// exists, loads without a box.
TEST(LoadMod, SupportDirectoryBesideThePatchIsAccepted) {
    ModTree tree;
    LoadRun run;
    run.Load(tree.Patch(
                 PatchText().Counts(1, 0).Key("CopyPath", "NightSky").Op(1, kWeather, kEight, kTwelve).str(),
                 "mod/mod.zarn"),
             tree.game);
    EXPECT_TRUE(run.port.shown.empty());
    EXPECT_TRUE(run.view.Enabled);
    EXPECT_EQ(run.mod.SupportDir, "NightSky");
}

// ---------------------------------------------------------------------------------------------
// Bad input ends in one of the known outcomes and never crashes or hangs

const std::set<std::string> kOutcomeTitles = {"Error!", "Invalid File", "File Not Found.", "Data Error",
                                              "Error: Path not Found"};
// A new status or box title in LoadMod has to be added to these sets, or the tests below will
// reject it.
const std::set<std::string> kStatuses = {kNoModLoaded,   kStatusAlreadyInstalled, kStatusNotInstalled,
                                         kStatusPartial, kStatusDataError,        kStatusFileNotFound,
                                         kStatusNoFiles};

// The weakest promise that fits any input. It does not say which outcome is right, only that the
// run ended in one the window can show.
void ExpectKnownOutcome(const LoadRun& run) {
    for (const auto& m : run.port.shown)
        EXPECT_EQ(kOutcomeTitles.count(m.title), 1u) << m.title;
    EXPECT_EQ(kStatuses.count(run.view.Status), 1u) << run.view.Status;
    // An enabled action means the lists are about to be used, so they must then match the counts,
    // with one element more for the filler. After other outcomes they may be left from an earlier
    // patch or half filled.
    if (run.view.Enabled) {
        EXPECT_TRUE(run.view.Action == "Install" || run.view.Action == "Un-Install");
        EXPECT_EQ(run.mod.SearchTexts.size(), static_cast<std::size_t>(run.mod.OpCount) + 1);
        EXPECT_EQ(run.mod.CreateTexts.size(), static_cast<std::size_t>(run.mod.CreateFileCount) + 1);
    }
}

TEST(LoadModBadInput, EveryTruncationOfThePatchEndsInAKnownOutcome) {
    ModTree tree;
    const std::string full = LongerNights();
    // Runs from the empty patch to the whole one, so the cut falls once at every byte, also inside
    // keys, headers, markers and line breaks.
    for (std::size_t length = 0; length <= full.size(); ++length) {
        // New for each length, so a status cannot be left over from a shorter patch.
        LoadRun run;
        run.Load(tree.Patch(full.substr(0, length)), tree.game);
        SCOPED_TRACE("length " + std::to_string(length));
        ExpectKnownOutcome(run);
        // The patch ends with an empty line of 2 characters. Without it the last end marker is
        // still whole, so the patch loads like the full one.
        if (length == full.size() || length + 2 == full.size()) { // only the last empty line missing
            EXPECT_EQ(run.view.Status, kStatusNotInstalled);
        }
    }
}

TEST(LoadModBadInput, NulBytesAreOrdinaryBytesOfTheBlocks) {
    ModTree tree;
    // The suffix s keeps the zero byte and what follows it; a plain literal would be cut at the
    // zero when made into a string.
    tree.GameFile("PROGRAM/binary.dat", "head\0tail"s);
    const std::string patch = tree.Patch(PatchText()
                                             .Key("Title", "cut\0here"s)
                                             .Counts(1, 1)
                                             .Op(1, "PROGRAM\\binary.dat", "d\0t"s, "d\0T\0"s)
                                             .Create(1, "new.dat", "\0\0"s)
                                             .str());
    LoadRun run;
    run.Load(patch, tree.game);
    EXPECT_TRUE(run.port.shown.empty());
    EXPECT_EQ(run.view.Title, "T"); // the first Title key wins
    EXPECT_EQ(run.mod.SearchTexts[1], "d\0t"s);
    EXPECT_EQ(run.mod.CreateTexts[1], "\0\0"s);
    // Depends on comparing past the zero byte. The file holds "d", zero, "t", so the search text
    // is found; the replace text has a second zero where the file has "a", so it is not. Cut at
    // its first zero, the replace text would be just "d" and would count as in place.
    EXPECT_EQ(run.view.Status, kStatusNotInstalled);
}

TEST(LoadModBadInput, VeryLongLinesAreCutOrCarriedWhole) {
    ModTree tree;
    // 1 << 20 is 1,048,576 characters, far beyond the 9999 that are kept of a key's value.
    const std::string longLine(1 << 20, 'x');
    const std::string patch = tree.Patch("[Info]\r\nTitle=" + longLine + "\r\nDescription=" + longLine +
                                         "\r\nNumOperations=1\r\nFileName1=" + kWeather + "\r\n\r\n" +
                                         Block("[Search1]", longLine) + Block("[Replace1]", kEight));
    LoadRun run;
    run.Load(patch, tree.game);
    EXPECT_TRUE(run.port.shown.empty());
    EXPECT_EQ(run.view.Title, std::string(9999, 'x'));
    EXPECT_EQ(run.view.Description, std::string(9999, 'x'));
    // Blocks have no such limit and keep the whole line.
    EXPECT_EQ(run.mod.SearchTexts[1], longLine);
    // The long search text is not in the weather file, but the replace text is, and that is enough
    // to count as in place.
    EXPECT_EQ(run.view.Status, kStatusAlreadyInstalled);
}

TEST(LoadModBadInput, VeryLongFileNameIsNotFound) {
    ModTree tree;
    LoadRun run;
    // The name is cut to 9999 characters before the path is built, and the box shows the cut name.
    // That is still too long for a file to have, and the load reports it as not found.
    const std::string name(20000, 'n');
    run.Load(tree.Patch(PatchText().Counts(1, 0).Op(1, name, "a", "b").str()), tree.game);
    EXPECT_EQ(run.port.Lines(),
              Lines{"File Not Found.: The file \"" + tree.At(name.substr(0, 9999)) + "\" was not found."});
    EXPECT_EQ(run.view.Status, kStatusFileNotFound);
}

TEST(LoadModBadInput, RandomPiecesOfPatchesEndInAKnownOutcome) {
    ModTree tree;
    // Gives the pieces "alpha", "beta" and "a.txt" something to match, so some rounds can get
    // further than a missing file.
    tree.GameFile("a.txt", "alpha beta");
    // Valid parts, the same parts in another letter case, stray line breaks and odd bytes. The
    // count 32767 is the highest allowed and seldom has the blocks it asks for.
    const std::vector<std::string> pieces = {"[Info]",
                                             "[info]",
                                             "\r\n",
                                             "\n",
                                             "\r",
                                             "\0"s,
                                             "NumOperations=",
                                             "NumCreate=",
                                             "1",
                                             "2",
                                             "-1",
                                             "32767",
                                             "abc",
                                             "FileName1=a.txt",
                                             "FileName2=",
                                             "CreateFileName1=b.txt",
                                             "CopyPath=",
                                             "NightSky",
                                             "..",
                                             "[Search1]",
                                             "[search2]",
                                             "[Replace1]",
                                             "[REPLACE2]",
                                             "[Create1]",
                                             "**Begin**",
                                             "**end**",
                                             "**BEGIN**",
                                             "alpha",
                                             "beta",
                                             " ",
                                             "=",
                                             "\"",
                                             "\\"};
    // The seed is fixed and the generator's output is laid down by the C++ standard, so every run
    // and system builds the same patches. A distribution class would not promise that, which is a
    // reason to keep the plain remainders below.
    std::mt19937 random(20261218);
    for (int round = 0; round < 400; ++round) {
        std::string text;
        // Between 1 and 60 pieces.
        const int count = 1 + static_cast<int>(random() % 60);
        for (int i = 0; i < count; ++i)
            text += pieces[random() % pieces.size()];
        LoadRun run;
        run.Load(tree.Patch(text), tree.game);
        // Names the failing round. Its text depends on all the numbers drawn before it, so
        // repeating one means running the rounds from 0.
        SCOPED_TRACE("round " + std::to_string(round));
        ExpectKnownOutcome(run);
    }
}

// 16384 operations and 16384 create operations, all whole and all on files that exist: only the sum
// of the counts is out of range.
TEST(LoadModBadInput, SumOfCountsAbove32767IsInvalidAfterEveryBlockWasRead) {
    ModTree tree;
    PatchText patch;
    // Each count alone is within range, but 16384 + 16384 is 32768, one more than allowed.
    patch.Counts(16384, 16384);
    for (int n = 1; n <= 16384; ++n)
        patch.Op(n, kWeather, kEight, kTwelve);
    for (int m = 1; m <= 16384; ++m)
        patch.Create(m, "PROGRAM\\new" + std::to_string(m) + ".txt", "x");
    LoadRun run;
    run.Load(tree.Patch(patch.str()), tree.game);
    EXPECT_EQ(run.port.Lines(), Lines{kInvalidBox});
    // The weather file is listed once for all operations, and each created file has its own name.
    // The full list and the last create text below show that the sum is checked after the blocks
    // are read.
    EXPECT_EQ(run.view.Files.size(), 1u + 16384u);
    EXPECT_EQ(run.mod.CreateTexts[16384], "x");
    ExpectNoModLoaded(run.view);
}

TEST(LoadModBadInput, LargestPatchLoads) {
    ModTree tree;
    PatchText patch;
    patch.Counts(32767, 0);
    // Odd numbers use the weather file and even ones other.txt; multiples of 3 search for "other"
    // and the rest for the nightLength line. Operation 3 thus looks for "other" in the weather
    // file, where it is absent. Both files hold "int rainChance", so every operation counts as in
    // place and none is a data error.
    for (int n = 1; n <= 32767; ++n)
        patch.Op(n, n % 2 ? kWeather : "PROGRAM\\other.txt", n % 3 ? kEight : "other", "int rainChance");
    tree.GameFile("PROGRAM/other.txt", "other int rainChance");
    LoadRun run;
    run.Load(tree.Patch(patch.str()), tree.game);
    EXPECT_TRUE(run.port.shown.empty());
    EXPECT_EQ(run.view.Status, kStatusAlreadyInstalled);
    // 32767 operations on two files still give two entries.
    EXPECT_EQ(run.view.Files, Lines({kWeather, "PROGRAM\\other.txt"}));
}

} // namespace

#ifndef _WIN32
// Needs a file system that tells letter case apart, since the second half creates two folders
// whose names differ only in case.
TEST(LoadModLetterCase, FileInAnotherLetterCaseIsFoundAndTwoSpellingsAreNot) {
    TempDir dir;
    dir.Write("game/ENGINE.exe", "");
    // Folder and file both differ in case from the PROGRAM\weather.txt in the patch.
    dir.Write("game/program/Weather.txt", "float nightLength = 8.0;\r\n");
    const std::string game = (dir.path() / "game").string();
    const std::string patch = dir.Write(
        "mod.zarn", "[Info]\r\nNumOperations=1\r\nNumCreate=0\r\nFileName1=PROGRAM\\weather.txt\r\n\r\n"
                    "[Search1]\r\n**Begin**\r\nfloat nightLength = 8.0;\r\n**End**\r\n\r\n"
                    "[Replace1]\r\n**Begin**\r\nfloat nightLength = 12.0;\r\n**End**\r\n\r\n");
    ScriptedPort port;
    LoadedMod mod;
    InstallerView view;
    LoadMod(patch, game, port, mod, view);
    EXPECT_TRUE(port.shown.empty());
    EXPECT_EQ(view.Status, kStatusNotInstalled);
    // The target takes the spelling found on disk, so later steps open the real file; the file
    // list below keeps the patch's spelling.
    EXPECT_EQ(mod.TargetPaths[1], game + "/program/Weather.txt");
    EXPECT_EQ(view.Files, std::vector<std::string>{"PROGRAM\\weather.txt"});

    // Now "program" and "Program" both match "PROGRAM" and neither is an exact match. The load
    // picks neither of them and reports the file as not found, although the new folder holds one
    // with the exact file name.
    dir.Write("game/Program/weather.txt", "float nightLength = 8.0;\r\n");
    LoadMod(patch, game, port, mod, view);
    // The port was not cleared between the runs; one box is right because the first run showed
    // none.
    ASSERT_EQ(port.shown.size(), 1u);
    const std::string text = port.shown[0].text;
    const std::string head = "The file \"" + game + "/PROGRAM/weather.txt\" was not found. In \"" + game +
                             "\", \"PROGRAM\" matches more than one name when letter case is ignored: ";
    EXPECT_EQ(text.substr(0, head.size()), head);
    // The order in which a folder lists its entries is not defined, so both orders of the two
    // names are accepted.
    EXPECT_TRUE(text.substr(head.size()) == "\"program\" and \"Program\"." ||
                text.substr(head.size()) == "\"Program\" and \"program\".")
        << text;
    EXPECT_EQ(port.shown[0].title, "File Not Found.");
    EXPECT_EQ(view.Status, kStatusFileNotFound);
}
#endif
