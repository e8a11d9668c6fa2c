/*
 * Copies a mod-patch's support tree into the game directory in two phases, staging first and
 * renaming afterwards. Run walks the listed entries, makes folders at once and hands files to
 * Stage, which queues the new content in one batch and, where needed, the old content in another.
 * Publish then puts the backups on disk ahead of the copies. A failure before the copies are
 * published goes through Stop, which aborts both batches and removes the folders made. The
 * caller's ledger carries the files already backed up and the names taken from one copy to the
 * next.
 */
#include "core/support_copy.h"

#include "common/hash64.h"
#include "common/safe_write.h"
#include "common/text_file.h"
#include "core/containment.h"

#include <vector>

namespace zarn {
namespace {

// One copy of the support directory: the copies and backups staged, then put on disk together.
class SupportCopy {
public:
    SupportCopy(const ModPlan& plan, bool backup, BackupLedger& ledger, SupportCopyFailure& failure,
                SupportCopyLog* log, TempJournal* journal)
        : plan_(plan), backup_(backup), ledger_(ledger), failure_(failure), log_(log) {
        backups_.KeepJournal(journal);
        copies_.KeepJournal(journal);
    }
    bool Run();

private:
    bool Stage(const SupportEntry& entry);
    bool Publish();
    // Gives up every staged write and every folder made, and tells why.
    bool Stop(bool forBackup, const std::string& file, const std::string& error) {
        copies_.Abort();
        backups_.Abort();
        RemoveFolders(made_);
        failure_ = {forBackup, file, error};
        return false;
    }

    const ModPlan& plan_;
    const bool backup_;
    BackupLedger& ledger_;
    SupportCopyFailure& failure_;
    SupportCopyLog* log_;
    // Filled while staging and moved to log_ only after the last rename, so a failed run leaves
    // the caller's log as it was.
    SupportCopyLog staged_;
    SafeWriteBatch backups_, copies_;
    std::vector<std::string> backupOf_; // the original of every backup item
    std::vector<std::string> made_;     // folders
};

bool SupportCopy::Run() {
    std::vector<SupportEntry> entries;
    std::string error;
    if (!ListSupportTree(plan_, entries, error))
        return Stop(false, "", error);
    Containment modFolder(ModFolderOf(plan_.modFileName)), game(plan_.gamePath);
    for (const SupportEntry& entry : entries) {
        // Both ends are checked before the entry is read or made: a link in the source could bring
        // in outside bytes, one in the target could send the write elsewhere.
        if (const std::string link = modFolder.LinkOutside(entry.from); !link.empty())
            return Stop(false, entry.from, "the link \"" + link + "\" leads outside the mod-patch's folder");
        if (const std::string link = game.LinkOutside(entry.to); !link.empty())
            return Stop(false, entry.to, "the link \"" + link + "\" leads outside the game directory");
        if (entry.kind == SupportEntry::Kind::Other)
            return Stop(false, entry.from, "Not a regular file: " + entry.from);
        if (entry.kind == SupportEntry::Kind::Folder) {
            // Folders are not staged like files, so made_ must record them for Stop to undo.
            if (auto folders = MakeFolders(plan_.gamePath, entry.relative, made_); !folders)
                return Stop(false, entry.to, folders.error);
            continue;
        }
        // Stage has already called Stop, so the failure is filled in and the rollback done.
        if (!Stage(entry))
            return false;
    }
    return Publish();
}

// The copy of one support file and, when asked for, the backup of the game file it replaces (unless
// that holds the same bytes already).
bool SupportCopy::Stage(const SupportEntry& entry) {
    std::string content;
    if (auto read = TryReadFile(entry.from, content); !read)
        return Stop(false, entry.to, read.error);
    // An empty identity counts as no file to replace: it is logged as not existing and gets no
    // backup.
    const std::optional<platform::FileIdentity> id = platform::IdentityOf(entry.to);
    const std::size_t copy =
        copies_.Add(entry.to, content, WriteTarget::CreateOrReplace, WritableCopyPermissionsOf(entry.from));
    if (!copies_.Result(copy))
        return Stop(false, entry.to, copies_.Result(copy).error);
    if (log_)
        staged_.files.push_back({entry.to, id.has_value(), Hash64(content)});
    if (!backup_ || !id || ledger_.Has(id))
        return true;
    std::string old;
    if (auto read = TryReadFile(entry.to, old); !read)
        return Stop(true, entry.to, read.error);
    // The ledger is left unmarked here, so a later copy that brings different bytes can still back
    // this file up.
    if (old == content)
        return true;
    const std::string name = ledger_.TakeName(entry.to);
    const std::size_t b = backups_.Add(name, old, WriteTarget::New, PermissionsOf(entry.to));
    if (log_)
        staged_.backups.emplace_back(entry.to, name);
    // Added before the result is checked, to keep the indexes in step with backups_: Publish names
    // the failed original by backupOf_[b].
    backupOf_.push_back(entry.to);
    if (!backups_.Result(b))
        return Stop(true, entry.to, backups_.Result(b).error);
    ledger_.Mark(id);
    return true;
}

bool SupportCopy::Publish() {
    // Flushing both batches first lets a write error show up while the game files still hold their
    // old content.
    backups_.Flush();
    copies_.Flush();
    if (std::size_t b = backups_.FirstFailure(); b < backups_.Size())
        return Stop(true, backupOf_[b], backups_.Result(b).error);
    backups_.Publish();
    if (std::size_t b = backups_.FirstFailure(); b < backups_.Size())
        return Stop(true, backupOf_[b], backups_.Result(b).error);
    if (std::size_t c = copies_.FirstFailure(); c < copies_.Size())
        return Stop(false, "", copies_.Result(c).error);
    copies_.Publish();
    if (std::size_t c = copies_.FirstFailure(); c < copies_.Size()) {
        // Stop would be wrong here: some copies may already be in place, and they need their
        // folders and the backups of what they replaced.
        failure_ = {false, "", copies_.Result(c).error};
        return false;
    }
    if (log_) {
        staged_.folders = made_;
        *log_ = std::move(staged_);
    }
    return true;
}

} // namespace

std::string BackupLedger::TakeName(const std::string& path) {
    std::string name = BackupNameAvoiding(path, names_);
    // Remembered at once, because a staged backup is not yet on disk under this name and
    // PathExists alone could offer it again.
    names_.insert(name);
    return name;
}

std::string BackupNameAvoiding(const std::string& path, const std::set<std::string>& taken) {
    std::string name = path + ".bak";
    // The second try replaces the k of ".bak" by 1; each later one replaces the number before it.
    for (long n = 1; PathExists(name) || taken.count(name) > 0; ++n) {
        // The length erased is that of the previous number: at n = 1 "0" stands in for the k, at n
        // = 10 one digit goes (.ba9 to .ba10), at n = 11 two (.ba10 to .ba11).
        name.erase(name.size() - std::to_string(n - 1).size());
        name += std::to_string(n);
    }
    return name;
}

bool CopySupportDir(const ModPlan& plan, bool backup, BackupLedger& ledger, SupportCopyFailure& failure,
                    SupportCopyLog* log, TempJournal* journal) {
    return SupportCopy(plan, backup, ledger, failure, log, journal).Run();
}

} // namespace zarn
