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
    GamePathMatch m = lookup.Find("\\PROGRAM\\weather.txt");
    EXPECT_TRUE(m.exists);
    EXPECT_EQ(m.path, dir.str() + "/program/Weather.TXT");
}

TEST(GamePathLookup, PartThatExistsAsWrittenWinsOverOtherSpellings) {
    TempDir dir;
    dir.Write("PROGRAM/weather.txt", "x");
    dir.Write("program/other.txt", "y");
    GamePathLookup lookup(dir.str());
    GamePathMatch m = lookup.Find("PROGRAM\\WEATHER.txt");
    EXPECT_TRUE(m.exists);
    EXPECT_EQ(m.path, dir.str() + "/PROGRAM/weather.txt");
}

TEST(GamePathLookup, NoMatchKeepsThePatchSpellingFromThatPartOn) {
    TempDir dir;
    dir.Write("program/weather.txt", "x");
    GamePathLookup lookup(dir.str());
    GamePathMatch m = lookup.Find("PROGRAM\\Sky\\Stars.txt");
    EXPECT_FALSE(m.exists);
    EXPECT_EQ(m.ambiguity, "");
    EXPECT_EQ(m.path, dir.str() + "/program/Sky/Stars.txt");
}

TEST(GamePathLookup, FolderStillToBeMadeIsSharedByLaterNamesIgnoringCase) {
    TempDir dir;
    GamePathLookup lookup(dir.str());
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
    EXPECT_TRUE(lookup.Find("program\\\xC9T\xE9.TXT").exists);
    EXPECT_FALSE(lookup.Find("program\\\xE9T\xE9.TXT").exists);
}

TEST(DefaultGamePath, IsTheGameFolderInsideTheDefaultWinePrefix) {
    const char* old = std::getenv("HOME");
    std::string saved = old ? old : "";
    ::setenv("HOME", "/home/player", 1);
    EXPECT_EQ(DefaultGamePath(), "/home/player/.wine/drive_c/Program Files/Veltharn/Zarnholt");
    if (old)
        ::setenv("HOME", saved.c_str(), 1);
    else
        ::unsetenv("HOME");
}

#endif
