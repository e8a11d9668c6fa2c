/*
 * Runs LintModPatch over small mod-patches built in memory and compares the findings with the
 * exact ones expected: severity, subject, full text and order. Patch and Block lay out the patch
 * text, E and W build the expected findings, and Lint checks a patch by its text alone. The
 * LintGame fixture adds a temporary game directory, so that search and replace texts can be held
 * against a real file. Line numbers in the expected messages count lines of the generated patch or
 * of the game file, so a change to what Patch or Block writes shifts them.
 */
#include "core/lint.h"
#include "patch_text.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace zarn;
using namespace zarn::test;

namespace zarn {
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Finding. It makes a failed comparison show readable findings instead of raw bytes.
void PrintTo(const Finding& f, std::ostream* os) {
    *os << (f.severity == Severity::Error ? "error" : "warning") << " | " << f.subject << " | " << f.text;
}
} // namespace zarn

namespace {

// A mod-patch as the maker writes it: the Info lines (each closed with CR LF here), an empty line, the
// blocks.
std::string Patch(const std::string& infoLines, const std::string& blocks) {
    return "[Info]\r\nTitle=T\r\nDescription=D\r\n" + infoLines + "\r\n" + blocks;
}

const std::string kOneOp = "NumOperations=1\r\nNumCreate=0\r\nFileName1=PROGRAM\\weather.txt\r\n";

// Expected finding that stops or spoils an install. The subject is the key, operation or block
// concerned, or "patch" for the file as a whole.
Finding E(std::string subject, std::string text) {
    return {Severity::Error, std::move(subject), std::move(text)};
}
// Expected finding for something the installer gets past, though perhaps not with the result the
// maker meant.
Finding W(std::string subject, std::string text) {
    return {Severity::Warning, std::move(subject), std::move(text)};
}

// Passes no path for the mod-patch and no game directory, so the findings come from the patch text
// alone. Tests that need files on disk call LintModPatch directly.
std::vector<Finding> Lint(const std::string& patch) {
    return LintModPatch(patch, "", std::nullopt);
}

} // namespace

TEST(LintPatch, PatchAsTheMakerWritesItHasNoFindings) {
    // Covers the less usual valid shapes together: a replace text of two lines, an empty create
    // text and an empty replace text. Without a game directory the empty replace text draws no
    // deletion warning, unlike in the LintGame tests.
    const std::string patch = Patch(
        "NumOperations=2\r\nNumCreate=1\r\nFileName1=PROGRAM\\weather.txt\r\nFileName2=PROGRAM\\globals.c\r\n"
        "CreateFileName1=PROGRAM\\nightsky.txt\r\n",
        Block("[Search1]", "a") + Block("[Replace1]", "b\r\nc") + Block("[Create1]", "") +
            Block("[Search2]", "x") + Block("[Replace2]", ""));
    EXPECT_EQ(Lint(patch), std::vector<Finding>{});
    EXPECT_TRUE(NoErrors(Lint(patch)));
}

// The header is looked for from the start of the file and in any letter case, so a title can be
// taken for it. Here the first begin marker after the title belongs to search block 1, and search
// block 2 would be read as "one" instead of "two".
TEST(LintPatch, HeaderTextInAnInfoValueMakesTheInstallerReadTheWrongBlock) {
    const std::string patch = "[Info]\r\nTitle=Fixes the [SEARCH2] bug\r\nNumOperations=2\r\nNumCreate=0\r\n"
                              "FileName1=a.txt\r\nFileName2=b.txt\r\n\r\n" +
                              Block("[Search1]", "one") + Block("[Replace1]", "1") +
                              Block("[Search2]", "two") + Block("[Replace2]", "2");
    EXPECT_EQ(Lint(patch),
              std::vector<Finding>{E("operation 2",
                                     "The header text \"[SEARCH2]\" first occurs in the Info section "
                                     "(line 2), before the header of search block 2 at line 18, so "
                                     "the installer reads the wrong text for search block 2.")});
}

