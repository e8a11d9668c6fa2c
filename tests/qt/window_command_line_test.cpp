/*
 * Runs a table of command lines for the two window programs through ReadWindowCommandLine and
 * compares the exit status, both output streams and the operand with its index. When ZARN_PATCHER
 * is defined outside Windows, a further test starts the programs themselves in an empty home
 * folder.
 */
#include "qt/window_command_line.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <sstream>

#if defined(ZARN_PATCHER) && !defined(_WIN32)
#define ZARN_RUN_PROGRAMS
#include <cstdio>
#include <filesystem>
#include <sys/wait.h>
#endif

using namespace zarn;
using namespace zarn::test;

namespace {

// One row of the table. An empty `out` or `err` means that the stream stays empty, and an empty
// `operand` that none is returned.
struct Case {
    const char* name;
    const WindowProgram* program;
    QStringList args; // after the program's name
    int status;       // -1: the window is to open
    const char* out;  // the start of what goes to stdout
    const char* err;  // the start of what goes to stderr
    const char* operand;
    int index = 0; // of the operand among the arguments, the program's name at 0
};

// GoogleTest prints a parameter with this operator, so a failure shows the name of the case.
std::ostream& operator<<(std::ostream& os, const Case& c) {
    return os << c.name;
}

class WindowCommandLineCases : public ::testing::TestWithParam<Case> {};

TEST_P(WindowCommandLineCases, EndEarlyOrOpenTheWindow) {
    const Case& c = GetParam();
    std::ostringstream out, err;
    // The program's name goes in front, as in argv, so the first real argument has index 1.
    const WindowCommandLine line =
        ReadWindowCommandLine(QStringList{c.program->name} + c.args, *c.program, out, err);
    EXPECT_EQ(line.exitStatus.value_or(-1), c.status);
    // A search back from position 0 can match only at the start, which makes this a test for a
    // prefix.
    EXPECT_EQ(out.str().rfind(c.out, 0), 0u) << out.str();
    // The empty prefix matches any output, so this line adds that the stream is empty exactly when
    // nothing is expected.
    EXPECT_EQ(*c.out == '\0', out.str().empty());
    EXPECT_EQ(err.str().rfind(c.err, 0), 0u) << err.str();
    EXPECT_EQ(*c.err == '\0', err.str().empty());
    EXPECT_EQ(line.operand.toStdString(), c.operand);
    EXPECT_EQ(line.operandIndex, c.index);
}

// The index counts the arguments passed over as well. In QtOptionsPassOver "-platform" and its
// value are 1 and 2, "-reverse" is 3 and "--style=fusion" is 4, so the mod-patch is 5. A "--"
// counts too, which puts "-odd.zarn" at 2.
const Case kCases[] = {
    {"NoArguments", &kPatcherProgram, {}, -1, "", "", ""},
    {"AModPatch", &kPatcherProgram, {"mods/Longer Nights.zarn"}, -1, "", "", "mods/Longer Nights.zarn", 1},
    {"AModPatchAfterDoubleDash", &kPatcherProgram, {"--", "-odd.zarn"}, -1, "", "", "-odd.zarn", 2},
    {"QtOptionsPassOver",
     &kPatcherProgram,
     {"-platform", "offscreen", "-reverse", "--style=fusion", "a.zarn"},
     -1,
     "",
     "",
     "a.zarn",
     5},
    {"LongHelp", &kPatcherProgram, {"--help"}, 0, "Usage: ZarnModPatcher [MOD-PATCH]\n", "", ""},
    {"ShortHelpWithAModPatch",
     &kPatcherProgram,
     {"a.zarn", "-h"},
     0,
     "Usage: ZarnModPatcher [MOD-PATCH]\n",
     "",
     ""},
    {"Version", &kPatcherProgram, {"--version"}, 0, "ZarnModPatcher 1.", "", ""},
    {"UnknownOption",
     &kPatcherProgram,
     {"--bogus"},
     2,
     "",
     "ZarnModPatcher: Unknown option 'bogus'.\nUsage: ZarnModPatcher [MOD-PATCH]\n",
     ""},
    {"TwoModPatches",
     &kPatcherProgram,
     {"a.zarn", "b.zarn"},
     2,
     "",
     "ZarnModPatcher: unexpected argument b.zarn\nUsage: ",
     ""},
    {"QtOptionWithoutValue", &kPatcherProgram, {"-platform"}, 2, "", "ZarnModPatcher: Missing value", ""},
    {"MakerHelp",
     &kMakerProgram,
     {"-h"},
     0,
     "Usage: ZarnModMaker\n  or:  ZarnModMaker --help | --version\n",
     "",
     ""},
    {"MakerVersion", &kMakerProgram, {"--version"}, 0, "ZarnModMaker 1.", "", ""},
    {"MakerTakesNoFile", &kMakerProgram, {"a.zarn"}, 2, "", "ZarnModMaker: unexpected argument a.zarn\n", ""},
};

// The case's name becomes part of the test's name, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, WindowCommandLineCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

#ifdef ZARN_RUN_PROGRAMS
// The programs themselves, without a display: help and version come out, and no setting is written.
TEST(WindowCommandLine, ProgramsAnswerWithoutDisplayOrSettings) {
    for (const auto& [path, program] :
         {std::pair{ZARN_PATCHER, &kPatcherProgram}, std::pair{ZARN_MAKER, &kMakerProgram}}) {
        for (const char* option : {"--help", "--version"}) {
            SCOPED_TRACE(std::string(program->name) + " " + option);
            // A new folder for each run, so that what is found in it comes from that run alone.
            TempDir home;
            // Both HOME and XDG_CONFIG_HOME point into the empty folder, so that settings, if
            // written, would turn up there. The quotes keep paths with spaces in one piece.
            const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME='" +
                                        home.str() + "' XDG_CONFIG_HOME='" + home.str() + "/config' '" +
                                        path + "' " + option;
            FILE* pipe = popen(command.c_str(), "r");
            ASSERT_NE(pipe, nullptr);
            std::string out;
            char buffer[4096];
            for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
                out.append(buffer, n);
            // The output has been read to its end by now, so the program cannot be stuck on a full
            // pipe while pclose waits for it.
            const int status = pclose(pipe);
            // The exit code below has a meaning only if the program ended by itself and not by a
            // signal.
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0);
            EXPECT_EQ(out.rfind(std::string(option) == "--help" ? "Usage: " : WindowVersionText(*program), 0),
                      0u)
                << out;
            // Even an empty config folder would fail this check.
            EXPECT_TRUE(std::filesystem::is_empty(home.path()));
        }
    }
}
#endif

} // namespace
