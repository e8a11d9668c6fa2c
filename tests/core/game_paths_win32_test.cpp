// Game paths on Windows: names are bytes of the system's code page, and letter case does not make two
// names of one folder different.
#include "core/game_detect.h"
#include "core/game_paths.h"
#include "test_support.h"

#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

using namespace zarn;
using namespace zarn::test;

// One backslash goes between folder and name, and the name is copied as it is: its "/" stays "/",
// and an empty name leaves the folder with a backslash at the end.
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
    // CreateDirectoryA makes one level at a time, so the parent comes first. It takes the same
    // code page bytes that SupportDirPath has to hand back unchanged.
    ASSERT_TRUE(::CreateDirectoryA(modDir.c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryA((modDir + "\\NightSky").c_str(), nullptr));
    const std::string mod = modDir + "\\LongerNights.zarn";
    EXPECT_EQ(SupportDirPath(mod, "NightSky"), modDir + "\\NightSky");
    EXPECT_TRUE(FolderExists(SupportDirPath(mod, "NightSky")));
    EXPECT_TRUE(IsSafeSupportDir(mod, "NightSky", dir.str() + "\\game"));
    // Two steps up from the mod-patch's folder lead above the temporary directory, and so to a
    // folder that holds the game directory as well.
    EXPECT_FALSE(IsSafeSupportDir(mod, "..\\..", dir.str() + "\\game"));
}

TEST(GamePathsOnWindows, GameFolderInsideTheSupportDirIsFoundWhateverItsLetterCase) {
    TempDir dir;
    ASSERT_TRUE(::CreateDirectoryA((dir.str() + "\\Data").c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryA((dir.str() + "\\Data\\Game").c_str(), nullptr));
    const std::string mod = dir.str() + "\\mod.zarn";
    std::string lower = dir.str() + "\\data\\game";
    // The whole path is lowered, the temporary directory's part included, and still names the same
    // folder. The cast to unsigned char is needed because tolower is undefined for negative
    // values, which bytes above 0x7f would give.
    for (char& c : lower)
        c = static_cast<char>(::tolower(static_cast<unsigned char>(c)));
    // The support directory "Data" holds the game folder here, so copying it into the game would
    // copy the game into itself.
    EXPECT_FALSE(IsSafeSupportDir(mod, "Data", dir.str() + "\\Data\\Game"));
    EXPECT_FALSE(IsSafeSupportDir(mod, "Data", lower));
}

TEST(GameDetectionOnWindows, ReadsKeysAndTextValuesOfTheRegistry) {
    // The test's keys lie below this one, and the whole tree is deleted at the end.
    const char* base = "Software\\ZarnModTest";
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\ZarnModTest\\Games\\1207658930", 0, nullptr, 0,
                                KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The size given with a text value counts its terminating null, hence size() + 1.
    const std::string path = "D:\\GOG Games\\Zarnholt";
    ::RegSetValueExA(key, "path", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                     static_cast<DWORD>(path.size() + 1));
    const std::string expandable = "%SystemRoot%\\Games";
    ::RegSetValueExA(key, "folder", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(expandable.c_str()),
                     static_cast<DWORD>(expandable.size() + 1));
    const DWORD number = 7;
    ::RegSetValueExA(key, "number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    ::RegCloseKey(key);

    LocalMachine machine;
    // Sub-keys come back as bare names, without the path that leads to them.
    EXPECT_EQ(machine.RegistrySubKeys("HKCU\\Software\\ZarnModTest\\Games"),
              std::vector<std::string>{"1207658930"});
    EXPECT_EQ(machine.RegistryValue("HKCU\\Software\\ZarnModTest\\Games\\1207658930", "path"), path);
    // A REG_EXPAND_SZ value is stored with its variable and has to come back expanded. The
    // system's folder differs between machines, so the checks ask for no "%" left and for the
    // unchanged end.
    const std::optional<std::string> folder =
        machine.RegistryValue("HKCU\\Software\\ZarnModTest\\Games\\1207658930", "folder");
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->find('%'), std::string::npos) << *folder;
    EXPECT_TRUE(folder->ends_with("\\Games")) << *folder;
    EXPECT_EQ(machine.RegistryValue("HKCU\\Software\\ZarnModTest\\Games\\1207658930", "number"), std::nullopt)
        << "not text";
    EXPECT_EQ(machine.RegistryValue("HKCU\\Software\\ZarnModTest\\Games\\none", "path"), std::nullopt);
    // "HKXX" names no root key; the answer is an empty list.
    EXPECT_TRUE(machine.RegistrySubKeys("HKXX\\Software").empty());
    ::RegDeleteTreeA(HKEY_CURRENT_USER, base);
}