TEST(LintPatch, HeaderTextInAnEarlierBlockMakesTheInstallerReadTheWrongBlock) {
    // The first begin marker after the early "[search2]" is that of replace block 1.
    const std::string patch =
        Patch("NumOperations=2\r\nNumCreate=0\r\nFileName1=a.txt\r\nFileName2=a.txt\r\n",
              Block("[Search1]", "x = a[search2];") + Block("[Replace1]", "x = 1;") +
                  Block("[Search2]", "y") + Block("[Replace2]", "z"));
    EXPECT_EQ(Lint(patch),
              std::vector<Finding>{E("operation 2", "The header text \"[search2]\" first occurs in the "
                                                    "text of search block 1 (line 11), before the header of "
                                                    "search block 2 at line 19, so the installer reads the "
                                                    "wrong text for search block 2.")});
}

// Counterpart of the two tests above: an early header text matters only when the begin marker that
// follows it is another block's. This keeps the checker from reporting patches that the installer
// reads correctly.
TEST(LintPatch, HeaderTextEarlierThatLeadsToTheSameBlockIsNoFinding) {
    // The begin marker after the early "[Replace1]" is the real block's own.
    const std::string patch = Patch(kOneOp, Block("[Search1]", "x\r\n[Replace1]") + Block("[Replace1]", "y"));
    EXPECT_EQ(Lint(patch), std::vector<Finding>{});
}

TEST(LintPatch, EndMarkerInsideABlockTextCutsIt) {
    // The marker counts in the middle of a line and in lower case too. The text would end after "a
    // = 1; // " and lose both the rest of that line and "b = 2;".
    const std::string patch =
        Patch(kOneOp, Block("[Search1]", "a = 1; // **end** of list\r\nb = 2;") + Block("[Replace1]", "c"));
    EXPECT_EQ(Lint(patch),
              std::vector<Finding>{E("operation 1", "The text of search block 1 holds an end marker "
                                                    "(line 10; \"**End**\" in any letter case), so the "
                                                    "installer cuts the text there.")});
}

TEST(LintPatch, BlocksNumberedAboveTheCountsAreIgnored) {
    const std::string patch =
        Patch(kOneOp, Block("[Search1]", "a") + Block("[Replace1]", "b") + Block("[Search2]", "c") +
                          Block("[Replace2]", "d") + Block("[create1]", "e") + Block("[Search01]", "f"));
    // Findings follow the order of the blocks in the file, and each subject keeps the header as it
    // is spelled there, hence "[create1]" in lower case. "[Search01]" gets its own message: its
    // number is not above the count, but its spelling does not match the "[Search1]" that is
    // looked up.
    EXPECT_EQ(
        Lint(patch),
        (std::vector<Finding>{
            W("[Search2]", "The block \"[Search2]\" (line 18) is numbered above NumOperations (1), so the "
                           "installer ignores it."),
            W("[Replace2]", "The block \"[Replace2]\" (line 23) is numbered above NumOperations (1), so "
                            "the installer ignores it."),
            W("[create1]", "The block \"[create1]\" (line 28) is numbered above NumCreate (0), so the "
                           "installer ignores it."),
            W("[Search01]", "The header \"[Search01]\" (line 33) has a number with a leading zero, which "
                            "the installer never reads."),
        }));
}

TEST(LintPatch, MissingOrBrokenBlocksOfTheCounts) {
    struct Case {
        std::string body;
        Finding expected;
    };
    const std::vector<Case> cases = {
        {Block("[Replace1]", "b"),
         E("operation 1", "Search block 1 is missing, so the installer refuses the file.")},
        {Block("[Search1]", "a"),
         E("operation 1", "Replace block 1 is missing, so the installer shows a data error.")},
        {Block("[Search1]", "a") + "[Replace1]\r\nb\r\n",
         E("operation 1", "Replace block 1 has no **Begin** marker after its header (line 13), so the "
                          "installer shows a data error.")},
        {Block("[Search1]", "a") + "[Replace1]\r\n**Begin**\r\nb\r\n",
         E("operation 1",
           "Replace block 1 has no **End** marker after its **Begin** marker (line 14), so the "
           "installer refuses the file.")},
        {"[Search1]\r\n**Begin**\r\n**End**\r\n\r\n" + Block("[Replace1]", "b"),
         E("operation 1", "Search block 1 has no line between its **Begin** and **End** markers (line 9; an "
                          "empty text needs one empty line), so the installer refuses the file.")},
    };
    for (const Case& c : cases) {
        std::vector<Finding> found = Lint(Patch(kOneOp, c.body));
        // Has to stop the test here, since front() on an empty vector is undefined behaviour.
        ASSERT_FALSE(found.empty()) << c.body;
        // Compares just the first finding, so the defect itself must be reported ahead of anything
        // that follows from it.
        EXPECT_EQ(found.front(), c.expected) << c.body;
    }
    // A create has a single block, so the message speaks of the create block and the subject is
    // "create 1" instead of an operation.
    EXPECT_EQ(
        Lint(Patch("NumOperations=0\r\nNumCreate=1\r\nCreateFileName1=x.txt\r\n", "")),
        std::vector<Finding>{E("create 1", "Create block 1 is missing, so the installer refuses the file.")});
}

