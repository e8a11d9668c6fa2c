/*
 * Checks two things: the lock that keeps a second run out of a game directory, and the bookkeeping
 * by which the next run removes the temporaries of an interrupted one. GameLock::Acquire gives
 * back a holder, or something false with the reason put in its error argument; destroying the
 * holder lets go. The later tests go from the form of a temporary's name, through the list of
 * pending names, to the clean-up that Acquire does as it takes the lock. Tests that touch the disk
 * work in a TempDir of their own, so they share no state.
 */
#include "common/temp_journal.h"
#include "core/game_lock.h"
#include "core/record_dir.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#ifndef _WIN32
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace zarn;
using namespace zarn::test;
namespace fs = std::filesystem;

namespace {

const std::string kBusyEnd = ". Try again when it has finished; nothing was changed.";

} // namespace

TEST(GameLock, SecondHolderIsRefusedUntilTheFirstLetsGo) {
    TempDir game;
    std::string error;
    auto first = GameLock::Acquire(game.str(), 0, error);
    ASSERT_TRUE(first) << error;
    EXPECT_TRUE(fs::is_regular_file(fs::path(RecordDirPath(game.str())) / "lock"));

    // The first holder stays alive through the whole wait, so the call has to give up, although it
    // comes from the same process.
    EXPECT_FALSE(GameLock::Acquire(game.str(), 0.2, error));
    EXPECT_EQ(error, "Another install, un-install or restore is running in the game directory \"" +
                         game.str() + "\"" + kBusyEnd);

    // Destroying the holder is what releases the lock. The refusal's text is cleared so that it
    // cannot show up as the reason of the next attempt.
    first.reset();
    error.clear();
    // The holder is a temporary of this statement and is gone at its end, so the next check
    // already sees the directory after the release.
    EXPECT_TRUE(GameLock::Acquire(game.str(), 0, error)) << error;
    EXPECT_FALSE(fs::exists(RecordDirPath(game.str()))) << "nothing of the programs is left behind";
}

// A run that waited on the file of a holder who removed it as it let go takes a file of its own.
TEST(GameLock, RunsOneAfterAnotherEachHoldTheLockAlone) {
    TempDir game;
    std::string error;
    for (int i = 0; i < 3; ++i) {
        auto lock = GameLock::Acquire(game.str(), 0, error);
        ASSERT_TRUE(lock) << error;
        EXPECT_FALSE(GameLock::Acquire(game.str(), 0, error));
        // From here on the record directory is not empty, so letting go has to leave it in place,
        // unlike in the test above.
        game.Write(std::string(kRecordDirName) + "/record.txt", "kept"); // another part's file there
    }
    EXPECT_TRUE(fs::exists(fs::path(RecordDirPath(game.str())) / "record.txt"));
}

TEST(GameLock, AGameDirectoryThatIsMissingCannotBeLocked) {
    TempDir dir;
    const std::string game = dir.str() + "/missing";
    std::string error;
    EXPECT_FALSE(GameLock::Acquire(game, 0, error));
    // rfind from position 0 matches at the very start or not at all; what follows the colon is the
    // reason and is left open.
    EXPECT_EQ(error.rfind("The game directory \"" + game + "\" cannot be locked for this run: ", 0), 0u)
        << error;
    // A failed attempt must not make the game directory on the way to its record directory.
    EXPECT_FALSE(fs::exists(game));
}

// The system releases the lock of a process that dies, however it dies.
TEST(GameLock, LockOfAKilledProcessIsReleasedAndAWaitingRunGetsIt) {
#ifdef _WIN32
    GTEST_SKIP() << "needs fork and SIGKILL";
#else
    TempDir game;
    // The child writes one byte here when its attempt is over. The parent blocks in read until
    // then, so it cannot try before the child holds the lock.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string error;
        auto lock = GameLock::Acquire(game.str(), 0, error);
        const char c = lock ? '1' : '0';
        (void)!::write(ready[1], &c, 1);
        ::pause();
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, '1');
    std::string error;
    EXPECT_FALSE(GameLock::Acquire(game.str(), 0.1, error));
    EXPECT_NE(error.find(kBusyEnd), std::string::npos) << error;

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // SIGKILL runs no destructor, so the child never let go by itself; waitpid has made sure that
    // it is gone before this attempt.
    EXPECT_TRUE(GameLock::Acquire(game.str(), 1, error)) << error;
    ::close(ready[0]);
    ::close(ready[1]);
