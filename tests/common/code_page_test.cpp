/*
 * Pins down how 8-bit text is converted: which code page a locale name selects, how bytes of that
 * page become UTF-8 and return, and how native paths and terminal output are encoded. Expected
 * values are written as raw bytes, so the result does not depend on the encoding of the source.
 * The locale and environment are changed through scoped objects, whose lifetime has to cover the
 * calls they are meant for. Several tests are built only where the system is not Windows.
 */
#include "common/code_page.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace zarn;
using namespace zarn::test;

TEST(CodePage, LocaleNamesGiveTheAnsiCodePageWindowsPicks) {
    // The language decides in most rows, but a modifier can override it: sr_RS gives 1251 and
    // sr_RS@latin 1250. Letter case does not matter (HU_hu), and neither does the encoding suffix.
    // Chinese depends on the region: CN and SG give 936, TW and HK 950.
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
    // LC_ALL and LC_CTYPE are cleared first, since a value from the environment of the test run
    // would hide LANG.
    ScopedEnv all("LC_ALL", nullptr), ctype("LC_CTYPE", nullptr), lang("LANG", "ru_RU.UTF-8");
    EXPECT_EQ(SystemCodePage(), 1251);
    {
        // Each further variable in this block outranks the one before: LC_CTYPE gives 1253 over
        // the 1251 of LANG, then LC_ALL gives 1250.
        ScopedEnv c("LC_CTYPE", "el_GR.UTF-8");
        EXPECT_EQ(SystemCodePage(), 1253);
        ScopedEnv a("LC_ALL", "pl_PL.UTF-8");
        EXPECT_EQ(SystemCodePage(), 1250);
        // The empty value covers the Polish one, and the choice falls back to LC_CTYPE, so 1253 is
        // expected again and not 1250.
        ScopedEnv empty("LC_ALL", "");
        EXPECT_EQ(SystemCodePage(), 1253) << "an empty LC_ALL says nothing";
    }
    // This object follows the block, so the Greek and Polish values are gone. With LANG cleared
    // too, no variable names a locale and the default 1252 remains.
    ScopedEnv none("LANG", nullptr);
    EXPECT_EQ(SystemCodePage(), 1252);
}

#endif

TEST(CodePage, EightBitTextDecodesInItsCodePage) {
    EXPECT_EQ(Local8ToUtf8("\xC9t\xE9", 1252), "\xC3\x89t\xC3\xA9");                           // Été
    EXPECT_EQ(Local8ToUtf8("\xCD\xEE\xF7\xFC", 1251), "\xD0\x9D\xD0\xBE\xD1\x87\xD1\x8C");     // Ночь
    EXPECT_EQ(Local8ToUtf8("\x93q\x94 \x80", 1252), "\xE2\x80\x9Cq\xE2\x80\x9D \xE2\x82\xAC"); // “q” €
    // Two bytes form one character in this code page, so the conversion cannot go byte by byte
    // here.
    EXPECT_EQ(Local8ToUtf8("\x82\xA0", 932), "\xE3\x81\x82"); // あ in Shift JIS
    EXPECT_EQ(Local8ToUtf8("plain\r\n", 1251), "plain\r\n");
    // A combining mark stays a character of its own, as Windows reads it: "a" and U+0301, not "á".
    EXPECT_EQ(Local8ToUtf8("a\xEC", 1258), "a\xCC\x81");
    // The way back has to take the pair as two characters as well; composing it to U+00E1 first
    // would change what is looked up in the code page.
    EXPECT_EQ(Utf8ToLocal8("a\xCC\x81", 1258).bytes, "a\xEC");
}

// The bytes a code page leaves undefined decode as Windows decodes them, and encode back: the same on
// both systems (on Windows through the system's own conversion).
TEST(CodePage, UndefinedBytesAreKeptAsWindowsKeepsThem) {
    struct Case {
        int codePage;
        std::string bytes, utf8;
    };
    // Two kinds of result appear. Some bytes become the control character of the same number, such
    // as \x81 as U+0081, while others go to private use characters, such as \xAA of 1253 as
    // U+F8F9.
    const Case cases[] = {
        {1252, "\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"}, // U+0081 ...
        {1250, "\x81\x83\x88\x90\x98", "\xC2\x81\xC2\x83\xC2\x88\xC2\x90\xC2\x98"},
        {1251, "\x98", "\xC2\x98"},
        {1253, "\xAA\xD2\xFF", "\xEF\xA3\xB9\xEF\xA3\xBA\xEF\xA3\xBB"}, // U+F8F9 U+F8FA U+F8FB
        {1255, "\xCA\xFF", "\xD6\xBA\xEF\xA2\x96"},                     // U+05BA U+F896
        {1257, "\xA1", "\xEF\xA3\xBC"},                                 // U+F8FC
        {874, "\x81\xDB", "\xC2\x81\xEF\xA3\x81"},                      // U+0081 U+F8C1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        // The letters around the bytes show that an undefined byte neither swallows its neighbour
        // nor ends the conversion.
        EXPECT_EQ(Local8ToUtf8("a" + c.bytes + "z", c.codePage), "a" + c.utf8 + "z");
        const Local8Result back = Utf8ToLocal8(c.utf8, c.codePage);
        ASSERT_TRUE(back) << back.message;
        EXPECT_EQ(back.bytes, c.bytes);
    }
    // The control character of a byte that the code page does define is no character of it.
    EXPECT_FALSE(Utf8ToLocal8("\xC2\x80", 1252)) << "0x80 is the euro sign in 1252";
    EXPECT_FALSE(Utf8ToLocal8("\xEF\xA3\xB9", 1252)) << "U+F8F9 is a byte of 1253 only";
}

