/*
 * Installs and un-installs a mod-patch through runCli in a temporary copy of the example game,
 * then checks the exit status, both output streams and the files left behind. Run empties the
 * streams before each command, but the game copy and the settings store last for the whole test,
 * so each command starts from the state the one before it left. Some tests first damage the copy,
 * by removing or write-protecting a file, to see what is refused and what stays as it was.
 */
#include "cli/cli.h"
#include "test_support.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

using namespace zarn;
using namespace zarn::test;
namespace fs = std::filesystem;

namespace {

// A copy of the bundled example: the game directory and the "Longer Nights" mod-patch.
class CliInstall : public ::testing::Test {
protected:
    // googletest builds a new fixture for each test, so each one starts from a game that is not
    // installed and the bundled example itself is not written to.
    void SetUp() override {
        fs::copy(fs::path(ZARN_EXAMPLES_DIR) / "game", dir.path() / "game", fs::copy_options::recursive);
        fs::copy(fs::path(ZARN_EXAMPLES_DIR) / "LongerNights", dir.path() / "LongerNights",
                 fs::copy_options::recursive);
        // Read before any command runs; the later checks of un-install, of the backup and of a
        // failed edit compare with these bytes.
        original = Game("PROGRAM/weather.txt");
    }

    int Run(const std::string& command, std::vector<std::string> extra = {}) {
        std::vector<std::string> args{command, patch, "--game", game};
        args.insert(args.end(), extra.begin(), extra.end());
        // Replaces the text of the last command, so that exact comparisons see this command's
        // output alone.
        out.str("");
        err.str("");
        return runCli(args, out, err, settings);
    }
    std::string Game(const std::string& relative) const { return dir.Read("game/" + relative); }
    bool InGame(const std::string& relative) const { return fs::exists(dir.path() / "game" / relative); }

    // Must stay above game and patch: members are initialised in the order of declaration, and
    // both take their path from dir.
    TempDir dir;
    const std::string game = (dir.path() / "game").string();
    const std::string patch = (dir.path() / "LongerNights" / "LongerNights.zarn").string();
    std::string original;
    MemorySettingsStore settings;
    std::ostringstream out, err;
};

// The closing lines of stdout give the status after the command has run, so a finished install
// already offers Un-Install.
const char* kAlreadyInstalled = "Mod Status:   Already installed. Press 'Un-Install' to remove.\n"
                                "Action: Un-Install (enabled)\n";
const char* kPartial =
    "Mod Status:   Partially installed. Press 'Install' to complete.\nAction: Install (enabled)\n";

} // namespace

TEST_F(CliInstall, InstallThenUninstallTheBundledExample) {
    ASSERT_EQ(Run("install"), 0) << err.str();
    EXPECT_EQ(out.str(), "Title: Longer Nights\nDescription: Nights last half as long again.\nFiles:\n"
                         "  PROGRAM\\weather.txt\n  create: PROGRAM\\nightsky.txt\n" +
                             std::string(kAlreadyInstalled));
    EXPECT_EQ(err.str(), "Zarn Mod Install: Install Completed\n");
    EXPECT_NE(Game("PROGRAM/weather.txt").find("float nightLength = 12.0;\r\n"), std::string::npos);
    // The created file ends without a line break: the one before **End** in the patch is not part
    // of its text.
    EXPECT_EQ(Game("PROGRAM/nightsky.txt"), "starCount = 400\r\nmoonPhase = 1");
    EXPECT_TRUE(InGame("RESOURCE/Sky/stars.txt"));
    EXPECT_EQ(Game("PROGRAM/weather.txt.bak"), original);

    ASSERT_EQ(Run("uninstall"), 0) << err.str();
    // Un-install takes back the edit but leaves the created file, so the mod now counts as
    // partially installed, not as absent.
    EXPECT_NE(out.str().find(kPartial), std::string::npos) << out.str();
    EXPECT_EQ(err.str(), "Zarn Mod Install: Un-Install Completed\n");
    EXPECT_EQ(Game("PROGRAM/weather.txt"), original);
    EXPECT_TRUE(InGame("PROGRAM/nightsky.txt"));
    // Un-install makes a backup of its own. The install already took .bak, so this one gets the
    // next name, .ba1.
    EXPECT_TRUE(InGame("PROGRAM/weather.txt.ba1"));
}

TEST_F(CliInstall, NoBackupOptionMakesNoBackup) {
    ASSERT_EQ(Run("install", {"--no-backup"}), 0);
    // Un-install needs the option too, since it would otherwise write a backup itself.
    ASSERT_EQ(Run("uninstall", {"--no-backup"}), 0);
    EXPECT_FALSE(InGame("PROGRAM/weather.txt.bak"));
}

