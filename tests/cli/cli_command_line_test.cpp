/*
 * Feeds argument lists to RunCli or straight to ParseCommandLine and compares the text and status
 * with exact expectations. Two tables drive the parameterised tests: help lines must end with
 * status 0 and an empty stderr, refused lines with status 2 and an empty stdout, and both must
 * leave the settings store empty. The other tests hold the help text against its per-command parts
 * and the README, and check how options, values and operands are told apart.
 */
#include "cli/command_line.h"
#include "cli_run.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

using namespace zarn;
using namespace zarn::test;
namespace fs = std::filesystem;

namespace {

struct HelpCase {
    const char* name;
    std::vector<std::string> args;
    // HELP and VERSION select HelpText() and VersionText() in the test body; any other word goes
    // to CommandHelp, so "install" expects the help of install.
    std::string expected; // the output, or the command whose help it is
};

// googletest prints a parameter with this operator when a case fails; without it the message would
// show raw bytes.
std::ostream& operator<<(std::ostream& os, const HelpCase& c) {
    return os << c.name;
}

class CliHelp : public ::testing::TestWithParam<HelpCase> {};

// Help and version go to stdout with status 0, in place of the command: nothing is loaded, written or
// stored, and a missing or broken mod-patch is no matter.
TEST_P(CliHelp, PrintsToStdoutAndDoesNothingElse) {
    const HelpCase& c = GetParam();
    TempDir dir;
    MemorySettingsStore settings;
    // A copy, since the parameter is const and the directory that replaces GAME exists only while
    // the test runs.
    std::vector<std::string> args = c.args;
    for (std::string& a : args)
        if (a == "GAME")
            a = dir.str();
    CliRun run = RunCli(args, settings);
    const std::string expected = c.expected == "HELP"      ? HelpText()
                                 : c.expected == "VERSION" ? VersionText()
                                                           : CommandHelp(c.expected);
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(settings.values.empty());
    // The install line names x.zarn, which this test never creates, so status 0 and an empty
    // directory show that the help came before any work on the patch.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// The lambda turns each case's name into the test's suffix, so names must be unique and hold just
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliHelp,
    ::testing::Values(
        HelpCase{"LongHelp", {"--help"}, "HELP"}, HelpCase{"ShortHelp", {"-h"}, "HELP"},
        HelpCase{"HelpCommand", {"help"}, "HELP"}, HelpCase{"HelpOfACommand", {"help", "install"}, "install"},
        HelpCase{"CommandHelpWithoutPatch", {"status", "--help"}, "status"},
        HelpCase{"ShortHelpIsNoPatchName", {"install", "-h"}, "install"},
        HelpCase{"HelpAfterTheCommandsWords", {"install", "x.zarn", "--game", "GAME", "-h"}, "install"},
        HelpCase{"HelpBeforeTheCommand", {"--help", "make"}, "make"},
        HelpCase{"Version", {"--version"}, "VERSION"},
        HelpCase{
            "VersionWinsOverTheCommand", {"uninstall", "x.zarn", "--game", "GAME", "--version"}, "VERSION"}),
    [](const auto& info) { return std::string(info.param.name); });

// The help of each command has its usage line, which the whole help lists too; no line is wider than
// a terminal of 80 columns.
TEST(CliHelp, EveryCommandHasAHelpOfItsOwn) {
    const std::string help = HelpText();
    EXPECT_EQ(help.rfind("Usage: zarnmod status PATCH [--game DIR] [--json]\n", 0), 0u) << help;
    EXPECT_EQ(VersionText(), "zarnmod " + std::string(ZARN_VERSION) + "\n");
    for (const char* command : {"", "status", "install", "uninstall", "lint", "diff", "make", "help"}) {
        SCOPED_TRACE(command);
        const std::string own = *command ? CommandHelp(command) : help;
        ASSERT_EQ(own.rfind("Usage: zarnmod ", 0), 0u);
        // Skips the 7 characters of "Usage: " and stops before the line break. What is left, such
        // as "zarnmod status PATCH ...", can be found in the whole help even where no "Usage: "
        // stands before it.
        const std::string usage = own.substr(7, own.find('\n') - 7);
        EXPECT_NE(help.find(usage + "\n"), std::string::npos) << usage;
        // Steps from one line start to the next. The help has to end in a line break: then the
        // last step puts at on size() and the loop ends.
        for (std::size_t at = 0; at < own.size(); at = own.find('\n', at) + 1)
            EXPECT_LE(own.find('\n', at) - at, 79u) << own.substr(at, own.find('\n', at) - at);
    }
    EXPECT_EQ(CommandHelp("frobnicate"), "");
}

// The README's command-line section is what `zarnmod --help` prints.
TEST(CliHelp, ReadmeShowsTheHelpAsItIs) {
    const std::string readme = ReadBytes(ZARN_README);
    std::size_t at = readme.find("\n## Command line\n");
    ASSERT_NE(at, std::string::npos);
    // From here on at rests on the line break before the next line to read, so each line begins at
    // at + 1.
    at = readme.find("\n    ", at);
    std::string shown;
    while (at < readme.size()) {
        const std::size_t end = readme.find('\n', at + 1);
        const std::string line = readme.substr(at + 1, end - at - 1);
        // An empty line may stand inside the indented block, so the block ends at the first line
        // that has text but no four-space indent.
        if (!line.empty() && line.rfind("    ", 0) != 0)
            break;
        shown += (line.empty() ? "" : line.substr(4)) + "\n";
        at = end;
    }
    // Empty lines between the block and the text after it were collected too; "x\n\n\n" is cut
    // back to "x\n".
    while (shown.size() > 1 && shown.substr(shown.size() - 2) == "\n\n")
        shown.pop_back();
    EXPECT_EQ(shown, HelpText());
}

TEST(CliOptions, GlobalOptionsAndValuesStandAnywhere) {
    const CliRun plain = RunCli({"status", kPatch, "--game", kGame, "--json"});
    ASSERT_EQ(plain.status, 0);
    // The last row gives --game twice and still expects the output for kGame, so the later value
    // counts.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--json", "status", kPatch, "--game", kGame},
             {"--game=" + kGame, "status", "--json", kPatch},
             {"status", "--game=" + kGame, kPatch, "--json"},
             {"status", "--game", "/elsewhere", kPatch, "--game", kGame, "--json"},
         }) {
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.out, plain.out) << args.front();
        EXPECT_EQ(run.status, 0);
    }
}

