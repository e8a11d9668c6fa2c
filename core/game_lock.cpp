/*
 * Lets one run at a time change a game directory, by a lock file in the record folder, and clears
 * up the temporaries that an interrupted run listed there. Acquire takes the lock and then removes
 * what the pending list names. StartRunJournal later opens that same list for the new run, so it
 * belongs after Acquire, while the lock is still held. The remaining functions turn a state into a
 * sentence for the user, and an empty string means there is nothing to tell.
 */
#include "core/game_lock.h"

#include "common/temp_journal.h"
#include "core/record_dir.h"

#include <chrono>
#include <thread>

namespace zarn {
namespace {

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

std::string InRecordDir(const std::string& gamePath, const char* name) {
    return RecordDirPath(gamePath) + platform::kSeparator + name;
}

// Both callers return early on zero, so the count here is at least 1: 1 gives "1 temporary file",
// 3 gives "3 temporary files".
std::string Files(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " temporary file" : " temporary files");
}

} // namespace

std::optional<GameLock> GameLock::Acquire(const std::string& gamePath, double waitSeconds,
                                          std::string& error) {
    const std::string path = InRecordDir(gamePath, "lock");
    // A steady clock keeps the wait the same length when the system time is changed meanwhile.
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds);
    GameLock held;
    for (;;) {
        std::string dir;
        platform::ErrorCode err = 0;
        // Done again on each pass, because a holder that lets go may remove the whole folder
        // between two tries.
        if (!EnsureRecordDir(gamePath, dir, err)) {
            error = "The game directory " + Quoted(gamePath) +
                    " cannot be locked for this run: " + platform::DescribeError(err) + ": " + dir +
                    ". Nothing was changed.";
            return std::nullopt;
        }
        switch (held.lock_.TryTake(path, err)) {
        case platform::FileLock::Outcome::Taken:
            held.path_ = path;
            // Only the holder of the lock may do this: without it, the listed files could be the
            // temporaries of a run still at work.
            held.removed_ = RemoveListedTemporaries(PendingListPath(gamePath));
            return held;
        case platform::FileLock::Outcome::Failed:
            // The folder, removed by the holder before as it let go: made again.
            if (platform::IsMissing(err) && platform::KindOf(gamePath) == platform::PathKind::Directory)
                break;
            error = "The game directory " + Quoted(gamePath) +
                    " cannot be locked for this run: " + platform::DescribeError(err) + ": " + path +
                    ". Nothing was changed.";
            return std::nullopt;
        case platform::FileLock::Outcome::Busy:
            break;
        }
        // Tested after the try, so a wait of 0 still makes one attempt; with 3 seconds and pauses
        // of 50 ms there are at most about 60.
        if (std::chrono::steady_clock::now() >= until) {
            error = "Another install, un-install or restore is running in the game directory " +
                    Quoted(gamePath) + ". Try again when it has finished; nothing was changed.";
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

GameLock::~GameLock() {
    // A default-made object has no path and owns nothing on disk, so it must not reach the
    // removals below.
    if (!lock_.Held())
        return;
    const std::string folder = path_.substr(0, path_.find_last_of(platform::kSeparators));
#ifdef _WIN32
    // The file goes with the last handle (it was opened to be deleted on close); then the folder, when
    // nothing else is in it.
    lock_.Release();
#else
    // Removed while still held: a run that waits for it finds the name gone and takes a new file.
    platform::Remove(path_);
#endif
    platform::RemoveFolder(folder);
}

std::string PendingListPath(const std::string& gamePath) {
    return InRecordDir(gamePath, "pending");
}

std::string StartRunJournal(const std::string& gamePath, TempJournal& journal) {
    std::string dir;
    platform::ErrorCode err = 0;
    const std::string path = PendingListPath(gamePath);
    if (EnsureRecordDir(gamePath, dir, err)) {
        // The old list is worked off before Open starts a new one at the same path.
        RemoveListedTemporaries(path);
        if (journal.Open(path, err))
            return {};
    }
    // Reached when either the folder or the list fails; `err` then holds the error of the step
    // that failed.
    return "The list of this run's temporary files could not be written: " + platform::DescribeError(err) +
           ": " + path;
}

std::string ChangedSincePlanProblem(const ModPlan& plan) {
    const std::string changed = FirstChangedSincePlan(plan);
    if (changed.empty())
        return {};
    return "The file " + Quoted(changed) +
           " changed after the mod-patch was loaded; the status is worked out anew from the files as they "
           "are now.";
}

// Only reads the list and takes no lock, so it can be asked without starting a run.
std::string LeftoverTemporariesNotice(const std::string& gamePath) {
    const std::vector<std::string> left = ListedTemporaries(PendingListPath(gamePath));
    if (left.empty())
        return {};
    return "An earlier install, un-install or restore in this game directory was interrupted and left " +
           Files(left.size()) + " behind (" + Quoted(left.front()) + (left.size() == 1 ? "" : " and others") +
           "). The next install, un-install or restore removes " + (left.size() == 1 ? "it." : "them.");
}

std::string RemovedTemporariesNotice(std::size_t count) {
    if (count == 0)
        return {};
    return "Removed " + Files(count) +
           " that an interrupted install, un-install or restore had left in the game "
           "directory.";
}

} // namespace zarn