TEST(LintPatch, MissingFileNameKeys) {
    // Every block the counts ask for is present, which leaves the absent name keys as the sole
    // cause of findings. The subject is then the key that should be there, not the operation.
    const std::string patch =
        Patch("NumOperations=1\r\nNumCreate=1\r\n",
              Block("[Search1]", "a") + Block("[Replace1]", "b") + Block("[Create1]", "c"));
    EXPECT_EQ(
        Lint(patch),
        (std::vector<Finding>{
            E("FileName1", "FileName1 is missing, so operation 1 names no file and the installer stops with "
                           "\"File not found\"."),
            E("CreateFileName1", "CreateFileName1 is missing, so create operation 1 has no file to create."),
        }));
}

TEST(LintPatch, CountsThatAreNoNumbers) {
    // One value is no number at all, the other is a number below the range. Each count gets its
    // own finding, and nothing is added about there being no files to patch, since neither count
    // is known.
    EXPECT_EQ(Lint(Patch("NumOperations=abc\r\nNumCreate=-1\r\n", "")),
              (std::vector<Finding>{
                  E("NumOperations", "NumOperations is \"abc\", not a whole number from 0 to 32767, so the "
                                     "installer refuses the file."),
                  E("NumCreate", "NumCreate is \"-1\", not a whole number from 0 to 32767, so the installer "
                                 "refuses the file."),
              }));
}

TEST(LintPatch, LineEndsThatAreNotCrLf) {
    std::string lf = Patch(kOneOp, Block("[Search1]", "abc") + Block("[Replace1]", "def"));
    // Copied before the loop strips the carriage returns, so that it keeps CR LF for the second
    // half of the test.
    std::string stray = lf;
    // Erasing the CR leaves p on the LF, and the next search goes on from there, so the loop ends
    // once no CR LF is left.
    for (std::size_t p = lf.find("\r\n"); p != std::string::npos; p = lf.find("\r\n", p))
        lf.erase(p, 1);
    // When the marker lines themselves lack CR LF the texts are damaged, so this is an error, and
    // it stands in place of the general warning about bare line feeds. It is given once, for the
    // first block, with the other one counted in the brackets.
    EXPECT_EQ(Lint(lf), std::vector<Finding>{E(
                            "operation 1", "The lines of the markers of search block 1 do not end with CR LF "
                                           "(line 9), so the installer takes other characters for line ends "
                                           "and its text loses characters (as does the text of 1 more "
                                           "block).")});
    stray.replace(stray.find("Title=T\r\n"), 9, "Title=T\n");
    EXPECT_EQ(Lint(stray),
              std::vector<Finding>{W("patch", "1 line ends with a bare line feed (LF) instead of CR "
                                              "LF (the first is line 2).")});
}

TEST(LintPatch, ByteOrderMark) {
    // The installer reads past a UTF-8 mark; other readers may not.
    const std::string patch =
        "\xEF\xBB\xBF" + Patch(kOneOp, Block("[Search1]", "a") + Block("[Replace1]", "b"));
    EXPECT_EQ(Lint(patch),
              (std::vector<Finding>{
                  W("patch", "The file starts with a UTF-8 byte-order mark. The installer reads past "
                             "it, but other programs that read the Info section may not; save it "
                             "as 8-bit text without one."),
              }));
    // UTF-16 it cannot read at all.
    std::string utf16 = "\xFF\xFE";
    // Puts a zero byte after each character, which is how UTF-16 in little-endian order stores
    // these ASCII characters. The mark FF FE before them states that order.
    for (char c : Patch(kOneOp, Block("[Search1]", "a") + Block("[Replace1]", "b")))
        utf16 += std::string{c, '\0'};
    EXPECT_EQ(Lint(utf16),
              (std::vector<Finding>{E("patch", "The file is UTF-16 text (it starts with a UTF-16 "
                                               "byte-order mark), which the installer cannot read: it "
                                               "shows a data error. Save it as 8-bit text.")}))
        << "nothing else of it reads as the installer reads it";
}

