#include "cli/cli.h"
#include "cli/json_writer.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace zarn;
using namespace zarn::test;

TEST(JsonString, EightBitTextIsReadInTheCodePageOfTheLocale) {
    {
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
    TempDir dir;
    dir.Write("game/ENGINE.exe", "");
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
