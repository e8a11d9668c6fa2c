#include "core/install.h"

#include "common/code_page.h"
#include "common/parallel.h"
#include "common/platform_file.h"
#include "common/safe_write.h"
#include "common/text_file.h"
#include "core/game_lock.h"
#include "core/game_paths.h"
#include "core/install_notes.h"
#include "core/list_texts.h"
#include "core/record_keeper.h"
#include "core/splice.h"
#include "core/support_copy.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace zarn {
namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);
// The edited files are read, spliced and staged this many at a time: the batch's texts are all that
// is held in memory at once.
constexpr std::size_t kBatch = 16;

std::string OpName(long n) {
    return "Search & Replace operation #" + std::to_string(n);
}
std::string CreateName(long m) {
    return "Create operation #" + std::to_string(m);
}
std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// An edited game file with every operation on it, however many spellings name it, as the disk
// shows it when the action starts.
struct EditedFile {
    std::vector<std::string> paths; // every spelling met, in the order of the operations
    std::vector<long> ops;          // rising
    std::optional<platform::FileIdentity> id;
    std::string backupOf; // the spelling whose backup this click makes; empty for none

    FileSteps steps; // what this click does to it
    std::string readError;
    std::vector<long> applied, notFound;
    std::vector<std::size_t> writes; // items of the edit batch
};

struct CreatedFile {
    std::optional<platform::FileIdentity> id;
    std::string error; // a folder that could not be made
    std::size_t write = kNone;
};

// One file of a batch as its thread worked it: read, then spliced.
struct Worked {
    FileResult read;
    bool changed = false; // not what LoadMod read
    std::string text, result;
    std::vector<bool> applied;
};

// The action applied to the game directory of a plan: the support copy, the backups, the edited and
// created files, then the report. Every file is read anew, as it is now.
class Applier {
public:
    Applier(const ModPlan& plan, ModAction action, bool backup, MessagePort& port, ActionOutcome& outcome,
            const ApplyProgress& progress)
        : plan_(plan), install_(action == ModAction::Install), backup_(backup), port_(port),
          outcome_(outcome), progress_(progress), keeper_(plan, install_, port) {}

    void Run() {
        GroupFiles();
        if (!AsPlanned())
            return;
        if (!BeginRecord()) {
            outcome_.stopped = true;
            return;
        }
        if (StartJournal() && CopySupportDir() && EditGameFiles())
            Report();
    }

private:
    void GroupFiles();
    bool AsPlanned();
    bool BeginRecord();
    bool FileWritten(std::size_t file) const;
    bool StartJournal();
    bool Go(const std::string& problem, const char* title);
    bool BackupsOnDisk();
    bool CopySupportDir();
    bool EditGameFiles();
    bool EditBatch(std::size_t first, std::size_t count);
    bool ChangedSinceLoad(const EditedFile& file, const std::string& text) const;
    std::uint64_t PlannedHash(const EditedFile& file) const;
    bool StageCreates();
    bool PublishEdits();
    bool StageBackup(const std::string& of, const std::string& text,
                     const std::optional<platform::FileIdentity>& id);
    bool StopEditing(const std::string& file, const std::string& why);
    void Report();
    std::vector<std::pair<long, std::string>> Failures();

    bool StopForSupport(const std::string& error);
    bool StopForBackup(const std::string& file, const std::string& error);
    // Only a disk too full for every file at once has made some edits before a stop.
    std::string StopNote() const { return zarn::StopNote(install_, edits_.AnyPublished()); }
    const ModPlan& plan_;
    const bool install_;
    const bool backup_;
    MessagePort& port_;
    ActionOutcome& outcome_;
    const ApplyProgress& progress_;
    TempJournal journal_; // of this run's temporaries: made before, and gone after, every batch naming it
    void Writing(const std::string& file) const {
        if (progress_.writing)
            progress_.writing(file);
    }