TEST(LintPatch, PathsOutsideTheGameDirectory) {
    // The four ways out of the game directory: a climb at the start, a network path, a drive
    // letter, and a climb in the middle. The last goes one folder down and two up, so it ends one
    // level above the start.
    for (const std::string name :
         {"..\\ENGINE.exe", "\\\\server\\x.txt", "C:\\x.txt", "PROGRAM\\..\\..\\x"}) {
        const std::string patch = Patch("NumOperations=1\r\nNumCreate=0\r\nFileName1=" + name + "\r\n",
                                        Block("[Search1]", "a") + Block("[Replace1]", "b"));
        // The message shows the name without one leading backslash: "\\server\x.txt" appears as
        // "\server\x.txt". The other names appear as written.
        const std::string shown = name.substr(name[0] == '\\' ? 1 : 0);
        EXPECT_EQ(Lint(patch),
                  std::vector<Finding>{E("FileName1", "FileName1 \"" + shown +
                                                          "\" names a path outside the game directory, "
                                                          "so the installer refuses the file.")})
            << name;
    }
}

// CopyPath is looked up beside the mod-patch, so this test needs a real path for the patch file;
// its content on disk is left empty, as the text to check is passed separately.
TEST(LintPatch, CopyPathThatNamesNoFolderOrOneOutside) {
    TempDir dir;
    const std::string modFile = dir.Write("mods/mod.zarn", "");
    // Writing a file is what makes the NightSky folder exist.
    dir.Write("mods/NightSky/a.txt", "");
    const std::string info = "NumOperations=0\r\nNumCreate=1\r\nCreateFileName1=x.txt\r\n";
    const std::string create = Block("[Create1]", "x");
    // The closing backslash of the value does not keep the folder from being found.
    EXPECT_EQ(LintModPatch(Patch(info + "CopyPath=NightSky\\\r\n", create), modFile, std::nullopt),
              std::vector<Finding>{});
    EXPECT_EQ(
        LintModPatch(Patch(info + "CopyPath=DaySky\r\n", create), modFile, std::nullopt),
        std::vector<Finding>{E("CopyPath", "CopyPath \"DaySky\" names no folder beside the mod-patch (\"" +
                                               (dir.path() / "mods" / "DaySky").string() +
                                               "\" is missing), so the installer stops loading.")});
    // The value leaves the folder and comes back to the same one, yet it counts as outside. The
    // path of the mod-patch is empty here, so the verdict rests on the text of the value and needs
    // no folder on disk.
    EXPECT_EQ(
        LintModPatch(Patch(info + "CopyPath=..\\mods\\NightSky\r\n", create), "", std::nullopt),
        std::vector<Finding>{E("CopyPath", "CopyPath \"..\\mods\\NightSky\" names a folder outside the "
                                           "mod-patch's own folder, so the installer refuses the file.")});
}

TEST(LintPatch, FileNamesThatDifferOnlyInLetterCase) {
    const std::string patch =
        Patch("NumOperations=2\r\nNumCreate=1\r\nFileName1=PROGRAM\\weather.txt\r\n"
              "FileName2=PROGRAM\\weather.txt\r\nCreateFileName1=program\\Weather.txt\r\n",
              Block("[Search1]", "a") + Block("[Replace1]", "b") + Block("[Search2]", "c") +
                  Block("[Replace2]", "d") + Block("[Create1]", "e"));
    // FileName1 and FileName2 are spelled alike, which is fine for two operations on one file. The
    // create's name is reported once, against the first of them, and not again for FileName2.
    EXPECT_EQ(Lint(patch),
              std::vector<Finding>{W("CreateFileName1",
                                     "CreateFileName1 \"program\\Weather.txt\" and FileName1 "
                                     "\"PROGRAM\\weather.txt\" differ only in letter case: on Windows "
                                     "they name one file, which the installer then lists twice.")});
}

