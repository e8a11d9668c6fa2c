/*
 * Follows 8-bit patch text and native paths into the output of the command line. The first tests
 * call JsonString and JsonNativeString directly under a chosen locale; the others write a patch
 * into a temporary directory, run it through runCli and search the output for the expected
 * spelling. Since the locale selects the code page, a ScopedLocale has to be alive while the text
 * is converted.
 */
#include "cli/cli.h"
#include "cli/json_writer.h"
#include "common/code_page.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace zarn;
using namespace zarn::test;

TEST(JsonString, EightBitTextIsReadInTheCodePageOfTheLocale) {
#ifdef _WIN32
    GTEST_SKIP()
        << "on Windows the 8-bit code page is the system's (ANSI) one, which no locale setting changes";
#endif
    {
        // The block limits this locale to the French check, so that the Russian one below starts
        // from its own setting. Under French, byte \x80 becomes U+20AC; under Russian, \xCD
        // becomes U+041D.
        ScopedLocale french("fr_FR.UTF-8");
        EXPECT_EQ(JsonString("\xC9t\xE9 \x80"), "\"\\u00c9t\\u00e9 \\u20ac\"");
    }
    {
        ScopedLocale russian("ru_RU.UTF-8");
        EXPECT_EQ(JsonString("\xCD\xEE\xF7\xFC"), "\"\\u041d\\u043e\\u0447\\u044c\"");
    }
    EXPECT_EQ(JsonString("a\"b\\c\r\n\t\x01"), "\"a\\\"b\\\\c\\r\\n\\t\\u0001\"");
}

TEST(JsonString, StatusShowsTheTitleOfAPatchMadeOnWindows) {
#ifdef _WIN32
    GTEST_SKIP()
        << "on Windows the 8-bit code page is the system's (ANSI) one, which no locale setting changes";
#endif
    TempDir dir;
    dir.Write("game/ENGINE.exe", "");
    // The title is written in code page 1251: \xC4 stands for U+0414 and \xEB for U+043B, which
    // are the first two escapes searched for below.
    const std::string patch = dir.Write(
        "mod.zarn", "[Info]\r\nTitle=\xC4\xEB\xE8\xED\xED\xFB\xE5 \xED\xEE\xF7\xE8\r\nNumOperations=0\r\n"
                    "NumCreate=0\r\n\r\n");
    ScopedLocale russian("ru_RU.UTF-8");
    MemorySettingsStore settings;
    std::ostringstream out, err;
    runCli({"status", patch, "--game", dir.str() + "/game", "--json"}, out, err, settings);
    EXPECT_NE(out.str().find("\"title\":\"\\u0414\\u043b\\u0438\\u043d\\u043d\\u044b\\u0435 "
                             "\\u043d\\u043e\\u0447\\u0438\""),
              std::string::npos)
        << out.str();
}

TEST(JsonString, UndefinedBytesOfTheCodePageKeepTheirCharacters) {
    ScopedLocale french("fr_FR.UTF-8");
    EXPECT_EQ(JsonString("\x81\x8D\x8F\x90\x9D"), "\"\\u0081\\u008d\\u008f\\u0090\\u009d\"");
}

#ifndef _WIN32
TEST(JsonNativeString, PathsAndMessagesAreReadAsTheFileSystemsUtf8) {
    ScopedLocale french("fr_FR.UTF-8");
    EXPECT_EQ(JsonNativeString("/home/jos\xC3\xA9"), "\"/home/jos\\u00e9\"") << "not read as 1252 (\"Ã©\")";
    EXPECT_EQ(JsonNativeString("mods/Caf\xE9"), "\"mods/Caf\\ufffd\"") << "a byte that is no UTF-8";
}
#endif

// Every text once, by what it is: the title in the code page, the message with its path in the file
// system's encoding; plain lines in the terminal's (UTF-8 here), JSON in ASCII.
TEST(CliText, PatchTextsAndPathsAreEachDecodedOnceByTheirOwnRule) {
    ScopedLocale french("fr_FR.UTF-8");
    TempDir dir;
    const std::string game = dir.Write(NativeFromPatch("Z\xE9ro/ENGINE.exe"), "");
    // Cuts the file name off the path that was written, which leaves the game directory with its
    // accented name in native encoding.
    const std::string gameDir = game.substr(0, game.size() - std::string("/ENGINE.exe").size());
    // FileName1 names a file that is not created in the game directory, so status has to report
    // its path. That puts the title and a path into the same output.
    const std::string patch = dir.Write(
        "mod.zarn", "[Info]\r\nTitle=Caf\xE9 \x81\x8D\x8F\x90\x9D\r\nNumOperations=1\r\nNumCreate=0\r\n"
                    "FileName1=PROGRAM\\Caf\xE9.txt\r\n\r\n[Search1]\r\n**Begin**\r\na\r\n**End**\r\n\r\n"
                    "[Replace1]\r\n**Begin**\r\nb\r\n**End**\r\n");
    MemorySettingsStore settings;
    std::ostringstream out, err, json, jsonErr;
    runCli({"status", patch, "--game", gameDir}, out, err, settings);
#ifdef _WIN32
    const std::string title = "Caf\xE9 \x81\x8D\x8F\x90\x9D", missing = gameDir + "\\PROGRAM\\Caf\xE9.txt";
#else
    // The undefined bytes become the control characters of the same number, in UTF-8: \x81 is
    // U+0081, written \xC2\x81.
    const std::string title = "Caf\xC3\xA9 \xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D",
                      missing = gameDir + "/PROGRAM/Caf\xC3\xA9.txt";
#endif
    EXPECT_EQ(out.str().substr(0, out.str().find('\n')), "Title: " + title);
    EXPECT_EQ(err.str(), "File Not Found.: The file \"" + missing + "\" was not found.\n");

    runCli({"status", patch, "--game", gameDir, "--json"}, json, jsonErr, settings);
    // The quotes are taken off again below with substr(1, size - 2), because the path stands
    // inside a longer JSON string there.
    const std::string shown = JsonNativeString(missing); // the path as a JSON literal, quotes included
    EXPECT_NE(json.str().find("\"text\":\"The file \\\"" + shown.substr(1, shown.size() - 2) +
                              "\\\" was not found.\""),
              std::string::npos)
        << json.str();
    EXPECT_NE(json.str().find("\"title\":\"Caf\\u00e9 \\u0081\\u008d\\u008f\\u0090\\u009d\""),
              std::string::npos)
        << json.str();
    // Reading the UTF-8 bytes \xC3\xA9 a second time as 1252 would turn \xC3 into U+00C3, so that
    // escape is the mark of a double conversion.
    EXPECT_EQ(json.str().find("\\u00c3"), std::string::npos) << "nothing decoded twice";

    std::ostringstream lint, lintErr;
    runCli({"lint", patch, "--game", gameDir}, lint, lintErr, settings);
    // Only the accented part goes through NativeFromPatch; the backslash of the patch is expected
    // unchanged on both systems.
    EXPECT_NE(lint.str().find("error: FileName1: FileName1 \"PROGRAM\\" + NativeFromPatch("Caf\xE9") +
                              ".txt\" names no file in the game directory"),
              std::string::npos)
        << lint.str();
}