TEST_F(CliInstall, CommandThatDoesNotMatchTheStatusChangesNothing) {
    // Not installed yet: nothing to un-install.
    EXPECT_EQ(Run("uninstall"), 1);
    EXPECT_EQ(err.str(), "zarnmod: the mod is not installed; nothing was changed\n");
    // An install would have made this backup and the RESOURCE folder; that both are missing shows
    // the refusal came before any step.
    EXPECT_FALSE(InGame("PROGRAM/weather.txt.bak"));
    EXPECT_FALSE(InGame("RESOURCE"));

    ASSERT_EQ(Run("install"), 0);
    const std::string installed = Game("PROGRAM/weather.txt");
    EXPECT_EQ(Run("install"), 1);
    EXPECT_EQ(err.str(), "zarnmod: the mod is already installed; nothing was changed\n");
    EXPECT_NE(out.str().find(kAlreadyInstalled), std::string::npos);
    EXPECT_EQ(Game("PROGRAM/weather.txt"), installed);
    // A second install that got as far as its backup would have found .bak taken and written .ba1.
    EXPECT_FALSE(InGame("PROGRAM/weather.txt.ba1"));
}

TEST_F(CliInstall, DisabledActionChangesNothing) {
    // Without the file it has to search, the mod's action is disabled, and the steps that could
    // still work, the created file and the support copy, are not begun either.
    fs::remove(dir.path() / "game/PROGRAM/weather.txt");
    EXPECT_EQ(Run("install"), 1);
    EXPECT_NE(err.str().find("File Not Found.: The file \""), std::string::npos) << err.str();
    EXPECT_FALSE(InGame("PROGRAM/nightsky.txt"));
    EXPECT_FALSE(InGame("RESOURCE"));
}

TEST_F(CliInstall, FailedStepExitsOneAndJsonHoldsEveryMessageInOrder) {
    // Leaves the file readable but not writable: the status can still be worked out and the action
    // is enabled, and the failure comes at the write.
    fs::permissions(dir.path() / "game/PROGRAM/weather.txt", fs::perms::owner_read);
#ifdef _WIN32
    // The system's own reason, and the path in its own spelling.
    const std::string denied = "Access denied: ";
    // A Windows path holds backslashes, which appear escaped in the JSON.
    const std::string weather = JsonEscaped(game + "\\PROGRAM\\weather.txt");
#else
    const std::string denied = "Permission denied: ";
    const std::string weather = game + "/PROGRAM/weather.txt";
#endif
    EXPECT_EQ(Run("install", {"--json"}), 1);
    EXPECT_EQ(err.str(), "");
    // The failed step reports first and the summary naming operation #1 follows. The state is
    // partially-installed because the edit failed while the created file was still written.
    EXPECT_EQ(
        out.str(),
        "{\"schema\":1,\"messages\":[{\"title\":\"Error!\",\"text\":\"" + denied + weather +
            "\",\"icon\":\"critical\"},{\"title\":\"Zarn Mod Install\",\"text\":\"Install finished with "
            "errors. These operations or files failed:\\nSearch & Replace operation #1: " +
            denied + weather +
            "\",\"icon\":\"critical\"}],\"state\":\"partially-installed\",\"title\":\"Longer Nights\","
            "\"description\":\"Nights last half as "
            "long again.\",\"files\":[\"PROGRAM\\\\weather.txt\",\"create: PROGRAM\\\\nightsky.txt\"],"
            "\"status\":\"Mod Status:   Partially installed. Press 'Install' to complete.\",\"action\":"
            "\"Install\",\"enabled\":true}\n");
    EXPECT_EQ(Game("PROGRAM/weather.txt"), original);
    EXPECT_TRUE(InGame("PROGRAM/nightsky.txt"));
}