// Gives each test its own temporary game directory, which starts with no PROGRAM folder; tests
// that need game files write them.
class LintGame : public ::testing::Test {
protected:
    void SetUp() override {
        // Without an ENGINE.exe the checker warns that the folder may not be the game directory,
        // which would add a finding to each test.
        dir.Write("game/ENGINE.exe", "");
        game = (dir.path() / "game").string();
    }
    // Writes the game file that kOneOp names and checks a one-operation patch against it. Each
    // call replaces the file, so a test can call it several times with different contents.
    std::vector<Finding> LintOp(const std::string& file, const std::string& search,
                                const std::string& replace) {
        dir.Write("game/PROGRAM/weather.txt", file);
        return LintModPatch(Patch(kOneOp, Block("[Search1]", search) + Block("[Replace1]", replace)), "",
                            game);
    }
    TempDir dir;
    std::string game;
};

TEST_F(LintGame, OperationThatInstallsCleanlyHasNoFindings) {
    // The search text occurs once and the replace text not at all, which is what an operation on
    // an unpatched file needs.
    EXPECT_EQ(LintOp("a\r\nnight = 8;\r\nb\r\n", "night = 8;", "night = 12;"), std::vector<Finding>{});
}

TEST_F(LintGame, SearchTextNotFoundOrOnlyInAnotherLetterCase) {
    EXPECT_EQ(LintOp("a\r\nnight = 8;\r\n", "day = 8;", "day = 12;"),
              std::vector<Finding>{E("operation 1",
                                     "The search text of operation 1 is not in "
                                     "\"PROGRAM\\weather.txt\", so the installer shows a data error.")});
    // The same text in another letter case still cannot be replaced, so this stays an error. Its
    // message points to the near match, which helps more than a plain "not in".
    EXPECT_EQ(LintOp("a\r\nNight = 8;\r\n", "night = 8;", "night = 12;"),
              std::vector<Finding>{E("operation 1",
                                     "The search text of operation 1 occurs in "
                                     "\"PROGRAM\\weather.txt\" only in another letter case (line 2), "
                                     "so the installer cannot apply it.")});
}

TEST_F(LintGame, SearchTextFoundMoreThanOnceSaysWhichLineIsReplaced) {
    EXPECT_EQ(
        LintOp("x = 1;\r\ny\r\nx = 1;\r\nx = 1;\r\n", "x = 1;", "x = 2;"),
        std::vector<Finding>{W("operation 1", "The search text of operation 1 occurs 3 times in "
                                              "\"PROGRAM\\weather.txt\" (lines 1, 3, 4); only the first, at "
                                              "line 1, is replaced.")});
}

TEST_F(LintGame, ReplaceTextAlreadyInTheUnpatchedFile) {
    EXPECT_EQ(LintOp("speed = 10;\r\nspeed = 1;\r\n", "speed = 1;", "speed = 10;"),
              std::vector<Finding>{W("operation 1",
                                     "The replace text of operation 1 already occurs in "
                                     "\"PROGRAM\\weather.txt\" (line 1) beside its search text, so in "
                                     "an unpatched game the installer counts the operation as "
                                     "installed and never applies it.")});
    // After an install the search text is part of the replace text that took its place: no finding.
    EXPECT_EQ(LintOp("a\r\nnight = 8;\r\nmoon = 1;\r\n", "night = 8;", "night = 8;\r\nmoon = 1;"),
              std::vector<Finding>{});
}

TEST_F(LintGame, EmptyReplaceTextIsADeletionThatCannotBeUninstalled) {
    // Shared by both checks below, since this warning depends on the patch alone and not on what
    // the game file holds.
    const Finding deletion =
        W("operation 1", "The replace text of operation 1 is empty: installing deletes the "
                         "search text, and un-installing cannot put it back.");
    EXPECT_EQ(LintOp("a\r\nfog = 1;\r\n", "fog = 1;", ""), std::vector<Finding>{deletion});
    // An absent search text is an error for other operations, but for a deletion it is just the
    // state that the deletion leaves behind, so it comes as a warning here.
    EXPECT_EQ(
        LintOp("a\r\n", "fog = 1;", ""),
        (std::vector<Finding>{deletion, W("operation 1", "The search text of operation 1 is not in "
                                                         "\"PROGRAM\\weather.txt\", so the installer takes "
                                                         "the deletion as done.")}));
}