#endif
}

// The mark ".zarntmp." must be followed by exactly six letters or digits that end the path:
// "a1-2c3" has the length, but its hyphen rules it out.
TEST(TemporaryName, OnlyTheTemporariesOwnFormCounts) {
    const struct {
        const char* path;
        bool temporary;
    } cases[] = {
        {"PROGRAM/weather.txt.zarntmp.a1B2c3", true},
        {".zarntmp.Zz09aa", true}, // a name too long to carry its file's
        {"PROGRAM/weather.txt", false},
        {"PROGRAM/weather.txt.zarntmp.a1B2c", false},   // five characters
        {"PROGRAM/weather.txt.zarntmp.a1B2c34", false}, // seven
        {"PROGRAM/weather.txt.zarntmp.a1-2c3", false},
        {"PROGRAM/weather.zarntmp.a1B2c3/file.txt", false}, // only the last part counts
        {"PROGRAM/weather.txt.zarntmp.", false},
        {"PROGRAM/weather.txt.bak", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsTemporaryName(c.path), c.temporary) << c.path;
}

// Of an interrupted run's list, only names that are listed, have a temporary's form and are files are
// removed; what else lies beside them stays.
TEST(TemporaryName, CleanUpRemovesOnlyListedTemporaries) {
    TempDir game;
    const std::string listed = game.Write("a.txt.zarntmp.abc123", "half");
    const std::string unlisted = game.Write("b.txt.zarntmp.abc123", "another program's");
    const std::string notTemporary = game.Write("a.txt", "game file");
    const std::string folder = game.str() + "/d.zarntmp.abc123";
    fs::create_directory(folder);
    fs::create_directories(RecordDirPath(game.str()));
    const std::string list = PendingListPath(game.str());
    // Of the five entries, the first alone passes: the others are a plain game file, a folder, a
    // file that is not there, and a last name with three characters after the mark and no line
    // end, as if cut off in writing.
    WriteBytes(list, listed + "\n" + notTemporary + "\n" + folder + "\n" + game.str() +
                         "/gone.zarntmp.abc123\n" + game.str() + "/cut.zarntmp.abc");
    EXPECT_EQ(ListedTemporaries(list), std::vector<std::string>{listed});
    EXPECT_NE(LeftoverTemporariesNotice(game.str()).find("left 1 temporary file behind (\"" + listed + "\")"),
              std::string::npos)
        << LeftoverTemporariesNotice(game.str());

    std::string error;
    const auto lock = GameLock::Acquire(game.str(), 0, error);
    ASSERT_TRUE(lock) << error;
    // The clean-up is part of taking the lock, so it is done by the time Acquire returns, and the
    // list goes with it.
    EXPECT_EQ(lock->RemovedTemporaries(), 1u);
    EXPECT_FALSE(fs::exists(listed));
    EXPECT_FALSE(fs::exists(list));
    EXPECT_TRUE(fs::exists(unlisted));
    EXPECT_TRUE(fs::exists(notTemporary));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(LeftoverTemporariesNotice(game.str()), "");
    EXPECT_EQ(RemovedTemporariesNotice(1),
              "Removed 1 temporary file that an interrupted install, un-install or "
              "restore had left in the game directory.");
}

TEST(TempJournal, NamesAreInTheListBeforeTheRunEndsAndTheListGoesAfterwards) {
    TempDir dir;
    const std::string list = dir.str() + "/pending";
    TempJournal journal;
    platform::ErrorCode err = 0;
    ASSERT_TRUE(journal.Open(list, err));
    // Notes add to the list in the order they come, one name to a line.
    ASSERT_TRUE(journal.Note({"x.zarntmp.aaaaaa", "y.zarntmp.bbbbbb"}, err));
    ASSERT_TRUE(journal.Note({"z.zarntmp.cccccc"}, err));
    EXPECT_TRUE(journal.Sync(err));
#ifndef _WIN32 // where the run's own handle lets nobody else read the list while it is open
    EXPECT_EQ(ReadBytes(list), "x.zarntmp.aaaaaa\ny.zarntmp.bbbbbb\nz.zarntmp.cccccc\n");
    EXPECT_EQ(ListedTemporaries(list), std::vector<std::string>{}) << "none of them is there";
#endif
    journal.Finish();
    EXPECT_FALSE(fs::exists(list));
}
