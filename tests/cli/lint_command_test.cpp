/*
 * Runs the lint command in process and compares its exit status, plain output, JSON output and
 * error stream. Each test builds a patch and a game directory, then goes through the Lint helper,
 * with settings kept in memory so that no stored path of the machine takes part. Whether the
 * directory holds ENGINE.exe decides if the patch is checked against game files or only by itself.
 * The expected texts are compared to the letter, so a changed wording in the command needs a
 * change here too.
 */
#include "cli/cli.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace zarn;
using namespace zarn::test;

namespace {

// One operation that replaces "night = 8;" in PROGRAM\weather.txt. A test steers the outcome by
// what it writes to that file: without the text there is an error, with the text twice a warning.
const std::string kPatch =
    "[Info]\r\nTitle=T\r\nNumOperations=1\r\nNumCreate=0\r\nFileName1=PROGRAM\\weather.txt\r\n\r\n"
    "[Search1]\r\n**Begin**\r\nnight = 8;\r\n**End**\r\n\r\n"
    "[Replace1]\r\n**Begin**\r\nnight = 12;\r\n**End**\r\n\r\n";

struct CliRun {
    int status;
    std::string out, err;
};

// Puts "lint" in front of the arguments and captures both streams, so that a test can compare them
// separately. The settings come from the caller because some tests store a GamePath and run the
// command again with the same store.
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
    // "day = 8;" does not contain the search text, so the single operation fails and the count
    // line reads 1 error.
    dir.Write("game/PROGRAM/weather.txt", "day = 8;\r\n");
    const std::string patch = dir.Write("mod.zarn", kPatch);
    MemorySettingsStore settings;
    CliRun r = Lint({patch, "--game", dir.str() + "/game"}, settings);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "error: operation 1: The search text of operation 1 is not in \"PROGRAM\\weather.txt\", so the "
              "installer shows a data error.\n1 error, 0 warnings\n");

    // The same patch now finds its text twice. Writing the file again is enough, as the next run
    // reads the game directory anew.
    dir.Write("game/PROGRAM/weather.txt", "night = 8;\r\nnight = 8;\r\n");
    r = Lint({patch, "--game", dir.str() + "/game", "--json"}, settings);
    EXPECT_EQ(r.status, 0) << "warnings alone are no failure";
    EXPECT_EQ(r.out,
              "{\"schema\":1,\"messages\":[],\"state\":\"not-installed\",\"findings\":[{\"severity\":"
              "\"warning\",\"subject\":\"operation "
              "1\",\"text\":\"The search text of operation 1 "
              "occurs 2 times in \\\"PROGRAM\\\\weather.txt\\\" (lines 1, 2); only the first, at line 1, is "
              "replaced.\"}],\"errors\":0,\"warnings\":1}\n");
}

TEST(LintCommand, StoredGameDirectoryIsUsedOnlyWhenItHoldsTheGame) {
    TempDir dir;
    // There is no ENGINE.exe yet, and the text would not match the patch. "No findings." below
    // therefore shows that the game files were left out of the check.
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

    // With --json the notice moves from the error stream into the "messages" array, and the error
    // stream has to stay empty so that a caller gets everything from one document.
    r = Lint({patch, "--json"}, settings);
    EXPECT_EQ(
        r.out,
        "{\"schema\":1,\"messages\":[{\"title\":\"zarnmod\",\"text\":\"\\\"" + JsonEscaped(dir.str()) +
            "/game\\\" holds no ENGINE.exe, so only the mod-patch itself was checked (name the game "
            "directory with "
            "--game)\",\"icon\":\"none\"}],\"state\":null,\"findings\":[],\"errors\":0,\"warnings\":0}\n");
    EXPECT_EQ(r.err, "");

    // Once ENGINE.exe exists, the stored directory counts as the game. The unmatched weather.txt
    // is now checked, and the status changes from 0 to 1 with no change to the settings.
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
    // rfind with start position 0 can match only at the very beginning, so this is a prefix test.
    // The rest of the line, the reason for the failure, is left open.
    EXPECT_EQ(r.out.rfind("error: patch: The mod-patch cannot be read: ", 0), 0u) << r.out;
}