// The checker counts an operation as in place by the installer's own rule: an empty file holds no text
// at all, so the deletion is a data error there.
TEST_F(LintGame, DeletionOnAnEmptyFileIsTheInstallersDataError) {
    // The same patch as in the test above gives an error instead of a warning as soon as the file
    // has no content at all.
    EXPECT_EQ(
        LintOp("", "fog = 1;", ""),
        (std::vector<Finding>{W("operation 1", "The replace text of operation 1 is empty: installing "
                                               "deletes the search text, and un-installing cannot put "
                                               "it back."),
                              E("operation 1", "The search text of operation 1 is not in "
                                               "\"PROGRAM\\weather.txt\", so the installer shows a data "
                                               "error.")}));
}

TEST_F(LintGame, TextsWhoseLineEndsDifferFromTheFile) {
    // The search text fails only because of the CR before its line feed, and the second finding
    // tells the maker that reason. The replace text uses bare line feeds like the file and so goes
    // unmentioned.
    EXPECT_EQ(
        LintOp("a\nb\nc\n", "a\r\nb", "a\nb2"),
        (std::vector<Finding>{
            E("operation 1", "The search text of operation 1 is not in \"PROGRAM\\weather.txt\", so the "
                             "installer shows a data error."),
            W("operation 1", "The search text of operation 1 ends lines with CR LF, while "
                             "\"PROGRAM\\weather.txt\" ends every line with a bare line feed (LF)."),
        }));
    // The search text is a single line without a line end, so it matches. Only the replace text is
    // reported, as it would bring a bare line feed into a CR LF file.
    EXPECT_EQ(LintOp("a\r\nb\r\n", "a", "a\nz"),
              std::vector<Finding>{W("operation 1",
                                     "The replace text of operation 1 ends lines with bare line "
                                     "feeds or carriage returns, while \"PROGRAM\\weather.txt\" ends "
                                     "every line with CR LF.")});
}

#ifndef _WIN32 // where letter case counts in file names
TEST_F(LintGame, FilesAreLookedUpIgnoringLetterCase) {
    // Both the folder and the file differ in letter case from the name in the patch, and the
    // lookup still has to find them.
    dir.Write("game/program/Weather.txt", "night = 8;\r\n");
    const std::string patch = Patch("NumOperations=1\r\nNumCreate=0\r\nFileName1=PROGRAM\\weather.txt\r\n",
                                    Block("[Search1]", "night = 8;") + Block("[Replace1]", "night = 12;"));
    EXPECT_EQ(LintModPatch(patch, "", game), std::vector<Finding>{});
    // Now "program" and "Program" both match "PROGRAM" and neither is spelled exactly so. The
    // lookup must report this instead of picking one. Where letter case does not count, both
    // writes would reach the same file.
    dir.Write("game/Program/weather.txt", "night = 8;\r\n");
    EXPECT_EQ(LintModPatch(patch, "", game).size(), 1u);
    EXPECT_EQ(LintModPatch(patch, "", game)[0].subject, "FileName1");
    // With position 0, rfind can match only at the start, so this is a test for a prefix. The rest
    // of the message is left open.
    EXPECT_EQ(
        LintModPatch(patch, "", game)[0].text.rfind("FileName1 \"PROGRAM\\weather.txt\" is not found: In \"" +
                                                        game + "\", \"PROGRAM\" matches more than one name",
                                                    0),
        0u);
}

#endif