    std::vector<EditedFile> files_;
    std::vector<CreatedFile> created_; // indexed by M, element 0 unused
    BackupLedger ledger_;
    std::vector<long> deletions_; // un-installed operations whose removed text cannot be put back
    SafeWriteBatch edits_, editBackups_;
    std::vector<std::string> editBackupOf_;
    std::vector<std::string> madeFolders_; // of created files
    std::vector<SafeWriteBatch::WriteRequest> requests_;
    RecordKeeper keeper_;
};

// The operations grouped by the file they edit as the disk shows it now, and every file's identity
// taken before anything changes, so that a file replaced by the support copy is still known as the
// same one. The identities are those of the plan unless a file was replaced since.
void Applier::GroupFiles() {
    FileGroups groups;
    for (long n = 1; n < static_cast<long>(plan_.ops.size()); ++n) {
        const std::string& path = plan_.ops[n].targetPath;
        const FileGroups::Grouped grouped = groups.Of(path);
        if (grouped.newFile) {
            files_.emplace_back();
            files_.back().id = grouped.id;
        }
        if (grouped.newPath)
            files_[grouped.group].paths.push_back(path);
        files_[grouped.group].ops.push_back(n);
    }
    // Every edited file is in the file list, by the name of its first operation; the list's created
    // files are not backed up here.
    for (EditedFile& file : files_) {
        if (backup_)
            file.backupOf = file.paths.front();
        file.steps = StepsOf(plan_, file.ops, install_ ? ModAction::Install : ModAction::Uninstall);
        deletions_.insert(deletions_.end(), file.steps.deletions.begin(), file.steps.deletions.end());
    }
    if (install_) {
        created_.resize(plan_.creates.size());
        for (std::size_t m = 1; m < plan_.creates.size(); ++m)
            created_[m].id = platform::IdentityOf(plan_.creates[m].path);
    }
}

// Before anything is written, and before the record asks anything: every game file still the one the
// plan was made from (another program, or another run before the lock was taken, may have changed it,
// and the plan may not fit it any more).
bool Applier::AsPlanned() {
    return Go(ChangedSincePlanProblem(plan_), "Error: File Changed");
}

// The list of the temporaries this run makes, started before the first.
bool Applier::StartJournal() {
    if (!Go(StartRunJournal(plan_.gamePath, journal_), "Error: Write Failed"))
        return false;
    edits_.KeepJournal(&journal_);
    editBackups_.KeepJournal(&journal_);
    keeper_.KeepJournal(&journal_);
    edits_.PublishEarlyWhenFull([this] { return BackupsOnDisk(); });
    return true;
}

// True without a problem; otherwise tells it and stops the action.
bool Applier::Go(const std::string& problem, const char* title) {
    if (problem.empty())
        return true;
    port_.Show(problem + "\n" + StopNote(), title, Icon::Critical, Buttons::Ok);
    outcome_.stopped = true;
    return false;
}

// The backups staged so far, put on disk before any game file they keep is replaced.
bool Applier::BackupsOnDisk() {
    editBackups_.Flush();
    if (editBackups_.FirstFailure() < editBackups_.Size())
        return false;
    editBackups_.Publish();
    return editBackups_.FirstFailure() == editBackups_.Size();
}

bool Applier::StopForSupport(const std::string& error) {
    edits_.Abort();
    port_.Show("The support directory " + Quoted(NativeFromPatch(plan_.supportDir)) +
                   " could not be copied into the game directory: " + error + "\n" + StopNote(),
               "Error: Copy Failed", Icon::Critical, Buttons::Ok);
    outcome_.stopped = true;
    return false;
}

bool Applier::StopForBackup(const std::string& file, const std::string& error) {
    edits_.Abort();
    port_.Show("The backup of " + Quoted(file) + " could not be made: " + error + "\n" + StopNote(),
               "Error: Backup Failed", Icon::Critical, Buttons::Ok);
    outcome_.stopped = true;
    return false;
}

