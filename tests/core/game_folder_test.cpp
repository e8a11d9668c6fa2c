/*
 * Checks how a name from a mod-patch, written with backslashes and in any letter case, becomes a
 * path on a file system that tells letter case apart. The lookup tests prepare a temporary folder,
 * build a GamePathLookup on it and compare the path, the exists flag and the ambiguity text that
 * Find returns. A lookup remembers folders that are still to be made, so where a test calls Find
 * several times on one object, the order of the calls matters. Names beyond ASCII are written as
 * bytes, because the same byte means different letters in different code pages.
 */
#include "core/game_folder.h"
#include "test_support.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace zarn;
using namespace zarn::test;

#ifndef _WIN32

TEST(GamePathLookup, NameThatExistsAsWrittenIsUsedAsWritten) {
    TempDir dir;
    dir.Write("PROGRAM/weather.txt", "x");
    GamePathLookup lookup(dir.str());
    GamePathMatch m = lookup.Find("PROGRAM\\weather.txt");
    EXPECT_TRUE(m.exists);
    EXPECT_EQ(m.path, dir.str() + "/PROGRAM/weather.txt");
    EXPECT_EQ(m.ambiguity, "");
}

TEST(GamePathLookup, OneMatchIgnoringCaseTakesTheSpellingOnDisk) {
    TempDir dir;
    dir.Write("program/Weather.TXT", "x");
    GamePathLookup lookup(dir.str());
    // The backslash at the start does not make the name absolute; the result is still below the
    // game folder and has no doubled slash.
    GamePathMatch m = lookup.Find("\\PROGRAM\\weather.txt");
    EXPECT_TRUE(m.exists);
    EXPECT_EQ(m.path, dir.str() + "/program/Weather.TXT");
}

TEST(GamePathLookup, PartThatExistsAsWrittenWinsOverOtherSpellings) {
    TempDir dir;
    dir.Write("PROGRAM/weather.txt", "x");
    dir.Write("program/other.txt", "y");
    GamePathLookup lookup(dir.str());
    // Both folders match PROGRAM when case is ignored, but the exact one is taken, so this is not
    // ambiguous. The choice is made for each part: the file is then matched ignoring case inside
    // that folder.
    GamePathMatch m = lookup.Find("PROGRAM\\WEATHER.txt");
    EXPECT_TRUE(m.exists);
    EXPECT_EQ(m.path, dir.str() + "/PROGRAM/weather.txt");
}

TEST(GamePathLookup, NoMatchKeepsThePatchSpellingFromThatPartOn) {
    TempDir dir;
    dir.Write("program/weather.txt", "x");
    GamePathLookup lookup(dir.str());
    // PROGRAM takes the spelling on disk, Sky is not there, and from Sky on the patch's spelling
    // is kept. The empty ambiguity tells a new name from one that could not be decided.
    GamePathMatch m = lookup.Find("PROGRAM\\Sky\\Stars.txt");
    EXPECT_FALSE(m.exists);
    EXPECT_EQ(m.ambiguity, "");
    EXPECT_EQ(m.path, dir.str() + "/program/Sky/Stars.txt");
}

TEST(GamePathLookup, FolderStillToBeMadeIsSharedByLaterNamesIgnoringCase) {
    TempDir dir;
    GamePathLookup lookup(dir.str());
    // Nothing is on disk, so the first spelling asked for sets the folder's name. The third call
    // shows that the file name is remembered as well: A.TXT comes back as a.txt.
    EXPECT_EQ(lookup.Find("NewDir\\a.txt").path, dir.str() + "/NewDir/a.txt");
    EXPECT_EQ(lookup.Find("newdir\\B.txt").path, dir.str() + "/NewDir/B.txt");
    EXPECT_EQ(lookup.Find("NEWDIR\\A.TXT").path, dir.str() + "/NewDir/a.txt");
}

