// Runs of zarnmod on one game directory at the same time: the lock lets one change it at a time.
#include "cli/cli.h"
#include "common/settings_store.h"
#include "core/game_lock.h"
#include "core/record_dir.h"
#include "patch_text.h"
#include "test_support.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace zarn;
using namespace zarn::test;
namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 300;

// A game of many files, each with a line for mod A and a line for mod B.
class CliLock : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Write("game/ENGINE.exe", "");
        std::vector<SearchReplace> a, b;
        for (int f = 0; f < kFiles; ++f) {
            const std::string name = "PROGRAM/f" + std::to_string(f) + ".txt";
            dir.Write("game/" + name, "// f" + std::to_string(f) + "\r\na = 1;\r\nb = 1;\r\n");
            const std::string entry = "PROGRAM\\f" + std::to_string(f) + ".txt";
            a.push_back({entry, "a = 1;", "a = 2;"});
            b.push_back({entry, "b = 1;", "b = 2;"});
        }
        patchA = dir.Write("a/a.zarn", MakePatch(a));
        patchB = dir.Write("b/b.zarn", MakePatch(b));
    }

    int Run(const std::vector<std::string>& args) {
        out.str("");
        err.str("");
        return runCli(args, out, err, settings);
    }

    TempDir dir;
    const std::string game = (dir.path() / "game").string();
    std::string patchA, patchB;
    MemorySettingsStore settings;
    std::ostringstream out, err;
};

} // namespace

// Two installs started at the same moment: the second waits for the first, and both mods' edits are in
// every file at the end.
TEST_F(CliLock, TwoInstallsAtOnceKeepEveryEditOfBoth) {
#ifdef _WIN32
    GTEST_SKIP() << "needs fork";
#else
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> children;
    for (const std::string& patch : {patchA, patchB}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            char c;
            if (::read(go[0], &c, 1) != 1)
                ::_exit(3);
            MemorySettingsStore own;
            std::ostringstream o, e;
            ::_exit(runCli({"install", patch, "--game", game, "--no-backup"}, o, e, own));
        }
        children.push_back(child);
    }
    ASSERT_EQ(::write(go[1], "gg", 2), 2);
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    ::close(go[0]);
    ::close(go[1]);
    for (int f = 0; f < kFiles; ++f)
        ASSERT_EQ(dir.Read("game/PROGRAM/f" + std::to_string(f) + ".txt"),
                  "// f" + std::to_string(f) + "\r\na = 2;\r\nb = 2;\r\n")
            << f;
#endif
}

// While another run holds the lock, install and restore give up after their wait and change nothing.
TEST_F(CliLock, InstallAndRestoreRefuseWhileTheGameDirectoryIsLocked) {
    ASSERT_EQ(Run({"install", patchB, "--game", game, "--no-backup"}), 0) << err.str();
    std::string error;
    const auto held = GameLock::Acquire(game, 0, error);
    ASSERT_TRUE(held) << error;
    const Tree before = ReadTree(dir.path() / "game", true, true);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"install", patchA, "--game", game},
          std::vector<std::string>{"restore", "--all", "--game", game}}) {
        SCOPED_TRACE(args[0]);
        EXPECT_EQ(Run(args), 1);
        EXPECT_EQ(err.str(),
                  "zarnmod: Another install, un-install or restore is running in the game directory \"" +
                      game + "\". Try again when it has finished; nothing was changed.\n");
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(ReadTree(dir.path() / "game", true, true), before);
    }
}

// Status tells of an interrupted run's temporaries until the next install removes them.
TEST_F(CliLock, StatusTellsOfLeftTemporariesUntilTheNextRunRemovesThem) {
    const std::string temp = dir.Write("game/PROGRAM/f0.txt.zarntmp.Ab12Cd", "half written");
    fs::create_directories(RecordDirPath(game));
    WriteBytes(PendingListPath(game), temp + "\n");
    EXPECT_EQ(Run({"status", patchA, "--game", game}), 0);
    EXPECT_EQ(err.str(),
              "zarnmod: An earlier install, un-install or restore in this game directory was interrupted and "
              "left 1 temporary file behind (\"" +
                  temp + "\"). The next install, un-install or restore removes it.\n");
    EXPECT_EQ(Run({"install", patchA, "--game", game, "--no-backup"}), 0);
    EXPECT_EQ(err.str().rfind(
                  "zarnmod: Removed 1 temporary file that an interrupted install, un-install or restore had "
                  "left in the game directory.\n",
                  0),
              0u)
        << err.str();
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_EQ(Run({"status", patchA, "--game", game}), 0);
    EXPECT_EQ(err.str(), "");
}