// The install record's files are those of the plan; its created files are looked at for layering.
bool Applier::BeginRecord() {
    std::vector<RecordKeeper::File> files;
    for (const EditedFile& file : files_)
        files.push_back({file.paths.front(), &file.steps});
    std::vector<std::string> created;
    if (install_)
        for (std::size_t m = 1; m < plan_.creates.size(); ++m)
            created.push_back(plan_.creates[m].path);
    return keeper_.Begin(files, created);
}

// Every write of the file's new text is staged and none failed.
bool Applier::FileWritten(std::size_t file) const {
    const EditedFile& f = files_[file];
    return !f.writes.empty() && std::all_of(f.writes.begin(), f.writes.end(),
                                            [&](std::size_t w) { return bool(edits_.Result(w)); });
}

bool Applier::CopySupportDir() {
    if (plan_.supportDir.empty())
        return true;
    Writing(SupportSource(plan_));
    SupportCopyFailure failure;
    SupportCopyLog log;
    if (zarn::CopySupportDir(plan_, backup_, ledger_, failure, &log, &journal_)) {
        for (const SupportCopyLog::File& f : log.files)
            keeper_.NoteCopied(f.to, f.existed, f.hash);
        for (const auto& [of, name] : log.backups)
            keeper_.NoteBackup(of, name);
        keeper_.NoteFolders(log.folders);
        return true;
    }
    return failure.forBackup ? StopForBackup(failure.file, failure.error) : StopForSupport(failure.error);
}

bool Applier::StageBackup(const std::string& of, const std::string& text,
                          const std::optional<platform::FileIdentity>& id) {
    const std::string name = ledger_.TakeName(of);
    const std::size_t b = editBackups_.Add(name, text, WriteTarget::New, PermissionsOf(of));
    editBackupOf_.push_back(of);
    keeper_.NoteBackup(of, name);
    ledger_.Mark(id);
    if (!editBackups_.Result(b))
        return StopEditing(of, editBackups_.Result(b).error);
    return true;
}

bool Applier::StopEditing(const std::string& file, const std::string& why) {
    editBackups_.Abort();
    edits_.Abort();
    RemoveFolders(madeFolders_);
    return StopForBackup(file, why);
}

// Reads every edited file once, makes its backup from that text, applies its operations in memory and
// stages the result; stages every created file; then puts the backups on disk before any game file is
// replaced, and replaces the game files.
bool Applier::EditGameFiles() {
    for (std::size_t first = 0; first < files_.size(); first += kBatch)
        if (!EditBatch(first, std::min(kBatch, files_.size() - first)))
            return false;
    return (!install_ || StageCreates()) && PublishEdits();
}

// The files of one batch are read and spliced over a few threads (they are independent of each
// other), then staged in order, as one file after the other would be.
bool Applier::EditBatch(std::size_t first, std::size_t count) {
    std::vector<Worked> worked(count);
    // Whether a file gets a backup depends on the files before it (one backup per file and click), so
    // it is decided in order before the batch runs.
    std::vector<bool> wantBackup(count, false);
    for (std::size_t i = 0; i < count; ++i) {
        EditedFile& file = files_[first + i];
        wantBackup[i] = !file.backupOf.empty() && !ledger_.Has(file.id);
        if (wantBackup[i])
            ledger_.Mark(file.id);
    }
    ForEachIndex(
        count,
        [&](std::size_t i) {
            const EditedFile& file = files_[first + i];
            if (!wantBackup[i] && file.steps.ops.empty())
                return;
            Worked& w = worked[i];
            w.read = TryReadFile(file.paths.front(), w.text);
            w.changed = w.read && ChangedSinceLoad(file, w.text);
            if (w.read && !file.steps.ops.empty())
                w.result = keeper_.Apply(first + i, wantBackup[i] ? w.text : std::move(w.text), w.applied,
                                         w.changed ? std::nullopt : std::optional(PlannedHash(file)));
        },
        1);
    for (std::size_t i = 0; i < count; ++i) {
        EditedFile& file = files_[first + i];
        Worked& w = worked[i];
        if (!wantBackup[i] && file.steps.ops.empty())
            continue;
        Writing(file.paths.front());
        if (!w.read) {
            if (wantBackup[i])
                return StopEditing(file.backupOf, w.read.error);
            file.readError = w.read.error;
            continue;
        }
        if (w.changed)
            outcome_.changedSinceLoad.push_back(file.paths.front());
        if (wantBackup[i] && !StageBackup(file.backupOf, w.text, file.id))
            return false;
        for (std::size_t k = 0; k < file.steps.ops.size(); ++k)
            (w.applied[k] ? file.applied : file.notFound).push_back(file.steps.ops[k]);
        if (file.applied.empty())
            continue;
        for (const std::string& path : file.paths) {
            file.writes.push_back(edits_.Size() + requests_.size());
            requests_.push_back({path, w.result, WriteTarget::Existing, std::nullopt});
        }
    }
    edits_.AddAll(requests_);
    requests_.clear();
    return true;
}

