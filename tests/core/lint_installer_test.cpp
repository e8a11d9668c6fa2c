// The patch checker against the installer: for every way in which loading a mod-patch ends in an
// error, stops, or reads the mod-patch otherwise than it is written, the same mod-patch gives the
// checker an error.
#include "core/lint.h"
#include "core/load_mod.h"
#include "patch_text.h"
#include "test_support.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <random>

using namespace zarn;
using namespace zarn::test;

namespace {

// The search and replace texts that most rows share. The game's weather.txt holds the first and
// not the second, so an undamaged operation from one to the other finds its search text and loads
// as ready to install.
const std::string kEight = "night = 8;";
const std::string kTwelve = "night = 12;";

// How LoadMod ends.
enum class Installer {
    Refuses,      // the "Invalid File" box; the status line as it was
    StopsLoading, // the "Error: Path not Found" box; the status line as it was
    DataError,    // "Mod Status:   Data Error, cannot install."
    FileNotFound, // "Mod Status:   Error: File not found. Cannot continue."
    NoFiles,      // "Mod Status:   Error: No files to patch."
    Misreads,     // loads, but takes something otherwise than written: `misread` tells what
};

// What one load leaves behind: the boxes shown through the port, the parsed mod-patch and the
// state of the window. The test makes a new one for each row, so a box or status from an earlier
// row can't satisfy a later check.
struct Loaded {
    ScriptedPort port;
    LoadedMod mod;
    InstallerView view;
};

// One damaged or misleading mod-patch with the outcome expected of the installer. The rows are
// brace-initialized by position, so the field order matters; the last two fields have defaults and
// can be left off.
struct Row {
    std::string cause;
    std::string patch;
    Installer installer;
    // Keys are relative to the game directory and use forward slashes, unlike the backslashes
    // inside a mod-patch. An entry for PROGRAM/weather.txt replaces the usual text of that file,
    // because these entries are written after it.
    std::map<std::string, std::string> game = {}; // game files besides ENGINE.exe and PROGRAM/weather.txt
    // Must be set when the outcome is Misreads: ExpectInstaller calls it without a test, and
    // calling an empty std::function throws. For the other outcomes it is never called.
    std::function<void(const Loaded&)> misread = {};
};

// One operation on PROGRAM\weather.txt, which holds its search text, after these Info lines.
std::string OneOp(const std::string& infoLines, const std::string& search = kEight) {
    // The Info lines are joined on as they are, so each must bring its own CR LF. Without one,
    // "Title=a" would run into the next key as "Title=aNumOperations=1" and the count would be
    // lost.
    return "[Info]\r\n" + infoLines +
           "NumOperations=1\r\nNumCreate=0\r\nFileName1=PROGRAM\\weather.txt\r\n\r\n" +
           Block("Search", 1, search) + Block("Replace", 1, kTwelve);
}

// The counts and the file name are in order here and the body goes in unchecked, so a row can
// leave out or damage one block and know that the block alone decides the outcome.
std::string OneOpWith(const std::string& body) {
    return PatchText().Counts(1, 0).Key("FileName1", "PROGRAM\\weather.txt").Raw(body).str();
}

// Widens each character with a zero high byte, which is right for ASCII text only. No byte-order
// mark is added; the row that needs one puts it in front.
std::string Utf16Le(const std::string& text) {
    std::string out;
    // The braces build a string of exactly two characters. Appending a C string instead would stop
    // at the zero byte and drop it.
    for (char c : text)
        out += std::string{c, '\0'};
    return out;
}

std::string RandomBytes() {
    // The seed is fixed and the C++ standard defines the sequence of mt19937, so these are the
    // same 4096 bytes in every run and with every library. A random seed could now and then yield
    // a different outcome.
    std::mt19937 random(16);
    std::string bytes(4096, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// The counts add up to more than 32767; every block is whole and every file is there.
std::string TooManyEntries() {
    PatchText patch;
    // Each count is within the limit by itself; only the sum, 1 + 32767 = 32768, goes over it. The
    // loop writes all the create blocks so that no missing block can be the cause of the refusal.
    patch.Counts(1, 32767).Op(1, "PROGRAM\\weather.txt", kEight, kTwelve);
    for (int m = 1; m <= 32767; ++m)
        patch.Create(m, "c" + std::to_string(m) + ".txt", "x");
    return patch.str();
}

// Each row is independent of the others and departs from a loadable mod-patch in the way its cause
// names. A mod-patch whose counts can't be found, such as an empty file or UTF-16 text read as
// bytes, ends like one whose counts are both 0.
std::vector<Row> Rows() {
    const std::string weather = "PROGRAM\\weather.txt";
    // Some misread values follow from how blocks are cut. Two characters go after the begin marker
    // and two before the end marker, for CR LF. With bare line feeds this takes the "n" and the
    // ";" of "night = 8;" too, leaving "ight = 8". With "**end**" inside the text, the two
    // characters before it are "/ ", so "night = 8; /" remains. A header is taken at its first
    // occurrence: "[Search2]" in the Comment value leads on to the first begin marker, which is
    // that of Search1, so operation 2 gets the text of operation 1.
    std::vector<Row> rows = {
        // The counts.
        {"NumOperations is no number", PatchText().Key("NumOperations", "abc").str(), Installer::Refuses},
        {"NumOperations is above 32767", PatchText().Key("NumOperations", "32768").str(), Installer::Refuses},
        {"NumOperations is negative", PatchText().Counts(-1, 0).str(), Installer::Refuses},
        {"NumCreate is no number", PatchText().Key("NumOperations", "0").Key("NumCreate", "x").str(),
         Installer::Refuses},
        {"NumCreate is negative", PatchText().Counts(0, -2).str(), Installer::Refuses},
        {"the counts add up to more than 32767", TooManyEntries(), Installer::Refuses},
        // The support directory.
        {"CopyPath outside the mod-patch's folder",
         PatchText().Counts(0, 1).Key("CopyPath", "..\\..\\game").Create(1, "sky.txt", "x").str(),
         Installer::Refuses},
        {"CopyPath names no folder",
         PatchText().Counts(0, 1).Key("CopyPath", "DaySky").Create(1, "sky.txt", "x").str(),
         Installer::StopsLoading},
        // Nothing to do.
        {"both counts 0", PatchText().Counts(0, 0).str(), Installer::NoFiles},
        {"a support directory alone", PatchText().Counts(0, 0).Key("CopyPath", "NightSky").str(),
         Installer::NoFiles},
        {"an empty file", "", Installer::NoFiles},
        {"random bytes", RandomBytes(), Installer::NoFiles},
        {"UTF-16 without a byte-order mark", Utf16Le(PatchText().Counts(0, 1).Create(1, "a.txt", "x").str()),
         Installer::NoFiles},
        {"a file cut after Title=Longer", "[Info]\r\nTitle=Longer", Installer::NoFiles},
        {"UTF-16 with a byte-order mark",
         "\xFF\xFE" + Utf16Le(PatchText().Counts(0, 1).Create(1, "a.txt", "x").str()), Installer::DataError},
        // The blocks of an operation.
        {"search block missing", OneOpWith(Block("Replace", 1, kTwelve)), Installer::Refuses},
        {"search block without a begin marker",
         OneOpWith(Block("Replace", 1, kTwelve) + "[Search1]\r\n" + kEight + "\r\n"), Installer::Refuses},
        {"search block without an end marker", OneOpWith("[Search1]\r\n**Begin**\r\n" + kEight + "\r\n"),
         Installer::Refuses},
        {"search block with no line between its markers",
         OneOpWith("[Search1]\r\n**Begin**\r\n**End**\r\n\r\n" + Block("Replace", 1, kTwelve)),
         Installer::Refuses},
        {"replace block without an end marker",
         OneOpWith(Block("Search", 1, kEight) + "[Replace1]\r\n**Begin**\r\n" + kTwelve + "\r\n"),
         Installer::Refuses},
        {"replace block with no line between its markers",
         OneOpWith(Block("Search", 1, kEight) + "[Replace1]\r\n**Begin**\r\n**End**\r\n"),
         Installer::Refuses},
        {"replace block missing", OneOpWith(Block("Search", 1, kEight)), Installer::DataError},
        {"replace block without a begin marker",
         OneOpWith(Block("Search", 1, kEight) + "[Replace1]\r\n" + kTwelve + "\r\n"), Installer::DataError},
        // The file of an operation.
        {"FileName outside the game directory",
         PatchText().Counts(1, 0).Op(1, "..\\x.txt", kEight, kTwelve).str(), Installer::Refuses},
        {"FileName missing",
         PatchText().Counts(1, 0).Raw(Block("Search", 1, kEight) + Block("Replace", 1, kTwelve)).str(),
         Installer::FileNotFound},
        {"FileName names no file", PatchText().Counts(1, 0).Op(1, "PROGRAM\\rain.txt", kEight, kTwelve).str(),
         Installer::FileNotFound},
        {"neither text in the file", PatchText().Counts(1, 0).Op(1, weather, "day = 8;", "day = 12;").str(),
         Installer::DataError},
        {"an empty file to edit",
         PatchText().Counts(1, 0).Op(1, "PROGRAM\\empty.txt", kEight, kTwelve).str(),
         Installer::DataError,
         {{"PROGRAM/empty.txt", ""}}},
        // The create operations.
        {"CreateFileName outside the game directory",
         PatchText().Counts(0, 1).Create(1, "\\\\srv\\x.txt", "x").str(), Installer::Refuses},
        {"create block missing", PatchText().Counts(0, 1).Key("CreateFileName1", "sky.txt").str(),
         Installer::Refuses},
        {"create block without an end marker",
         PatchText()
             .Counts(0, 1)
             .Key("CreateFileName1", "sky.txt")
             .Raw("[Create1]\r\n**Begin**\r\nx\r\n")
             .str(),
         Installer::Refuses},
        // Loaded, but otherwise than written.
        {"a title over 9,999 characters",
         OneOp("Title=" + std::string(10000, 'a') + "\r\n"),
         Installer::Misreads,
         {},
         [](const Loaded& l) { EXPECT_EQ(l.view.Title, std::string(9999, 'a')); }},
        {"a description over 9,999 characters",
         OneOp("Description=" + std::string(12000, 'd') + "\r\n"),
         Installer::Misreads,
         {},
         [](const Loaded& l) { EXPECT_EQ(l.view.Description.size(), 9999u); }},
        {"a title in quotes",
         OneOp("Title=\"Longer Nights\"\r\n"),
         Installer::Misreads,
         {},
         [](const Loaded& l) { EXPECT_EQ(l.view.Title, "Longer Nights"); }},
        {"a description in single quotes",
         OneOp("Description='Nights last longer.'\r\n"),
         Installer::Misreads,
         {},
         [](const Loaded& l) { EXPECT_EQ(l.view.Description, "Nights last longer."); }},
        {"a key written twice",
         OneOp("Title=Longer Nights\r\nTitle=Longer Nights 2\r\n"),
         Installer::Misreads,
         {},
         [](const Loaded& l) { EXPECT_EQ(l.view.Title, "Longer Nights"); }},
        {"an end marker inside a block text",
         OneOp("", kEight + " // **end** of the old length"),
         Installer::Misreads,
         {{"PROGRAM/weather.txt", kEight + " // old\r\n"}},
         [](const Loaded& l) { EXPECT_EQ(l.mod.SearchTexts[1], kEight + " /"); }},
        {"a header text in an Info value",
         PatchText()
             .Key("Comment", "fixes [Search2]")
             .Counts(2, 0)
             .Op(1, weather, kEight, kTwelve)
             .Op(2, weather, "rain = 1;", "rain = 2;")
             .str(),
         Installer::Misreads,
         {{"PROGRAM/weather.txt", kEight + "\r\nrain = 1;\r\n"}},
         [](const Loaded& l) { EXPECT_EQ(l.mod.SearchTexts[2], kEight); }},
        {"marker lines that end with a bare line feed",
         "[Info]\nNumOperations=1\nNumCreate=0\nFileName1=PROGRAM\\weather.txt\n\n[Search1]\n**Begin**\n" +
             kEight + "\n**End**\n\n[Replace1]\n**Begin**\n" + kTwelve + "\n**End**\n",
         Installer::Misreads,
         {},
         [](const Loaded& l) { EXPECT_EQ(l.mod.SearchTexts[1], "ight = 8"); }},
        {"two creates of one file",
         PatchText().Counts(0, 2).Create(1, "PROGRAM\\sky.txt", "a").Create(2, "program\\Sky.txt", "b").str(),
         Installer::Misreads,
         {},
         [](const Loaded& l) { EXPECT_EQ(l.view.Status, kStatusNotInstalled); }},
        {"a create that replaces a game file",
         PatchText().Counts(0, 1).Create(1, weather, "night = 10;").str(),
         Installer::Misreads,
         {},
         [](const Loaded& l) {
             // The file's presence is enough for this status: weather.txt holds "night = 8;" here,
             // not the "night = 10;" that the mod-patch would create.
             EXPECT_EQ(l.view.Status, kStatusAlreadyInstalled) << "before anything was installed";
         }},
    };
#ifndef _WIN32 // where two folders may differ only in letter case
    // Joins the usual PROGRAM folder with one that differs only in case. "Program" equals neither
    // exactly and both when case is ignored, so there is no single match. On Windows both names
    // would mean one folder.
    const std::map<std::string, std::string> twoFolders = {{"program/weather.txt", kEight}};
    rows.push_back({"FileName matches two files",
                    PatchText().Counts(1, 0).Op(1, "Program\\weather.txt", kEight, kTwelve).str(),
                    Installer::FileNotFound, twoFolders});
    // sky.txt exists in neither folder, so it is the folder part of the name that is ambiguous
    // here, not the file.
    rows.push_back({"CreateFileName matches two folders",
                    PatchText().Counts(0, 1).Create(1, "Program\\sky.txt", "x").str(),
                    Installer::FileNotFound, twoFolders});
#endif
    return rows;
}

// Checks the load alone; the checker's answer is compared in the test. The expectations don't
// abort, so a row that fails here still goes through the checker.
void ExpectInstaller(const Row& row, const Loaded& l) {
    // Stays empty when no box was shown, so a missing box fails the comparison below instead of
    // reading the front of an empty list.
    const std::string firstBox = l.port.shown.empty() ? "" : l.port.shown.front().title;
    switch (row.installer) {
    case Installer::Refuses:
    case Installer::StopsLoading:
        EXPECT_EQ(firstBox, row.installer == Installer::Refuses ? "Invalid File" : "Error: Path not Found");
        // The view was new before the load, so a status line left as it was still reads that no
        // mod is loaded.
        EXPECT_EQ(l.view.Status, kNoModLoaded);
        EXPECT_FALSE(l.view.Enabled);
        return;
    case Installer::DataError:
        EXPECT_EQ(l.view.Status, kStatusDataError);
        return;
    case Installer::FileNotFound:
        EXPECT_EQ(l.view.Status, kStatusFileNotFound);
        return;
    case Installer::NoFiles:
        EXPECT_EQ(l.view.Status, kStatusNoFiles);
        return;
    case Installer::Misreads:
        // A misread counts only if the load goes through and installing is offered. The status is
        // printed on failure because it tells why the load ended early.
        EXPECT_TRUE(l.view.Enabled) << l.view.Status;
        row.misread(l);
        return;
    }
}

} // namespace

TEST(CheckerAndInstaller, EveryWayTheInstallerStopsOrMisreadsIsACheckerError) {
    for (const Row& row : Rows()) {
        // Names the row in each failure message, since all rows share the same expectations.
        SCOPED_TRACE(row.cause);
        // A new directory for each row keeps the extra game files of one row out of the next.
        TempDir dir;
        dir.Write("game/ENGINE.exe", "");
        dir.Write("game/PROGRAM/weather.txt", kEight + "\r\n");
        for (const auto& [name, text] : row.game)
            dir.Write("game/" + name, text);
        // Its only use is to make the NightSky folder exist beside the mod-patch. A CopyPath of
        // NightSky is therefore found, while DaySky is not.
        dir.Write("mods/NightSky/stars.txt", "");
        const std::string patchFile = dir.Write("mods/patch.zarn", row.patch);
        const std::string game = (dir.path() / "game").string();

        Loaded l;
        LoadMod(patchFile, game, l.port, l.mod, l.view);
        ExpectInstaller(row, l);

        // The checker gets the text directly, while LoadMod read it from patchFile; both come from
        // row.patch and see the same game directory. Every row must give an error, the misread
        // ones included, although the installer itself reports nothing for those.
        const LintResult lint = CheckModPatch(row.patch, patchFile, game);
        EXPECT_FALSE(NoErrors(lint.findings));
        // What the installer stops on, and only that, is told apart: zarnmod's lint takes its state from it.
        EXPECT_EQ(lint.installerStops, row.installer != Installer::Misreads);
    }
}
