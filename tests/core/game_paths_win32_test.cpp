// Game paths on Windows: names are bytes of the system's code page, and letter case does not make two
// names of one folder different.
#include "core/game_paths.h"
#include "test_support.h"

#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

using namespace zarn;
using namespace zarn::test;

TEST(GamePathsOnWindows, NamesAreJoinedWithABackslashAndKeepTheirOwnSeparators) {
    EXPECT_EQ(JoinGamePath("C:\\Games\\Zarnholt", "PROGRAM\\weather.txt"),
              "C:\\Games\\Zarnholt\\PROGRAM\\weather.txt");
    EXPECT_EQ(JoinGamePath("C:\\Games\\Zarnholt", "PROGRAM/weather.txt"),
              "C:\\Games\\Zarnholt\\PROGRAM/weather.txt");
    EXPECT_EQ(JoinGamePath("C:\\Games\\Zarnholt", ""), "C:\\Games\\Zarnholt\\");
}

TEST(GamePathsOnWindows, SupportDirKeepsTheBytesOfAnEightBitFolderName) {
    TempDir dir;
    // In code page 1252 "\x80" is the euro sign, which the standard library's own conversion misreads.
    const std::string modDir = dir.str() + "\\Mods \x80 Caf\xe9";
    ASSERT_TRUE(::CreateDirectoryA(modDir.c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryA((modDir + "\\NightSky").c_str(), nullptr));
    const std::string mod = modDir + "\\LongerNights.zarn";
    EXPECT_EQ(SupportDirPath(mod, "NightSky"), modDir + "\\NightSky");
    EXPECT_TRUE(FolderExists(SupportDirPath(mod, "NightSky")));
    EXPECT_TRUE(IsSafeSupportDir(mod, "NightSky", dir.str() + "\\game"));
    EXPECT_FALSE(IsSafeSupportDir(mod, "..\\..", dir.str() + "\\game"));
}

TEST(GamePathsOnWindows, GameFolderInsideTheSupportDirIsFoundWhateverItsLetterCase) {
    TempDir dir;
    ASSERT_TRUE(::CreateDirectoryA((dir.str() + "\\Data").c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryA((dir.str() + "\\Data\\Game").c_str(), nullptr));
    const std::string mod = dir.str() + "\\mod.zarn";
    std::string lower = dir.str() + "\\data\\game";
    for (char& c : lower)
        c = static_cast<char>(::tolower(static_cast<unsigned char>(c)));
    EXPECT_FALSE(IsSafeSupportDir(mod, "Data", dir.str() + "\\Data\\Game"));
    EXPECT_FALSE(IsSafeSupportDir(mod, "Data", lower));
}