// The plan's file of the first operation is this file as LoadMod read it.
std::uint64_t Applier::PlannedHash(const EditedFile& file) const {
    return plan_.files[static_cast<std::size_t>(plan_.ops[file.ops.front()].file)].hash;
}

bool Applier::ChangedSinceLoad(const EditedFile& file, const std::string& text) const {
    const PlannedFile& planned = plan_.files[static_cast<std::size_t>(plan_.ops[file.ops.front()].file)];
    return planned.id != file.id || planned.size != text.size() || planned.hash != ContentHash(text);
}

// Every created file is written anew; missing folders of its name are made, below the game directory
// only. An existing file it replaces is backed up unless it holds the same bytes already.
bool Applier::StageCreates() {
    const std::string prefix = JoinGamePath(plan_.gamePath, "");
    for (std::size_t m = 1; m < plan_.creates.size(); ++m) {
        CreatedFile& created = created_[m];
        const std::string& path = plan_.creates[m].path;
        Writing(path);
        const std::string_view text = plan_.creates[m].text;
        if (path.compare(0, prefix.size(), prefix) == 0) {
            std::string_view relative(path);
            relative.remove_prefix(prefix.size());
            const std::size_t slash = relative.find_last_of(platform::kSeparators);
            if (slash != std::string_view::npos) {
                if (auto folders = MakeFolders(plan_.gamePath, relative.substr(0, slash), madeFolders_);
                    !folders) {
                    created.error = folders.error;
                    continue;
                }
            }
        }
        if (backup_ && created.id && !ledger_.Has(created.id) && !FolderExists(path)) {
            std::string old;
            if (auto read = TryReadFile(path, old); !read)
                return StopEditing(path, read.error);
            if (old != text && !StageBackup(path, old, created.id))
                return false;
        }
        created.write = edits_.Size() + requests_.size();
        requests_.push_back({path, text, WriteTarget::CreateOrReplace, std::nullopt});
        keeper_.NoteCreated(path, created.id.has_value(), text);
    }
    edits_.AddAll(requests_);
    requests_.clear();
    keeper_.NoteFolders(madeFolders_);
    return true;
}

bool Applier::PublishEdits() {
    edits_.Flush();
    if (!BackupsOnDisk()) {
        const std::size_t b = editBackups_.FirstFailure();
        return StopEditing(editBackupOf_[b], editBackups_.Result(b).error);
    }
    // The record is flushed with the files it describes and renamed after them.
    const auto written = [this](std::size_t file) { return FileWritten(file); };
    for (std::size_t m = 1; m < created_.size(); ++m)
        if (created_[m].write == kNone || !edits_.Result(created_[m].write))
            keeper_.ForgetCreated(plan_.creates[m].path);
    if (std::string error; !keeper_.Stage(written, error)) {
        edits_.Abort();
        RemoveFolders(madeFolders_);
        port_.Show("The install record could not be written: " + error + "\n" + StopNote(),
                   "Error: Record Not Written", Icon::Critical, Buttons::Ok);
        outcome_.stopped = true;
        return false;
    }
    edits_.Publish();
    keeper_.Publish(written);
    return true;
}

