#pragma once

#include "common/platform_file.h"
#include "common/temp_journal.h"
#include "core/mod_plan.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zarn {

// The backups of one click of the action button: at most one of each file, known by its identity
// whatever spelling names it, each under the first free one of the file's names ".bak", ".ba1", ...
// that no backup of this click has taken yet.
class BackupLedger {
public:
    bool Has(const std::optional<platform::FileIdentity>& id) const { return id && done_.count(*id) > 0; }
    void Mark(const std::optional<platform::FileIdentity>& id) {
        if (id)
            done_.insert(*id);
    }
    std::string TakeName(const std::string& path);

private:
    std::set<platform::FileIdentity> done_;
    std::set<std::string> names_;
};

// The name for the next backup of the file at `path`, avoiding `taken` too: the first of path.bak,
// path.ba1, path.ba2, ... path.ba9, path.ba10, ... under which nothing exists.
std::string BackupNameAvoiding(const std::string& path, const std::set<std::string>& taken);

// Why the support copy stopped: the file it stopped at and the system's reason; `forBackup` when a
// backup of a game file it would replace could not be made.
struct SupportCopyFailure {
    bool forBackup = false;
    std::string file, error;
};

// Copies the plan's support directory (listed as ListSupportTree lists it) into its game directory,
// existing files replaced; with `backup`, the game files it replaces are backed up first, unless
// they hold the same bytes already. Every file is staged and flushed before the first one is renamed,
// so a failure anywhere before that changes nothing (folders made are removed again); the backups
// are on disk before any original is replaced. False with the failure otherwise; only a rename that
// fails after others were made leaves those in place.
// With `log`, a copy that went through tells what it wrote there. The temporaries' names go into
// `journal` first when one is given.
struct SupportCopyLog {
    struct File {
        std::string to;
        bool existed = false;
        std::uint64_t hash = 0; // of the bytes copied
    };
    std::vector<File> files;
    std::vector<std::string> folders;                         // made, outermost first
    std::vector<std::pair<std::string, std::string>> backups; // of, backup
};
bool CopySupportDir(const ModPlan& plan, bool backup, BackupLedger& ledger, SupportCopyFailure& failure,
                    SupportCopyLog* log = nullptr, TempJournal* journal = nullptr);

} // namespace zarn
