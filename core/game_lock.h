#pragma once

#include "common/platform_file.h"
#include "common/temp_journal.h"
#include "core/mod_plan.h"

#include <cstddef>
#include <optional>
#include <string>

namespace zarn {

// The exclusive lock of a game directory, held by a run that changes it (install, un-install,
// restore) from the loading that plans it to its last rename, so that two runs never edit the same
// files at once. It is a lock on the file "lock" in the programs' own folder (.zarnmod), and the
// system releases it when the process ends, however it ends.
class GameLock {
public:
    // How long a run waits for another to finish before it gives up.
    static constexpr double kWaitSeconds = 3;

    // Takes the lock, trying again for up to `waitSeconds` while another run holds it; then removes
    // the temporaries that an interrupted run left (RemovedTemporaries tells how many). Empty, with
    // a sentence for the user in `error`, when the lock cannot be had; nothing is changed then but
    // the programs' own folder, which is made when missing.
    static std::optional<GameLock> Acquire(const std::string& gamePath, double waitSeconds,
                                           std::string& error);

    std::size_t RemovedTemporaries() const { return removed_; }

    GameLock() = default;
    GameLock(GameLock&&) noexcept = default;
    GameLock& operator=(GameLock&&) noexcept = default;
    // Where the system lets a held lock's file be removed (POSIX), the file goes, and the programs'
    // folder with it when nothing else is left there, so that a game directory taken back to how it
    // was holds nothing of the programs.
    ~GameLock();

private:
    platform::FileLock lock_;
    std::string path_;
    std::size_t removed_ = 0;
};

// The list of the temporaries that the run under way is about to make (TempJournal), in the
// programs' own folder.
std::string PendingListPath(const std::string& gamePath);

// Starts the list of the temporaries of the run that is about to write (in the programs' own folder,
// made when missing), after removing those that an interrupted run's list still names. Empty, or why
// the list cannot be written, as a sentence for the user.
std::string StartRunJournal(const std::string& gamePath, TempJournal& journal);

// Empty while every game file of the plan is the one it was made from (FirstChangedSincePlan);
// otherwise a sentence naming the first that is not.
std::string ChangedSincePlanProblem(const ModPlan& plan);

// What the user is told while an interrupted run's temporaries are still there: a sentence naming
// how many and the first; empty when there are none.
std::string LeftoverTemporariesNotice(const std::string& gamePath);

// What the user is told after the lock removed `count` such temporaries; empty for none.
std::string RemovedTemporariesNotice(std::size_t count);

} // namespace zarn