// The operations and files that failed, by operation: Search & Replace first, then create; each
// failure's own "Error!" box is shown as it is met.
std::vector<std::pair<long, std::string>> Applier::Failures() {
    std::vector<std::pair<long, std::string>> failures;
    auto errorBox = [&](const std::string& error) {
        port_.Show(error, "Error!", Icon::Critical, Buttons::Ok);
    };
    for (const EditedFile& file : files_) {
        if (!file.readError.empty()) {
            errorBox(file.readError);
            for (long n : file.steps.ops)
                failures.emplace_back(n, OpName(n) + ": " + file.readError);
            continue;
        }
        std::string writeError;
        for (std::size_t w : file.writes) {
            if (!edits_.Result(w)) {
                errorBox(edits_.Result(w).error);
                if (writeError.empty())
                    writeError = edits_.Result(w).error;
            }
        }
        if (!writeError.empty())
            for (long n : file.applied)
                failures.emplace_back(n, OpName(n) + ": " + writeError);
        for (long n : file.notFound)
            failures.emplace_back(n, OpName(n) + ": the " +
                                         (install_ ? "text to search for" : "replacement text") +
                                         " was not found in " + Quoted(plan_.ops[n].targetPath));
    }
    const long opCount = static_cast<long>(plan_.ops.size()) - 1;
    for (long m = 1; m < static_cast<long>(created_.size()); ++m) {
        const CreatedFile& created = created_[m];
        std::string error = created.error;
        if (error.empty() && created.write != kNone && !edits_.Result(created.write))
            error = edits_.Result(created.write).error;
        if (error.empty())
            continue;
        errorBox(error);
        failures.emplace_back(opCount + m, CreateName(m) + ": " + error);
    }
    std::stable_sort(failures.begin(), failures.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return failures;
}

void Applier::Report() {
    std::vector<std::pair<long, std::string>> failures = Failures();
    TellDeletions(std::move(deletions_), port_); // gathered file by file
    keeper_.TellChangedSinceInstall();
    if (failures.empty()) {
        port_.Show(install_ ? "Install Completed" : "Un-Install Completed", kInstallerTitle, Icon::None,
                   Buttons::Ok);
        return;
    }
    std::string text = std::string(install_ ? "Install" : "Un-Install") +
                       " finished with errors. These operations or files failed:";
    for (auto& [key, line] : failures) {
        text += "\n" + line;
        outcome_.failures.push_back(std::move(line));
    }
    port_.Show(text, kInstallerTitle, Icon::Critical, Buttons::Ok);
}

} // namespace

ActionOutcome RunModAction(const std::string& modFileName, const std::string& gamePath, bool backup,
                           MessagePort& port, LoadedMod& mod, InstallerView& view,
                           const ApplyProgress& progress) {
    ActionOutcome outcome;
    // LoadMod enables the action only once its plan holds every operation and create operation.
    if (!view.Enabled || !mod.Plan.complete)
        return outcome;
    outcome.ran = true;
    const ModAction action = ActionOf(view.Action);
    ReleaseListTexts(mod);
    Applier(mod.Plan, action, backup, port, outcome, progress).Run();
    if (!mod.Plan.patch->StandsFor(modFileName))
        RestoreListTexts(mod);
    if (action == ModAction::Uninstall)
        std::fill(mod.OpInstalled.begin(), mod.OpInstalled.end(), false);
    LoadMod(modFileName, gamePath, port, mod, view, mod.Plan.patch);
    return outcome;
}

void cmdMOD_Click(const std::string& modFileName, const std::string& gamePath, bool backup, MessagePort& port,
                  LoadedMod& mod, InstallerView& view) {
    RunModAction(modFileName, gamePath, backup, port, mod, view);
}

std::string NextBackupName(const std::string& path) {
    return BackupNameAvoiding(path, {});
}

} // namespace zarn
