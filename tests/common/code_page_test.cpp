#include "common/code_page.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace zarn;
using namespace zarn::test;

TEST(CodePage, LocaleNamesGiveTheAnsiCodePageWindowsPicks) {
    const std::pair<const char*, int> cases[] = {
        {"", 1252},
        {"C", 1252},
        {"POSIX", 1252},
        {"C.UTF-8", 1252},
        {"en_US.UTF-8", 1252},
        {"fr_FR.UTF-8", 1252},
        {"de_DE@euro", 1252},
        {"ru_RU.UTF-8", 1251},
        {"uk_UA", 1251},
        {"bg_BG.UTF-8", 1251},
        {"sr_RS", 1251},
        {"sr_RS@latin", 1250},
        {"pl_PL.UTF-8", 1250},
        {"cs_CZ", 1250},
        {"HU_hu.utf8", 1250},
        {"el_GR.UTF-8", 1253},
        {"tr_TR.UTF-8", 1254},
        {"az_AZ", 1254},
        {"uz_UZ@cyrillic", 1251},
        {"he_IL.UTF-8", 1255},
        {"ar_EG.UTF-8", 1256},
        {"fa_IR", 1256},
        {"lt_LT.UTF-8", 1257},
        {"et_EE", 1257},
        {"th_TH.UTF-8", 874},
        {"ja_JP.UTF-8", 932},
        {"zh_CN.UTF-8", 936},
        {"zh_SG", 936},
        {"zh_TW.UTF-8", 950},
        {"zh_HK", 950},
        {"ko_KR.UTF-8", 949},
        {"vi_VN", 1258},
    };
    for (const auto& [locale, codePage] : cases)
        EXPECT_EQ(AnsiCodePageOfLocale(locale), codePage) << locale;
}

#ifndef _WIN32 // Windows has its ANSI code page of its own
TEST(CodePage, SystemCodePageFollowsLcAllThenLcCtypeThenLang) {
    ScopedEnv all("LC_ALL", nullptr), ctype("LC_CTYPE", nullptr), lang("LANG", "ru_RU.UTF-8");
    EXPECT_EQ(SystemCodePage(), 1251);
    {
        ScopedEnv c("LC_CTYPE", "el_GR.UTF-8");
        EXPECT_EQ(SystemCodePage(), 1253);
        ScopedEnv a("LC_ALL", "pl_PL.UTF-8");
        EXPECT_EQ(SystemCodePage(), 1250);
        ScopedEnv empty("LC_ALL", "");
        EXPECT_EQ(SystemCodePage(), 1253) << "an empty LC_ALL says nothing";
    }
    ScopedEnv none("LANG", nullptr);
    EXPECT_EQ(SystemCodePage(), 1252);
}

#endif

TEST(CodePage, EightBitTextDecodesInItsCodePage) {
    EXPECT_EQ(Local8ToUtf8("\xC9t\xE9", 1252), "\xC3\x89t\xC3\xA9");                           // Été
    EXPECT_EQ(Local8ToUtf8("\xCD\xEE\xF7\xFC", 1251), "\xD0\x9D\xD0\xBE\xD1\x87\xD1\x8C");     // Ночь
    EXPECT_EQ(Local8ToUtf8("\x93q\x94 \x80", 1252), "\xE2\x80\x9Cq\xE2\x80\x9D \xE2\x82\xAC"); // “q” €
    EXPECT_EQ(Local8ToUtf8("\x82\xA0", 932), "\xE3\x81\x82"); // あ in Shift JIS
#ifndef _WIN32 // Windows maps the five undefined bytes of 1252 to the controls of their value
    EXPECT_EQ(Local8ToUtf8("a\x81z", 1252), "a\xEF\xBF\xBDz") << "0x81 is not defined in code page 1252";
#endif
    EXPECT_EQ(Local8ToUtf8("plain\r\n", 1251), "plain\r\n");
}

TEST(CodePage, TypedTextEncodesOrIsRefusedNamingTheCharacter) {
    Local8Result ok = Utf8ToLocal8("\xC3\x89t\xC3\xA9 \xE2\x82\xAC", 1252);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok.bytes, "\xC9t\xE9 \x80");

    Local8Result refused = Utf8ToLocal8("ab\xD0\x96z", 1252); // "abЖz"
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.codePoint, U'\u0416');
    EXPECT_EQ(refused.position, 3u);
    EXPECT_EQ(refused.message,
              "The character U+0416 at position 3 cannot be written in code page 1252, the 8-bit "
              "code page of mod-patches on this system.");
    EXPECT_TRUE(Utf8ToLocal8("ab\xD0\x96z", 1251)) << "Cyrillic fits code page 1251";
    EXPECT_FALSE(Utf8ToLocal8("\xF0\x9F\x98\x80", 1252)); // an emoji fits no 8-bit code page
}