// Puts the 128 bytes from 0x80 to 0xFF through each listed page in one string and back. The search
// for U+FFFD catches a byte that was lost on the way out, and the final comparison catches two
// bytes that were mapped to the same character.
TEST(CodePage, EveryByteOfTheSingleByteCodePagesComesBackWhole) {
    for (int codePage : {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258}) {
        std::string all;
        for (int b = 0x80; b <= 0xFF; ++b)
            all += static_cast<char>(b);
        const std::string utf8 = Local8ToUtf8(all, codePage);
        EXPECT_EQ(utf8.find("\xEF\xBF\xBD"), std::string::npos) << codePage << ": a byte became U+FFFD";
        const Local8Result back = Utf8ToLocal8(utf8, codePage);
        EXPECT_TRUE(back) << codePage << ": " << back.message;
        EXPECT_EQ(back.bytes, all) << codePage;
    }
}

TEST(NativeText, PatchTextBecomesTheFileSystemsText) {
    ScopedLocale russian("ru_RU.UTF-8");
#ifdef _WIN32
    EXPECT_EQ(NativeFromPatch("\xCD\xEE\xF7\xFC"), "\xCD\xEE\xF7\xFC") << "the ANSI code page is native";
#else
    // The 1251 bytes grow from four to eight, as each Cyrillic letter takes two bytes in UTF-8.
    EXPECT_EQ(NativeFromPatch("\xCD\xEE\xF7\xFC"), "\xD0\x9D\xD0\xBE\xD1\x87\xD1\x8C"); // Ночь
#endif
    // Backslashes stay as they are on both systems: the call changes the encoding, not the form of
    // the path.
    EXPECT_EQ(NativeFromPatch("PROGRAM\\weather.txt"), "PROGRAM\\weather.txt");
}

#ifndef _WIN32
TEST(NativeText, ReadsAsUtf8WithEachStrayByteShownAsReplacement) {
    // Replacement goes by byte, not by sequence: the three bytes of the surrogate give three
    // U+FFFD, and the two left of a cut sequence give two. In "Caf\xE9/" the slash after the bad
    // byte has to survive, or the path would lose a separator.
    const std::pair<std::string, std::string> cases[] = {
        {"/home/jos\xC3\xA9/mods", "/home/jos\xC3\xA9/mods"},                       // valid UTF-8 stays
        {"mods/Caf\xE9/Gr\xFCn.zarn", "mods/Caf\xEF\xBF\xBD/Gr\xEF\xBF\xBDn.zarn"}, // 1252 bytes in a name
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                                   // an overlong "/"
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                   // a surrogate
        {"\xF0\x9F\x98\x80 \xE2\x82", "\xF0\x9F\x98\x80 \xEF\xBF\xBD\xEF\xBF\xBD"}, // cut short at the end
    };
    for (const auto& [native, utf8] : cases)
        EXPECT_EQ(Utf8FromNative(native), utf8) << native;
}

TEST(TerminalText, WrittenInTheTerminalsEncoding) {
    // Latin-1 has é but no curly quotes, so the quotes fall back to straight ones, and an invalid
    // byte becomes a question mark.
    const TerminalEncoder latin1 = TerminalEncoder::To("ISO-8859-1");
    EXPECT_EQ(latin1("Caf\xC3\xA9"), "Caf\xE9");
    EXPECT_EQ(latin1("\xE2\x80\x9Cq\xE2\x80\x9D"), "\"q\"") << "as near as the encoding gets";
    EXPECT_EQ(latin1("mods/Caf\xE9"), "mods/Caf?") << "a byte that is no UTF-8";
    // An empty encoding name means no conversion, so even the byte that is no UTF-8 passes
    // unchanged, unlike in the Latin-1 case above.
    EXPECT_EQ(TerminalEncoder::To("")("mods/Caf\xE9 \xC3\xA9"), "mods/Caf\xE9 \xC3\xA9") << "UTF-8: as it is";
    ScopedLocale c("C");
    EXPECT_EQ(TerminalEncoder(1).Encoding(), "") << "the C locale counts as UTF-8";
    ScopedLocale utf8("C.UTF-8");
    EXPECT_EQ(TerminalEncoder(1).Encoding(), "");
}
#endif

TEST(CodePage, TypedTextEncodesOrIsRefusedNamingTheCharacter) {
    Local8Result ok = Utf8ToLocal8("\xC3\x89t\xC3\xA9 \xE2\x82\xAC", 1252);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok.bytes, "\xC9t\xE9 \x80");

    // The refusal carries the character and its place for the message. Positions count from 1: a
    // is 1, b is 2, Ж is 3.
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
