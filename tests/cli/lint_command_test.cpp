#include "cli/cli.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace zarn;
using namespace zarn::test;

namespace {

const std::string kPatch =
    "[Info]\r\nTitle=T\r\nNumOperations=1\r\nNumCreate=0\r\nFileName1=PROGRAM\\weather.txt\r\n\r\n"
    "[Search1]\r\n**Begin**\r\nnight = 8;\r\n**End**\r\n\r\n"
    "[Replace1]\r\n**Begin**\r\nnight = 12;\r\n**End**\r\n\r\n";

struct CliRun {
    int status;
    std::string out, err;
};

CliRun Lint(const std::vector<std::string>& args, SettingsStore& settings) {
    std::ostringstream out, err;
    std::vector<std::string> all = {"lint"};
    all.insert(all.end(), args.begin(), args.end());
    int status = runCli(all, out, err, settings);
    return {status, out.str(), err.str()};
}

} // namespace

TEST(LintCommand, ExampleModPatchIsCleanAgainstTheExampleGame) {
    MemorySettingsStore settings;
    CliRun r = Lint(
        {ZARN_EXAMPLES_DIR "/LongerNights/LongerNights.zarn", "--game", ZARN_EXAMPLES_DIR "/game"}, settings);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "No findings.\n");
    EXPECT_EQ(r.err, "");
}

TEST(LintCommand, ErrorsExitOneAndAreListedWithTheirCount) {
    TempDir dir;
    dir.Write("game/ENGINE.exe", "");
    dir.Write("game/PROGRAM/weather.txt", "day = 8;\r\n");
    const std::string patch = dir.Write("mod.zarn", kPatch);
    MemorySettingsStore settings;
    CliRun r = Lint({patch, "--game", dir.str() + "/game"}, settings);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "error: operation 1: The search text of operation 1 is not in \"PROGRAM\\weather.txt\", so the "
              "installer shows a data error.\n1 error, 0 warnings\n");

    dir.Write("game/PROGRAM/weather.txt", "night = 8;\r\nnight = 8;\r\n");
    r = Lint({patch, "--game", dir.str() + "/game", "--json"}, settings);
    EXPECT_EQ(r.status, 0) << "warnings alone are no failure";
    EXPECT_EQ(r.out,
              "{\"schema\":1,\"messages\":[],\"findings\":[{\"severity\":\"warning\",\"subject\":\"operation "
              "1\",\"text\":\"The search text of operation 1 "
              "occurs 2 times in \\\"PROGRAM\\\\weather.txt\\\" (lines 1, 2); only the first, at line 1, is "
              "replaced.\"}],\"errors\":0,\"warnings\":1}\n");
}

TEST(LintCommand, StoredGameDirectoryIsUsedOnlyWhenItHoldsTheGame) {
    TempDir dir;
    dir.Write("game/PROGRAM/weather.txt", "day = 8;\r\n");
    const std::string patch = dir.Write("mod.zarn", kPatch);
    MemorySettingsStore settings;
    settings.SaveSetting(kSettingsApp, kSettingsSection, "GamePath", dir.str() + "/game");
    CliRun r = Lint({patch}, settings);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "No findings.\n");
    EXPECT_EQ(r.err,
              "zarnmod: \"" + dir.str() +
                  "/game\" holds no ENGINE.exe, so only the mod-patch itself was checked (name the game "
                  "directory with --game)\n");

    r = Lint({patch, "--json"}, settings);
    EXPECT_EQ(
        r.out,
        "{\"schema\":1,\"messages\":[{\"title\":\"zarnmod\",\"text\":\"\\\"" + dir.str() +
            "/game\\\" holds no ENGINE.exe, so only the mod-patch itself was checked (name the game "
            "directory with --game)\",\"icon\":\"none\"}],\"findings\":[],\"errors\":0,\"warnings\":0}\n");
    EXPECT_EQ(r.err, "");

    dir.Write("game/ENGINE.exe", "");
    r = Lint({patch, "--json"}, settings);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
}

TEST(LintCommand, UnreadablePatchIsAnError) {
    TempDir dir;
    dir.Write("game/ENGINE.exe", "");
    MemorySettingsStore settings;
    CliRun r = Lint({dir.str() + "/missing.zarn", "--game", dir.str() + "/game"}, settings);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.rfind("error: patch: The mod-patch cannot be read: ", 0), 0u) << r.out;
}