TEST_F(LintGame, MissingFileAndMissingGameDirectory) {
    const std::string patch = Patch(kOneOp, Block("[Search1]", "a") + Block("[Replace1]", "b"));
    // The fixture has written only ENGINE.exe, so the name in the patch leads nowhere.
    EXPECT_EQ(
        LintModPatch(patch, "", game),
        std::vector<Finding>{E("FileName1", "FileName1 \"PROGRAM\\weather.txt\" names no file in the game "
                                            "directory, so the installer stops loading there.")});
    // A wrong game directory gives one finding for the folder, and none for each file that could
    // not be looked up in it.
    EXPECT_EQ(LintModPatch(patch, "", game + "/nowhere"),
              std::vector<Finding>{E("game directory", "\"" + game +
                                                           "/nowhere\" is not a folder, so no game file "
                                                           "was checked.")});
    // Holds the search text but no ENGINE.exe. The lack of it is a warning, and the operation
    // itself draws no finding.
    dir.Write("other/PROGRAM/weather.txt", "a");
    const std::string other = (dir.path() / "other").string();
    EXPECT_EQ(
        LintModPatch(patch, "", other),
        std::vector<Finding>{W("game directory", "\"" + other +
                                                     "\" holds no ENGINE.exe, so it may not be the game "
                                                     "directory.")});
}

TEST(LintPatch, NothingForTheInstallerToDo) {
    struct Case {
        std::string patch, expected;
    };
    std::string utf16;
    // Same text as in the byte-order mark test but without the mark, so the file is recognised by
    // its zero bytes. The first byte is "[", which makes the first zero byte number 2, counted
    // from 1.
    for (char c : Patch(kOneOp, Block("[Search1]", "a") + Block("[Replace1]", "b")))
        utf16 += std::string{c, '\0'};
    const std::string none = ", so the installer finds no files to patch (\"Error: No files to patch.\").";
    // The cases go from no content at all to a readable patch with nothing to do. The last one
    // leaves out NumCreate, which counts as 0 because NumOperations is there; only when both are
    // absent does the message ask whether the file was cut short.
    const std::vector<Case> cases = {
        {"", "The file is empty" + none},
        {utf16,
         "The file holds NUL bytes (the first is byte 2), so it is not 8-bit text: UTF-16 text without "
         "a byte-order mark, or no mod-patch at all. The installer finds no Info section in it" +
             none},
        {"Title=T\r\nNumOperations=1\r\n", "The file has no [Info] section" + none},
        {"[Info]\r\nTitle=Longer", "The Info section holds neither NumOperations nor NumCreate (is the file "
                                   "cut short?)" +
                                       none},
        {Patch("NumOperations=0\r\nNumCreate=0\r\n", ""), "NumOperations and NumCreate are both 0" + none},
        {Patch("NumOperations=0\r\nCopyPath=NightSky\r\n", ""),
         "NumOperations and NumCreate are both 0, so the installer finds no files to patch (\"Error: No "
         "files "
         "to patch.\"): a support directory alone is not installed."},
    };
    // Expects exactly one finding, so a file with nothing to install must not also draw complaints
    // about its keys or blocks.
    for (const Case& c : cases)
        EXPECT_EQ(Lint(c.patch), std::vector<Finding>{E("patch", c.expected)}) << c.patch;
}

TEST(LintPatch, InfoValuesThatTheInstallerReadsOtherwise) {
    const std::string body = Block("[Search1]", "a") + Block("[Replace1]", "b");
    const std::string tail = "NumOperations=1\r\nNumCreate=0\r\n";
    auto patch = [&](const std::string& infoLines) {
        return "[Info]\r\n" + infoLines + tail + "\r\n" + body;
    };
    EXPECT_EQ(Lint(patch("Title=\"Longer Nights\"\r\nFileName1='a.txt'\r\n")),
              (std::vector<Finding>{
                  E("Title", "Title is enclosed in quotation marks (line 2), which the installer removes: it "
                             "reads \"Longer Nights\"."),
                  E("FileName1", "FileName1 is enclosed in quotation marks (line 3), which the installer "
                                 "removes: it reads \"a.txt\"."),
              }));
    // The title is one character over the limit of 9,999. The description is 10,001 characters
    // with its quotation marks but exactly 9,999 without, and the limit applies after they are
    // removed, so only the marks are reported. So long a value is not repeated in the message.
    EXPECT_EQ(Lint(patch("Title=" + std::string(10000, 'x') + "\r\nDescription=\"" + std::string(9999, 'd') +
                         "\"\r\nFileName1=a.txt\r\n")),
              (std::vector<Finding>{
                  E("Title", "Title is 10000 characters long (line 2), and the installer reads only its "
                             "first 9,999."),
                  E("Description", "Description is enclosed in quotation marks (line 3), which the installer "
                                   "removes."),
              }))
        << "9,999 characters inside the quotes are read whole";
    EXPECT_EQ(Lint(patch("Title=A\r\nFileName1=a.txt\r\ntitle=A\r\nFILENAME1=b.txt\r\n")),
              std::vector<Finding>{E("FILENAME1", "FILENAME1 is written twice in the Info section (lines 3 "
                                                  "and 5) with different values; the installer reads only "
                                                  "the first.")})
        << "a key written again with the same value reads as meant";
    // The explicit length of 39 carries the text past the zero byte; built from the literal alone,
    // the string would end after "Title=Longer". The count has to change together with the text.
    EXPECT_EQ(Lint(patch(std::string("Title=Longer\0 Nights\r\nFileName1=a.txt\r\n", 39))),
              std::vector<Finding>{
                  E("Title", "Title holds a NUL byte (line 2), where the installer ends the value.")});
    // Keys the installer does not read, and blanks around a value, are no finding.
    EXPECT_EQ(Lint(patch("Title = 'x\r\nFileName1=a.txt\r\nFileName2=\"b\"\r\nNote=\"n\"\r\n")),
              std::vector<Finding>{});
}

