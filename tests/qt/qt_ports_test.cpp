#include "qt/qt_ports.h"
#include "qt/qt_settings_store.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace zarn;
using namespace zarn::test;

TEST(QtPorts, TitlesShowInTheCodePageOfTheLocale) {
    {
        ScopedLocale french("fr_FR.UTF-8");
        EXPECT_EQ(FromLocal8("\xC9t\xE9"), QString::fromUtf8("Été"));
    }
    {
        ScopedLocale russian("ru_RU.UTF-8");
        EXPECT_EQ(FromLocal8("\xC4\xEB\xE8\xED\xED\xFB\xE5 \xED\xEE\xF7\xE8"),
                  QString::fromUtf8("Длинные ночи"));
    }
}

TEST(QtPorts, TypedTextBecomesEightBitOrIsRefused) {
    ScopedLocale french("fr_FR.UTF-8");
    Local8Result ok = TryToLocal8(QString::fromUtf8("Été"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok.bytes, "\xC9t\xE9");
    EXPECT_EQ(ToLocal8(QString::fromUtf8("Été")), "\xC9t\xE9");

    Local8Result refused = TryToLocal8(QString::fromUtf8("Ночь"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.message,
              "The character U+041D at position 1 cannot be written in code page 1252, the 8-bit "
              "code page of mod-patches on this system.");
    EXPECT_EQ(ToLocal8(QString::fromUtf8("Ночь")), "") << "refused, not replaced";

    ScopedLocale russian("ru_RU.UTF-8");
    EXPECT_EQ(ToLocal8(QString::fromUtf8("Ночь")), "\xCD\xEE\xF7\xFC");
}

TEST(QtPorts, PathsKeepTheFileSystemSpelling) {
    ScopedLocale french("fr_FR.UTF-8");
    const std::string path = "/home/jos\xC3\xA9/mods/\xD0\x9D.zarn"; // UTF-8 on disk
    EXPECT_EQ(ToPath8(FromPath8(path)), path);
}

TEST(QtPorts, UndefinedBytesOfTheCodePageShowAsThePlatformMapsThem) {
    ScopedLocale french("fr_FR.UTF-8");
    EXPECT_EQ(FromLocal8("\x81\x8D\x8F\x90\x9D"), QString::fromUtf16(u"\u0081\u008D\u008F\u0090\u009D"));
}

#ifndef _WIN32
TEST(QtPorts, MessagesAndPathsShowAsTheFileSystemSpellsThem) {
    ScopedLocale french("fr_FR.UTF-8");
    EXPECT_EQ(FromNative("The file \"/home/jos\xC3\xA9/x.txt\" was not found."),
              QString::fromUtf8("The file \"/home/josé/x.txt\" was not found."))
        << "UTF-8, not read as 1252";
    EXPECT_EQ(FromNative("mods/Caf\xE9"), QString::fromUtf8("mods/Caf\xEF\xBF\xBD"));
}

TEST(QtSettingsStore, PathsComeBackByteForByteAndValidTextStaysReadable) {
    TempDir dir;
    ScopedEnv config("XDG_CONFIG_HOME", dir.str().c_str());
    for (const std::string path : {"/home/jos\xC3\xA9/Longer.zarn", "/mods/Caf\xE9/Gr\xFCn.zarn", "plain"}) {
        QtSettingsStore().SaveSetting(kSettingsApp, kSettingsSection, "ModPath", path);
        EXPECT_EQ(QtSettingsStore().GetSetting(kSettingsApp, kSettingsSection, "ModPath", ""), path);
    }
    QtSettingsStore().SaveSetting(kSettingsApp, kSettingsSection, "GamePath", "/home/jos\xC3\xA9/Zarnholt");
    const std::string file = dir.Read("ZarnModInst.conf");
    EXPECT_NE(file.find("GamePath=/home/jos\xC3\xA9/Zarnholt\n"), std::string::npos) << file;
    EXPECT_NE(file.find("ModPath=plain\n"), std::string::npos) << file;
}
#endif