TEST(GamePathLookup, TwoMatchesAreNotFoundAndNamed) {
    TempDir dir;
    dir.Write("Program/weather.txt", "x");
    dir.Write("program/weather.txt", "y");
    GamePathLookup lookup(dir.str());
    GamePathMatch m = lookup.Find("PROGRAM\\weather.txt");
    EXPECT_FALSE(m.exists);
    EXPECT_EQ(m.path, "");
    // The listing order of a folder is the file system's; both names are there either way.
    EXPECT_TRUE(m.ambiguity == "In \"" + dir.str() +
                                   "\", \"PROGRAM\" matches more than one name when letter case is ignored: "
                                   "\"Program\" and \"program\"." ||
                m.ambiguity == "In \"" + dir.str() +
                                   "\", \"PROGRAM\" matches more than one name when letter case is ignored: "
                                   "\"program\" and \"Program\".")
        << m.ambiguity;
}

TEST(GamePathLookup, BytesBeyondAsciiMustMatchExactly) {
    TempDir dir;
    dir.Write("PROGRAM/\xC9t\xE9.txt", "x"); // "Été" in code page 1252
    GamePathLookup lookup(dir.str());
    // Between these two names only the first letter differs, \xC9 or \xE9, the capital and small
    // form of one letter in 1252. The "t" may change its case because it is ASCII; the accented
    // letter may not.
    EXPECT_TRUE(lookup.Find("program\\\xC9T\xE9.TXT").exists);
    EXPECT_FALSE(lookup.Find("program\\\xE9T\xE9.TXT").exists);
}

// Names from mod-patches made on Windows (8-bit text in the code page) against a game folder whose
// names Wine stores in UTF-8.
TEST(GamePathLookup, NameIsLookedUpByItsBytesThenByItsCodePageTextInUtf8) {
    struct Case {
        const char* what;
        int codePage;
        std::vector<std::string> onDisk;
        std::string name;     // as the mod-patch writes it
        std::string expected; // relative, "/" between the parts
        bool exists;
    };
    // The byte \xE9 is é in 1252, in UTF-8 \xC3\xA9, but й in 1251, in UTF-8 \xD0\xB9. The last
    // row therefore does not find the file that the first row finds, and gets the path of a new
    // file instead.
    const Case cases[] = {
        {"1252 name, UTF-8 file",
         1252,
         {"PROGRAM/Caf\xC3\xA9.txt"},
         "PROGRAM\\Caf\xE9.txt",
         "PROGRAM/Caf\xC3\xA9.txt",
         true},
        {"1251 name, UTF-8 file",
         1251,
         {"PROGRAM/\xD0\x9D\xD0\xBE\xD1\x87\xD1\x8C.txt"},
         "PROGRAM\\\xCD\xEE\xF7\xFC.txt",
         "PROGRAM/\xD0\x9D\xD0\xBE\xD1\x87\xD1\x8C.txt",
         true}, // Ночь
        {"1250 name, UTF-8 file",
         1250,
         {"PROGRAM/\xC5\xA0um.txt"},
         "PROGRAM\\\x8Aum.txt",
         "PROGRAM/\xC5\xA0um.txt",
         true}, // Šum
        {"folders beyond ASCII, ASCII letter case ignored",
         1252,
         {"program/Caf\xC3\xA9/Gr\xC3\xBCn.TXT"},
         "PROGRAM\\Caf\xE9\\Gr\xFCn.txt",
         "program/Caf\xC3\xA9/Gr\xC3\xBCn.TXT",
         true},
        {"the bytes as written come first",
         1252,
         {"PROGRAM/Caf\xE9.txt", "PROGRAM/Caf\xC3\xA9.txt"},
         "PROGRAM\\Caf\xE9.txt",
         "PROGRAM/Caf\xE9.txt",
         true},
        {"a UTF-8 name in the patch is found as written",
         1252,
         {"PROGRAM/Caf\xC3\xA9.txt"},
         "PROGRAM\\Caf\xC3\xA9.txt",
         "PROGRAM/Caf\xC3\xA9.txt",
         true},
        {"new folders and file in UTF-8",
         1252,
         {"PROGRAM/other.txt"},
         "program\\Caf\xE9\\Gr\xFCn.txt",
         "PROGRAM/Caf\xC3\xA9/Gr\xC3\xBCn.txt",
         false},
        {"an undefined byte of 1252 keeps its character", 1252, {}, "x\x81.txt", "x\xC2\x81.txt", false},
        {"the same bytes in 1251 are another name",
         1251,
         {"PROGRAM/Caf\xC3\xA9.txt"},
         "PROGRAM\\Caf\xE9.txt",
         "PROGRAM/Caf\xD0\xB9.txt",
         false}, // Cafй
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        for (const std::string& file : c.onDisk)
            dir.Write(file, "x");
        // Built anew for each case, since a lookup keeps names still to be made and the cases
        // differ in code page and folder.
        GamePathLookup lookup(dir.str(), c.codePage);
        const GamePathMatch m = lookup.Find(c.name);
        EXPECT_EQ(m.path, dir.str() + "/" + c.expected);
        EXPECT_EQ(m.exists, c.exists);
        EXPECT_EQ(m.ambiguity, "");
    }
}