// The state word follows the status line through install and un-install; a refusal is one of the
// JSON's messages, and nothing goes to stderr.
TEST_F(CliInstall, JsonStateAndRefusalsFollowTheStatus) {
    // Cuts from the quoted name to the next comma or closing brace, giving for example
    // "state":"installed" with its quotes. This suits short values; one with a comma inside would
    // be cut short.
    const auto member = [&](const std::string& name) {
        const std::string json = out.str();
        const std::size_t at = json.find("\"" + name + "\":");
        return at == std::string::npos ? "" : json.substr(at, json.find_first_of(",}", at) - at);
    };
    const std::string refusal = "{\"title\":\"zarnmod\",\"text\":\"the mod is not installed; nothing was "
                                "changed\",\"icon\":\"critical\"}";
    EXPECT_EQ(Run("uninstall", {"--json"}), 1);
    EXPECT_EQ(member("state"), "\"state\":\"not-installed\"");
    // The closing bracket right after the refusal shows that it is the sole message.
    EXPECT_NE(out.str().find("\"messages\":[" + refusal + "]"), std::string::npos) << out.str();
    EXPECT_EQ(err.str(), "");

    EXPECT_EQ(Run("install", {"--json"}), 0);
    EXPECT_EQ(member("state"), "\"state\":\"installed\"");
    EXPECT_EQ(Run("install", {"--json"}), 1);
    EXPECT_NE(out.str().find("the mod is already installed; nothing was changed"), std::string::npos);

    // Un-installing leaves the created file: partially installed, and said so when asked again.
    EXPECT_EQ(Run("uninstall", {"--json"}), 0);
    EXPECT_EQ(member("state"), "\"state\":\"partially-installed\"");
    const std::string weather = Game("PROGRAM/weather.txt");
    // Run without --json this time, so the reason is expected on stderr.
    EXPECT_EQ(Run("uninstall"), 1);
    EXPECT_EQ(err.str(),
              "zarnmod: the mod is partially installed, and only a mod installed completely can be "
              "un-installed (install completes it); nothing was changed\n");
    EXPECT_NE(out.str().find(kPartial), std::string::npos);
    EXPECT_EQ(Game("PROGRAM/weather.txt"), weather);

    // With the searched file gone the status cannot be told, and even a command that just reads
    // exits with 1.
    fs::remove(dir.path() / "game/PROGRAM/weather.txt");
    EXPECT_EQ(Run("status", {"--json"}), 1);
    EXPECT_EQ(member("state"), "\"state\":\"error\"");
}

// install and uninstall write only into a game directory; status and diff warn and go on.
TEST_F(CliInstall, AFolderWithoutTheGameIsRefusedForWritingAndWarnedOfForReading) {
    fs::copy(dir.path() / "game", dir.path() / "copy", fs::copy_options::recursive);
    // This one file decides whether a folder passes as the game directory; everything else in the
    // copy is intact.
    fs::remove(dir.path() / "copy/ENGINE.exe");
    dir.Write("file", "not a folder");
    const std::string copy = (dir.path() / "copy").string(), file = (dir.path() / "file").string(),
                      missing = (dir.path() / "missing").string();
    const struct {
        std::string game, why;
    } cases[] = {
        {copy, "\"" + copy + "\" holds no ENGINE.exe, so it is not the game directory"},
        {missing, "the game directory \"" + missing + "\" does not exist"},
        {file, "the game directory \"" + file + "\" is a file, not a folder"},
    };
    const std::string before = dir.Read("copy/PROGRAM/weather.txt");
    for (const auto& c : cases) {
        for (const char* command : {"install", "uninstall"}) {
            SCOPED_TRACE(c.game + " " + command);
            out.str("");
            err.str("");
            // Calls runCli directly because Run always passes the fixture's own game directory.
            EXPECT_EQ(runCli({command, patch, "--game", c.game}, out, err, settings), 1);
            EXPECT_EQ(err.str(),
                      "zarnmod: " + c.why + "; nothing was changed (name the game directory with --game)\n");
            EXPECT_EQ(out.str(), "");
            // The JSON run reports on stdout, so that is the stream to empty here.
            out.str("");
            EXPECT_EQ(runCli({command, patch, "--game", c.game, "--json"}, out, err, settings), 1);
            EXPECT_NE(out.str().find("\"state\":\"error\""), std::string::npos) << out.str();
        }
    }
    EXPECT_EQ(dir.Read("copy/PROGRAM/weather.txt"), before);
    EXPECT_FALSE(fs::exists(dir.path() / "copy/PROGRAM/nightsky.txt"));
    EXPECT_FALSE(fs::exists(dir.path() / "copy/RESOURCE"));
    EXPECT_FALSE(fs::exists(dir.path() / "copy/PROGRAM/weather.txt.bak"));
    // A mistyped directory must not be created by the attempt to install into it.
    EXPECT_FALSE(fs::exists(missing));
    // The stored game directory is held to the same.
    settings.SaveSetting("ZarnModInst", "Settings", "GamePath", copy);
    err.str("");
    // No --game here, so the directory comes from the setting saved above.
    EXPECT_EQ(runCli({"install", patch}, out, err, settings), 1);
    EXPECT_NE(err.str().find("holds no ENGINE.exe, so it is not the game directory"), std::string::npos);

    for (const char* command : {"status", "diff"}) {
        SCOPED_TRACE(command);
        out.str("");
        err.str("");
        EXPECT_EQ(runCli({command, patch, "--game", copy}, out, err, settings), 0);
        // The wording is softer than for install, "may not be" in place of "is not", and the
        // status stays 0 because neither command writes to the folder.
        EXPECT_EQ(err.str(),
                  "zarnmod: \"" + copy + "\" holds no ENGINE.exe, so it may not be the game directory\n");
    }
}