// With a game directory the state is the install state as status gives it; without one it is "error"
// when a finding makes the installer stop, and null when that state cannot be known.
TEST(LintCommand, JsonStateIsTheInstallStateOrWhetherTheInstallerStops) {
    // Two operations on one file make the partial state possible: "night = 12;" with "rain = 1;"
    // means the first is applied and the second is not.
    const std::string twoOps =
        "[Info]\r\nTitle=T\r\nNumOperations=2\r\nNumCreate=0\r\nFileName1=PROGRAM\\weather.txt\r\n"
        "FileName2=PROGRAM\\weather.txt\r\n\r\n"
        "[Search1]\r\n**Begin**\r\nnight = 8;\r\n**End**\r\n\r\n[Replace1]\r\n**Begin**\r\nnight = "
        "12;\r\n**End**\r\n\r\n"
        "[Search2]\r\n**Begin**\r\nrain = 1;\r\n**End**\r\n\r\n[Replace2]\r\n**Begin**\r\nrain = "
        "2;\r\n**End**\r\n\r\n";
    std::string quoted = twoOps;
    // A quoted title counts as one error but does not change the state: with a game it stays
    // "not-installed", and without one it stays null.
    quoted.replace(quoted.find("Title=T"), 7, "Title=\"T\"");
    std::string invalid = twoOps;
    // An operation count that is no number makes the state "error" even without a game directory,
    // unlike the quoted title.
    invalid.replace(invalid.find("NumOperations=2"), 15, "NumOperations=x");
    struct Case {
        std::string patch, weather;
        bool game;
        std::string state;
        std::size_t errors;
    };
    const std::vector<Case> cases = {
        {twoOps, "night = 8;\r\nrain = 1;\r\n", true, "\"not-installed\"", 0},
        {twoOps, "night = 12;\r\nrain = 1;\r\n", true, "\"partially-installed\"", 0},
        {twoOps, "night = 12;\r\nrain = 2;\r\n", true, "\"installed\"", 0},
        {twoOps, "night = 8;\r\n", true, "\"error\"", 1},
        {quoted, "night = 8;\r\nrain = 1;\r\n", true, "\"not-installed\"", 1},
        {twoOps, "", false, "null", 0},
        {quoted, "", false, "null", 1},
        {invalid, "", false, "\"error\"", 1},
        {"", "", false, "\"error\"", 1},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.Write("game/PROGRAM/weather.txt", c.weather);
        // weather.txt is written in either case, so ENGINE.exe alone makes the difference between
        // a game and no game.
        if (c.game)
            dir.Write("game/ENGINE.exe", "");
        const std::string patch = dir.Write("mod.zarn", c.patch);
        MemorySettingsStore settings;
        settings.SaveSetting(kSettingsApp, kSettingsSection, "GamePath", dir.str() + "/game");
        CliRun r = Lint({patch, "--json"}, settings);
        // The searched key has 9 characters, hence at + 9 below. The comparison takes one
        // character more than the expected state, the comma, so a longer value with the same start
        // does not pass.
        const std::size_t at = r.out.find(",\"state\":");
        ASSERT_NE(at, std::string::npos) << r.out;
        EXPECT_EQ(r.out.substr(at + 9, c.state.size() + 1), c.state + ",") << c.patch << c.weather;
        EXPECT_NE(r.out.find(",\"errors\":" + std::to_string(c.errors) + ","), std::string::npos) << r.out;
        EXPECT_EQ(r.status, c.errors == 0 ? 0 : 1);
    }
}

TEST(LintCommand, UnreadablePatchIsAnErrorStateWithoutAGame) {
    TempDir dir;
    MemorySettingsStore settings;
    // The stored directory is empty, so no game is found. The unreadable patch still has to give
    // "error" and not null, because the installer could not run with it.
    settings.SaveSetting(kSettingsApp, kSettingsSection, "GamePath", dir.str());
    CliRun r = Lint({dir.str() + "/missing.zarn", "--json"}, settings);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("\"state\":\"error\",\"findings\":[{\"severity\":\"error\",\"subject\":\"patch\","),
              std::string::npos)
        << r.out;
}
