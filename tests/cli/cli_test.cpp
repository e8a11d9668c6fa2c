/*
 * Checks what the status command reports, as readable lines and as JSON, and how wrong arguments
 * are answered. Each run goes through RunCli, which returns the exit code and both outputs as
 * strings; settings are empty unless a test passes its own store. Without --json, messages go to
 * the error output as "title: text"; with it they move into the JSON object and the error output
 * stays empty. Exit code 0 stands for a usable mod-patch, 1 for one that cannot be installed and 2
 * for wrong usage.
 */
#include "cli_run.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace zarn;
using namespace zarn::test;

namespace {

// Shared by the tests that reach the bundled example in different ways, so they also prove that
// those ways give the same answer. The order of members and the closing line break are part of the
// comparison.
const std::string kExampleJson =
    "{\"schema\":1,\"messages\":[],\"state\":\"not-installed\",\"title\":\"Longer "
    "Nights\",\"description\":\"Nights last half as long again.\","
    "\"files\":[\"PROGRAM\\\\weather.txt\",\"create: PROGRAM\\\\nightsky.txt\"],"
    "\"status\":\"Mod Status:   Not yet installed. Press 'Install' to continue.\",\"action\":\"Install\","
    "\"enabled\":true}\n";

TEST(CliStatus, BundledExampleAsJsonIsNotYetInstalled) {
    CliRun run = RunCli({"status", kPatch, "--game", kGame, "--json"});
    EXPECT_EQ(run.out, kExampleJson);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

// The same arguments as in the test before, with the path last: --game must take just the one word
// after it and leave the next as the mod-patch.
TEST(CliStatus, OptionsMayComeBeforeThePatch) {
    CliRun run = RunCli({"status", "--json", "--game", kGame, kPatch});
    EXPECT_EQ(run.out, kExampleJson);
    EXPECT_EQ(run.status, 0);
}

TEST(CliStatus, BundledExampleAsReadableLines) {
    CliRun run = RunCli({"status", kPatch, "--game", kGame});
    EXPECT_EQ(run.out, "Title: Longer Nights\n"
                       "Description: Nights last half as long again.\n"
                       "Files:\n"
                       "  PROGRAM\\weather.txt\n"
                       "  create: PROGRAM\\nightsky.txt\n"
                       "Mod Status:   Not yet installed. Press 'Install' to continue.\n"
                       "Action: Install (enabled)\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

TEST(CliStatus, GameDirectoryComesFromTheStoredSettingAndNothingIsWritten) {
    MemorySettingsStore settings;
    // No --game is given below, so the expected output can only come from this stored value. The
    // copy taken next shows that status neither changes nor adds a setting.
    settings.SaveSetting("ZarnModInst", "Settings", "GamePath", kGame);
    const auto before = settings.values;
    CliRun run = RunCli({"status", kPatch, "--json"}, settings);
    EXPECT_EQ(run.out, kExampleJson);
    EXPECT_EQ(settings.values, before);
}

// The expected text holds only where the default folder does not exist, since the run looks at the
// real file system.
TEST(CliStatus, WithoutStoredSettingTheDefaultGameDirectoryIsUsed) {
    MemorySettingsStore settings;
#ifdef _WIN32
    // The game's usual installation folder, when no launcher's folder holds it.
    CliRun run = RunCli({"status", kPatch}, settings);
    EXPECT_EQ(run.err,
              "zarnmod: the game directory \"C:\\Program Files\\Veltharn\\Zarnholt\" does not exist\n"
              "File Not Found.: The file \"C:\\Program Files\\Veltharn\\Zarnholt\\PROGRAM\\weather.txt\" "
              "was not found.\n");
#else
    // Outside Windows the default is the game's folder inside the default Wine prefix.
    ScopedEnv home("HOME", "/home/player");
    // HOME is set before the run because the default folder is built from it. The backslash of the
    // mod-patch's PROGRAM\weather.txt becomes a slash in the path that is looked up.
    CliRun run = RunCli({"status", kPatch}, settings);
    EXPECT_EQ(run.err,
              "zarnmod: the game directory \"/home/player/.wine/drive_c/Program Files/Veltharn/Zarnholt\" "
              "does not exist\n"
              "File Not Found.: The file \"/home/player/.wine/drive_c/Program Files/Veltharn/Zarnholt/"
              "PROGRAM/weather.txt\" was not found.\n");
#endif
    // The missing folder does not end the run at once: the file is still looked for, and the full
    // report is printed with the action disabled.
    EXPECT_NE(run.out.find("Mod Status:   Error: File not found. Cannot continue.\n"), std::string::npos);
    EXPECT_NE(run.out.find("Action: Error (disabled)\n"), std::string::npos);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(settings.values.empty());
}

// The message is compared in three parts, its start, the path and the end, which leaves the
// wording around the path open. The path is escaped first, because backslashes in it are doubled
// in JSON.
TEST(CliStatus, MissingPatchLoadsWithTheErrorBoxAndExitsOne) {
    TempDir dir;
    const std::string missing = (dir.path() / "missing.zarn").string();
    CliRun run = RunCli({"status", missing, "--game", kGame, "--json"});
    const std::string prefix = "{\"schema\":1,\"messages\":[{\"title\":\"Error!\",\"text\":\"";
    ASSERT_EQ(run.out.substr(0, prefix.size()), prefix);
    EXPECT_NE(run.out.find(JsonEscaped(missing)), std::string::npos);
    const std::string rest =
        "\",\"icon\":\"critical\"}],\"state\":\"error\",\"title\":\"\",\"description\":\"\",\"files\":[],"
        "\"status\":\"Mod Status:   Error: No files to patch.\",\"action\":\"Error\","
        "\"enabled\":false}\n";
    // Stops the test when the output is shorter than rest; the unsigned subtraction below would
    // otherwise wrap around and substr would throw.
    ASSERT_GE(run.out.size(), rest.size());
    EXPECT_EQ(run.out.substr(run.out.size() - rest.size()), rest);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 1);
}

// Neither file contains "x", so both operations fail. Two messages in order show that checking
// goes on after the first failure.
TEST(CliStatus, MessagesGoToStderrInOrderAsTitleAndText) {
    TempDir dir;
    dir.Write("game/ENGINE.exe", "");
    dir.Write("game/a.txt", "nothing");
    dir.Write("game/b.txt", "nothing");
    const std::string patch = dir.Write(
        "mod.zarn",
        "[Info]\r\nTitle=Two \"quoted\"\r\nNumOperations=2\r\nFileName1=a.txt\r\nFileName2=b.txt\r\n\r\n"
        "[Search1]\r\n**Begin**\r\nx\r\n**End**\r\n[Replace1]\r\n**Begin**\r\ny\r\n**End**\r\n"
        "[Search2]\r\n**Begin**\r\nx\r\n**End**\r\n[Replace2]\r\n**Begin**\r\ny\r\n**End**\r\n");
    CliRun run = RunCli({"status", patch, "--game", dir.str() + "/game"});
    EXPECT_EQ(run.err,
              "Data Error: Data error in Search & Replace operation #1.  The text was not found in the "
              "specified file\n"
              "Data Error: Data error in Search & Replace operation #2.  The text was not found in the "
              "specified file\n");
    EXPECT_NE(run.out.find("Mod Status:   Data Error, cannot install.\n"), std::string::npos);
    EXPECT_EQ(run.status, 1);

    // The same run as JSON: both messages move into the object in the same order, and the quotes
    // in the title are escaped.
    CliRun json = RunCli({"status", patch, "--game", dir.str() + "/game", "--json"});
    EXPECT_EQ(json.err, "");
    EXPECT_NE(json.out.find("\"title\":\"Two \\\"quoted\\\"\""), std::string::npos) << json.out;
    EXPECT_NE(
        json.out.find("{\"title\":\"Data Error\",\"text\":\"Data error in Search & Replace operation #1.  "
                      "The text was not found in the specified file\",\"icon\":\"critical\"},"
                      "{\"title\":\"Data Error\",\"text\":\"Data error in Search & Replace operation #2."),
        std::string::npos)
        << json.out;
}

// NumOperations=abc is not a number, so loading stops after the title has been read. "Broken" is
// therefore kept while the description and files stay empty. The status text is the one from
// before loading, with four spaces after the colon where the other states have three.
TEST(CliStatus, EarlyEndLeavesTheStartState) {
    TempDir dir;
    const std::string patch = dir.Write("mod.zarn", "[Info]\r\nTitle=Broken\r\nNumOperations=abc\r\n");
    CliRun run = RunCli({"status", patch, "--game", kGame, "--json"});
    EXPECT_EQ(
        run.out,
        "{\"schema\":1,\"messages\":[{\"title\":\"Invalid File\",\"text\":\"Patch file is invalid. "
        "Please load a valid ZARN "
        "mod-patch.\",\"icon\":\"critical\"}],\"state\":\"error\",\"title\":\"Broken\",\"description\":\"\","
        "\"files\":[],\"status\":\"Mod Status:    No mod loaded.\",\"action\":\"Error\","
        "\"enabled\":false}\n");
    EXPECT_EQ(run.status, 1);
}

// name becomes the last part of the test's name, so it must be unique and made of letters and
// digits.
struct UsageCase {
    const char* name;
    std::vector<std::string> args;
};

// GoogleTest uses this to print the parameter; without it a failure would show the raw bytes of
// the struct.
std::ostream& operator<<(std::ostream& os, const UsageCase& c) {
    return os << c.name;
}

class CliUsage : public ::testing::TestWithParam<UsageCase> {};

// The usage text belongs on the error output, so that a script reading the normal output gets
// nothing, even when --json was among the arguments.
TEST_P(CliUsage, ExitsTwoWithUsageMessage) {
    CliRun run = RunCli(GetParam().args);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("Usage: zarnmod status PATCH [--game DIR] [--json]"), std::string::npos)
        << run.err;
    EXPECT_EQ(run.out, "");
}

// In GameWithoutDirectory the option is the last word, so its value is missing. UnknownCommand has
// a good path after it, which leaves the command itself as the only mistake.
INSTANTIATE_TEST_SUITE_P(Cases, CliUsage,
                         ::testing::Values(UsageCase{"NoArguments", {}}, UsageCase{"NoPatch", {"status"}},
                                           UsageCase{"OnlyOptions", {"status", "--json"}},
                                           UsageCase{"GameWithoutDirectory", {"status", kPatch, "--game"}},
                                           UsageCase{"UnknownOption", {"status", kPatch, "--verbose"}},
                                           UsageCase{"TwoPatches", {"status", kPatch, kPatch}},
                                           UsageCase{"UnknownCommand", {"frobnicate", kPatch}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