TEST(LintPatch, TwoCreatesOfOneFile) {
    // The second name differs from the first in letter case and in its slash, but leads to the
    // same file. The third is spelled exactly like the first.
    const std::string info = "NumOperations=0\r\nNumCreate=3\r\nCreateFileName1=PROGRAM\\sky.txt\r\n"
                             "CreateFileName2=program/Sky.txt\r\nCreateFileName3=PROGRAM\\sky.txt\r\n";
    // Each create is compared with the nearest earlier one for the same file. Create 2 changes the
    // text from "a" to "b", which is an error; create 3 repeats "b" and is only a warning,
    // although its name is spelled like that of create 1.
    EXPECT_EQ(
        Lint(Patch(info, Block("[Create1]", "a") + Block("[Create2]", "b") + Block("[Create3]", "b"))),
        (std::vector<Finding>{
            E("CreateFileName2", "CreateFileName2 \"program/Sky.txt\" names the same file as CreateFileName1 "
                                 "\"PROGRAM\\sky.txt\", so the installer writes that file once for each, "
                                 "and only the text of the last of them stays."),
            W("CreateFileName3",
              "CreateFileName3 \"PROGRAM\\sky.txt\" names the same file as CreateFileName2 "
              "\"program/Sky.txt\", with the same text: the installer writes that file "
              "twice."),
        }));
}

TEST_F(LintGame, CreateOfAFileTheGameHoldsAlready) {
    dir.Write("game/PROGRAM/weather.txt", "night = 8;\r\n");
    // Has no line end, so it equals the text of create 2 byte for byte and counts as already
    // installed.
    dir.Write("game/PROGRAM/sky.txt", "stars = 400");
    // Turns "moon" into a folder, so that the third create names something that cannot be written
    // as a file.
    dir.Write("game/PROGRAM/moon/phase.txt", "");
    const std::string patch = Patch(
        "NumOperations=0\r\nNumCreate=3\r\nCreateFileName1=PROGRAM\\weather.txt\r\n"
        "CreateFileName2=PROGRAM\\sky.txt\r\nCreateFileName3=PROGRAM\\moon\r\n",
        Block("[Create1]", "night = 12;") + Block("[Create2]", "stars = 400") + Block("[Create3]", "1"));
    // Creates 1 and 3 are reported and create 2 is not. A file with other content is an error
    // because the create would look installed before any install, and removing it later would not
    // bring the game's own file back.
    EXPECT_EQ(LintModPatch(patch, "", game),
              (std::vector<Finding>{
                  E("CreateFileName1",
                    "CreateFileName1 \"PROGRAM\\weather.txt\" names a file that the game directory holds "
                    "already, with other content: the installer counts create 1 as done before anything is "
                    "installed, the install replaces the file, and un-installing leaves the replacement in "
                    "its place."),
                  E("CreateFileName3", "CreateFileName3 \"PROGRAM\\moon\" names a folder in the game "
                                       "directory, so the installer cannot create the file."),
              }))
        << "a file with the create's own text is one an install made";
}