TEST(CliOptions, DoubleDashEndsTheOptions) {
    CliOptions options;
    std::string problem;
    ASSERT_TRUE(ParseCommandLine({"status", "--json", "--", "-night.zarn"}, options, problem)) << problem;
    EXPECT_EQ(options.operand, "-night.zarn");
    EXPECT_TRUE(options.json);
    // Cleared so that the json flag set by the first parse cannot reach the check below.
    options = {};
    ASSERT_TRUE(ParseCommandLine({"lint", "--", "--json"}, options, problem)) << problem;
    EXPECT_EQ(options.operand, "--json");
    EXPECT_FALSE(options.json);
    EXPECT_FALSE(ParseCommandLine({"status", "-night.zarn"}, options, problem));
    EXPECT_EQ(problem, "unknown option -night.zarn");
}

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    std::string problem;
};

std::ostream& operator<<(std::ostream& os, const UsageCase& c) {
    return os << c.name;
}

class CliRefusedLine : public ::testing::TestWithParam<UsageCase> {};

TEST_P(CliRefusedLine, NamesTheProblemAndExitsTwo) {
    TempDir dir;
    MemorySettingsStore settings;
    CliRun run = RunCli(GetParam().args, settings);
    EXPECT_EQ(run.status, 2);
    // The table holds the bare problem; the program's name before it and the usage lines after it
    // are the same for every refusal.
    EXPECT_EQ(run.err, "zarnmod: " + GetParam().problem + "\n" + UsageText());
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(settings.values.empty());
}

// Some rows fix how a problem is worded or which one is told. An option is named in its long form
// when it belongs to another command, so -o after status is reported as --output. A second command
// word is a surplus argument, as in "status PATCH install". An empty value counts as none, so
// "--output=" gets the same answer as a bare -o.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliRefusedLine,
    ::testing::Values(
        UsageCase{"NoArguments", {}, "no command given"},
        UsageCase{"OptionsOnly", {"--json"}, "no command given"},
        UsageCase{"UnknownCommand", {"frobnicate"}, "unknown command frobnicate"},
        UsageCase{"UnknownCommandWithPatch", {"frobnicate", kPatch}, "unknown command frobnicate"},
        UsageCase{"HelpOfUnknownCommand", {"help", "frobnicate"}, "unknown command frobnicate"},
        UsageCase{"UnknownOption", {"status", kPatch, "--verbose"}, "unknown option --verbose"},
        UsageCase{"UnknownShortOption", {"status", "-x", kPatch}, "unknown option -x"},
        UsageCase{"OptionOfMake", {"status", "--force", kPatch}, "--force does not belong to status"},
        UsageCase{"OptionOfDiff", {"status", kPatch, "--uninstall"}, "--uninstall does not belong to status"},
        UsageCase{"OptionOfInstall", {"lint", kPatch, "--no-backup"}, "--no-backup does not belong to lint"},
        UsageCase{"GameForMake",
                  {"make", "m.json", "-o", "x.zarn", "--game", kGame},
                  "--game does not belong to make"},
        UsageCase{
            "OutputForStatus", {"status", kPatch, "-o", "x.zarn"}, "--output does not belong to status"},
        UsageCase{"JsonForHelp", {"help", "--json"}, "--json does not belong to help"},
        UsageCase{"FlagWithValue", {"status", kPatch, "--json=yes"}, "--json takes no value"},
        UsageCase{"GameWithoutDirectory", {"status", kPatch, "--game"}, "--game needs a directory"},
        UsageCase{"OutputWithoutFile", {"make", "m.json", "-o"}, "-o (--output) needs a file"},
        UsageCase{"MakeWithoutOutput", {"make", "m.json"}, "make needs -o OUT.zarn"},
        UsageCase{"MakeWithEmptyOutput", {"make", "m.json", "--output="}, "-o (--output) needs a file"},
        UsageCase{"NoPatch", {"install", "--game", kGame}, "no mod-patch given"},
        UsageCase{"NoManifest", {"make", "-o", "x.zarn"}, "no manifest given"},
        UsageCase{"TwoPatches", {"status", kPatch, kPatch}, "unexpected argument " + kPatch},
        UsageCase{"TwoCommands", {"status", kPatch, "install"}, "unexpected argument install"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