TEST(GamePathLookup, AMatchInEachSpellingIsAmbiguous) {
    TempDir dir;
    dir.Write("PROGRAM/caf\xE9.txt", "x");     // raw 1252 bytes, as an archive unpacked them
    dir.Write("PROGRAM/Caf\xC3\xA9.TXT", "y"); // UTF-8, as Wine stored it
    GamePathLookup lookup(dir.str(), 1252);
    // The name's bytes match the first file and its UTF-8 form matches the second, both only when
    // ASCII case is ignored. Neither is spelt exactly as written, so neither goes first.
    const GamePathMatch m = lookup.Find("PROGRAM\\CAF\xE9.txt");
    EXPECT_EQ(m.path, "");
    EXPECT_FALSE(m.exists);
    // Native text: the part in its UTF-8 spelling, the names as they are on disk.
    const std::string head = "In \"" + dir.str() +
                             "/PROGRAM\", \"CAF\xC3\xA9.txt\" matches more than one name when "
                             "letter case is ignored: ";
    EXPECT_TRUE(m.ambiguity == head + "\"caf\xE9.txt\" and \"Caf\xC3\xA9.TXT\"." ||
                m.ambiguity == head + "\"Caf\xC3\xA9.TXT\" and \"caf\xE9.txt\".")
        << m.ambiguity;
}

TEST(GamePathLookup, FolderToBeMadeIsFoundByTheOtherSpellingToo) {
    TempDir dir;
    GamePathLookup lookup(dir.str(), 1252);
    // The new folder gets its UTF-8 name. The second call writes that name in UTF-8 already and
    // with other ASCII letter case, and must still land in the same folder.
    EXPECT_EQ(lookup.Find("Caf\xE9\\a.txt").path, dir.str() + "/Caf\xC3\xA9/a.txt");
    EXPECT_EQ(lookup.Find("CAF\xC3\xA9\\b.txt").path, dir.str() + "/Caf\xC3\xA9/b.txt");
}

TEST(GamePathLookup, CodePageIsTheLocalesUnlessGiven) {
    TempDir dir;
    dir.Write("\xD0\x9D.txt", "x"); // Н
    // Set before the lookups are built, because those without a code page take it from the locale.
    // With Russian, \xCD is Н, which is the file on disk; in 1252 it is Í, which is not there.
    ScopedLocale russian("ru_RU.UTF-8");
    EXPECT_TRUE(GamePathLookup(dir.str()).Find("\xCD.txt").exists);
    EXPECT_FALSE(GamePathLookup(dir.str(), 1252).Find("\xCD.txt").exists);
    EXPECT_EQ(SpeltGamePath(dir.str(), "a\\\xCD.txt"), dir.str() + "/a/\xD0\x9D.txt");
}

TEST(DefaultGamePath, IsTheGameFolderInsideTheDefaultWinePrefix) {
    const char* old = std::getenv("HOME");
    // Copied before setenv, which may make the pointer from getenv invalid. Afterwards old serves
    // only to tell whether HOME was set at all, since a variable that was unset has to be removed
    // again and not left empty.
    std::string saved = old ? old : "";
    ::setenv("HOME", "/home/player", 1);
    // EXPECT and not ASSERT, so that HOME is put back below even when the comparison fails.
    EXPECT_EQ(DefaultGamePath(), "/home/player/.wine/drive_c/Program Files/Veltharn/Zarnholt");
    if (old)
        ::setenv("HOME", saved.c_str(), 1);
    else
        ::unsetenv("HOME");
}

#endif
