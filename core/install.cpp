#include "core/install.h"

#include "common/code_page.h"
#include "common/parallel.h"
#include "common/platform_file.h"
#include "common/safe_write.h"
#include "common/text_file.h"
#include "core/game_folder.h"
#include "core/game_paths.h"
#include "core/splice.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>

namespace zarn {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);
// Deeper than any real support directory; stops a folder link that points back up the tree.
constexpr int kMaxSupportDepth = 64;

// Between the parts of a path below the game or support directory, as the system writes it.
#ifdef _WIN32
constexpr const char* kSeparator = "\\";
constexpr const char* kSeparators = "\\/";
#else
constexpr const char* kSeparator = "/";
constexpr const char* kSeparators = "/";
#endif

std::string OpName(long n) {
    return "Search & Replace operation #" + std::to_string(n);
}
std::string CreateName(long m) {
    return "Create operation #" + std::to_string(m);
}
std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

std::string BackupNameAvoiding(const std::string& path, const std::set<std::string>& taken) {
    std::string name = path + ".bak";
    // The second try replaces the k of ".bak" by 1; each later one replaces the number before it.
    for (long n = 1; PathExists(name) || taken.count(name) > 0; ++n) {
        name.erase(name.size() - std::to_string(n - 1).size());
        name += std::to_string(n);
    }
    return name;
}

// A file or folder of the support directory, relative to it with kSeparator between its parts.
struct SupportEntry {
    enum class Kind { Folder, File, Other } kind;
    std::string relative;
};

// Folders come before what they hold and names in byte order, so that every copy runs alike.
bool ListSupportTree(const fs::path& dir, const std::string& prefix, int depth,
                     std::vector<SupportEntry>& out, std::string& error) {
    if (depth > kMaxSupportDepth) {
        error = platform::DescribeError(platform::LinkLoopError()) + ": " + platform::FromFsPath(dir);
        return false;
    }
    std::error_code ec;
    std::vector<std::pair<std::string, SupportEntry::Kind>> children;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        auto kind = it->is_directory(typeEc)      ? SupportEntry::Kind::Folder
                    : it->is_regular_file(typeEc) ? SupportEntry::Kind::File
                                                  : SupportEntry::Kind::Other;
        children.emplace_back(platform::FromFsPath(it->path().filename()), kind);
    }
    if (ec) {
        error = ec.message() + ": " + platform::FromFsPath(dir);
        return false;
    }
    std::sort(children.begin(), children.end());
    for (const auto& [name, kind] : children) {
        std::string relative = prefix.empty() ? name : prefix + kSeparator + name;
        out.push_back({kind, relative});
        if (kind == SupportEntry::Kind::Folder &&
            !ListSupportTree(dir / platform::ToFsPath(name), relative, depth + 1, out, error))
            return false;
    }
    return true;
}

// An edited game file with every operation on it, however many spellings name it.
struct EditedFile {
    std::vector<std::string> paths; // every spelling met, in the order of the operations
    std::vector<long> ops;          // rising
    std::optional<platform::FileIdentity> id;
    std::string backupOf; // the path of the list entry whose backup this click makes; empty for none

    std::vector<long> pending; // the operations this click applies
    std::string readError;
    std::vector<long> applied, notFound;
    std::vector<std::size_t> writes; // items of the edit batch
};

struct CreatedFile {
    std::optional<platform::FileIdentity> id;
    std::string error; // a folder that could not be made
    std::size_t write = kNone;
};

class ModAction {
public:
    ModAction(const std::string& modFileName, const std::string& gamePath, bool backup, MessagePort& port,
              LoadedMod& mod, InstallerView& view)
        : modFileName_(modFileName), gamePath_(gamePath), backup_(backup), port_(port), mod_(mod),
          view_(view) {}

    ActionOutcome Run();

private:
    bool Consistent() const;
    void Plan();
    bool CopySupportDir();
    bool EditGameFiles();
    void Report();

    bool StopForSupport(const std::string& error);
    bool StopForBackup(const std::string& file, const std::string& error);
    std::string StopNote() const;
    bool AlreadyBackedUp(const std::optional<platform::FileIdentity>& id) const {
        return id && backedUp_.count(*id) > 0;
    }
    void MarkBackedUp(const std::optional<platform::FileIdentity>& id) {
        if (id)
            backedUp_.insert(*id);
    }
    std::string TakeBackupName(const std::string& path) {
        std::string name = BackupNameAvoiding(path, backupNames_);
        backupNames_.insert(name);
        return name;
    }

    const std::string& modFileName_;
    const std::string& gamePath_;
    const bool backup_;
    MessagePort& port_;
    LoadedMod& mod_;
    InstallerView& view_;

    bool install_ = false;
    ActionOutcome outcome_;
    std::vector<EditedFile> files_;
    std::vector<CreatedFile> created_;          // indexed by M, element 0 unused
    std::set<platform::FileIdentity> backedUp_; // one backup per file and click
    std::set<std::string> backupNames_;
    std::vector<long> deletions_; // un-installed operations whose removed text cannot be put back
    SafeWriteBatch edits_;
};

ActionOutcome ModAction::Run() {
    if (!view_.Enabled || !Consistent())
        return outcome_;
    outcome_.ran = true;
    install_ = view_.Action == "Install";
    Plan();
    if (CopySupportDir() && EditGameFiles())
        Report();
    LoadMod(modFileName_, gamePath_, port_, mod_, view_);
    return outcome_;
}

// LoadMod leaves the lists filled for every operation whenever it enables the action.
bool ModAction::Consistent() const {
    const auto ops = static_cast<std::size_t>(std::max<int>(mod_.OpCount, 0)) + 1;
    const auto creates = static_cast<std::size_t>(std::max<int>(mod_.CreateFileCount, 0)) + 1;
    return mod_.OpCount >= 0 && mod_.CreateFileCount >= 0 && mod_.SearchTexts.size() >= ops &&
           mod_.ReplaceTexts.size() >= ops && mod_.TargetPaths.size() >= ops &&
           mod_.OpInstalled.size() >= ops && mod_.CreatePaths.size() >= creates &&
           mod_.CreateTexts.size() >= creates;
}

// Groups the operations by the file they edit, and takes every file's identity before anything
// changes, so that a file replaced by the support copy is still known as the same one.
void ModAction::Plan() {
    std::unordered_map<std::string, std::size_t> byPath;
    std::map<platform::FileIdentity, std::size_t> byId;
    for (long n = 1; n <= mod_.OpCount; ++n) {
        const std::string& path = mod_.TargetPaths[n];
        auto known = byPath.find(path);
        std::size_t index;
        if (known != byPath.end()) {
            index = known->second;
        } else {
            std::optional<platform::FileIdentity> id = platform::IdentityOf(path);
            auto sameFile = id ? byId.find(*id) : byId.end();
            if (sameFile != byId.end()) {
                index = sameFile->second;
            } else {
                index = files_.size();
                files_.emplace_back();
                files_.back().id = id;
                if (id)
                    byId[*id] = index;
            }
            files_[index].paths.push_back(path);
            byPath[path] = index;
        }
        files_[index].ops.push_back(n);
    }

    if (backup_) {
        // The list holds the edited files by their names and the created ones as "create: " and the
        // name; only the edited ones are backed up, once per file however many entries name it.
        std::set<std::size_t> chosen;
        GamePathLookup lookup(gamePath_); // the list holds the names as written, LoadMod found them so
        for (const std::string& entry : view_.Files) {
            auto it = byPath.find(lookup.Find(entry).path);
            if (it != byPath.end() && chosen.insert(it->second).second)
                files_[it->second].backupOf = it->first;
        }
    }

    if (install_) {
        created_.resize(static_cast<std::size_t>(mod_.CreateFileCount) + 1);
        for (long m = 1; m <= mod_.CreateFileCount; ++m)
            created_[m].id = platform::IdentityOf(mod_.CreatePaths[m]);
    }
}

std::string ModAction::StopNote() const {
    return install_ ? "The install was stopped; no game file was edited."
                    : "The un-install was stopped; no game file was edited.";
}

bool ModAction::StopForSupport(const std::string& error) {
    edits_.Abort();
    port_.Show("The support directory " + Quoted(NativeFromPatch(mod_.SupportDir)) +
                   " could not be copied into the game directory: " + error + "\n" + StopNote(),
               "Error: Copy Failed", Icon::Critical, Buttons::Ok);
    outcome_.stopped = true;
    return false;
}

bool ModAction::StopForBackup(const std::string& file, const std::string& error) {
    edits_.Abort();
    port_.Show("The backup of " + Quoted(file) + " could not be made: " + error + "\n" + StopNote(),
               "Error: Backup Failed", Icon::Critical, Buttons::Ok);
    outcome_.stopped = true;
    return false;
}

// The support directory lands in the game directory, existing files replaced. Every file is staged
// and flushed before the first one is renamed, so a failure anywhere before that changes nothing; the
// backups of the originals it replaces are on disk before any of them is replaced.
bool ModAction::CopySupportDir() {
    if (mod_.SupportDir.empty())
        return true;
    const std::string sourceDir = SupportDirPath(modFileName_, mod_.SupportDir);
    const fs::path source = platform::ToFsPath(sourceDir);
    std::vector<SupportEntry> entries;
    std::string error;
    if (!FolderExists(sourceDir))
        return StopForSupport(platform::DescribeError(platform::MissingPathError()) + ": " + sourceDir);
    if (!ListSupportTree(source, "", 0, entries, error))
        return StopForSupport(error);

    SafeWriteBatch backups, copies;
    std::vector<std::string> backupOf; // the original of every backup item
    std::vector<std::string> made;
    auto stop = [&](bool forBackup, const std::string& file, const std::string& why) {
        copies.Abort();
        backups.Abort();
        RemoveFolders(made);
        return forBackup ? StopForBackup(file, why) : StopForSupport(why);
    };

    for (const SupportEntry& entry : entries) {
        const fs::path relative = platform::ToFsPath(entry.relative);
        const std::string from = platform::FromFsPath(source / relative);
        const std::string to = platform::FromFsPath(platform::ToFsPath(gamePath_) / relative);
        if (entry.kind == SupportEntry::Kind::Other)
            return stop(false, from, "Not a regular file: " + from);
        if (entry.kind == SupportEntry::Kind::Folder) {
            if (auto folders = MakeFolders(gamePath_, entry.relative, made); !folders)
                return stop(false, to, folders.error);
            continue;
        }
        std::string content;
        if (auto read = TryReadFile(from, content); !read)
            return stop(false, from, read.error);
        const std::optional<platform::FileIdentity> id = platform::IdentityOf(to);
        const std::size_t copy =
            copies.Add(to, content, WriteTarget::CreateOrReplace, WritableCopyPermissionsOf(from));
        if (!copies.Result(copy))
            return stop(false, to, copies.Result(copy).error);
        if (backup_ && id && !AlreadyBackedUp(id)) {
            std::string old;
            if (auto read = TryReadFile(to, old); !read)
                return stop(true, to, read.error);
            if (old != content) {
                const std::size_t b =
                    backups.Add(TakeBackupName(to), old, WriteTarget::New, PermissionsOf(to));
                backupOf.push_back(to);
                if (!backups.Result(b))
                    return stop(true, to, backups.Result(b).error);
                MarkBackedUp(id);
            }
        }
    }

    backups.Flush();
    copies.Flush();
    if (std::size_t b = backups.FirstFailure(); b < backups.Size())
        return stop(true, backupOf[b], backups.Result(b).error);
    backups.Publish();
    if (std::size_t b = backups.FirstFailure(); b < backups.Size())
        return stop(true, backupOf[b], backups.Result(b).error);
    if (std::size_t c = copies.FirstFailure(); c < copies.Size())
        return stop(false, "", copies.Result(c).error);
    copies.Publish();
    if (std::size_t c = copies.FirstFailure(); c < copies.Size())
        return StopForSupport(copies.Result(c).error);
    return true;
}

// Reads every edited file once, makes its backup from that text, applies its operations in memory and
// stages the result; stages every created file; then puts the backups on disk before any game file is
// replaced, and replaces the game files.
bool ModAction::EditGameFiles() {
    SafeWriteBatch backups;
    std::vector<std::string> backupOf;
    std::vector<std::string> made; // folders of created files
    auto stageBackup = [&](const std::string& of, const std::string& text,
                           const std::optional<platform::FileIdentity>& id) {
        const std::size_t b = backups.Add(TakeBackupName(of), text, WriteTarget::New, PermissionsOf(of));
        backupOf.push_back(of);
        MarkBackedUp(id);
        return backups.Result(b);
    };
    auto stop = [&](const std::string& file, const std::string& why) {
        backups.Abort();
        edits_.Abort();
        RemoveFolders(made);
        return StopForBackup(file, why);
    };

    // Which operations each file gets, in order; then the files are read and spliced a batch at a
    // time over a few threads (they are independent of each other), and each batch is staged in
    // order, as one file after the other would be.
    std::vector<std::vector<Splice>> splicesOf(files_.size());
    std::vector<bool> wantBackup(files_.size(), false);
    for (std::size_t f = 0; f < files_.size(); ++f) {
        EditedFile& file = files_[f];
        for (long n : file.ops) {
            if (install_) {
                if (mod_.OpInstalled[n])
                    continue;
                splicesOf[f].push_back({mod_.SearchTexts[n], mod_.ReplaceTexts[n]});
            } else {
                mod_.OpInstalled[n] = false;
                // Where a deleted text stood cannot be known, so its deletion stays.
                if (mod_.ReplaceTexts[n].empty()) {
                    deletions_.push_back(n);
                    continue;
                }
                splicesOf[f].push_back({mod_.ReplaceTexts[n], mod_.SearchTexts[n]});
            }
            file.pending.push_back(n);
        }
    }
    struct Worked {
        FileResult read;
        std::string text, result;
        std::vector<bool> applied;
    };
    constexpr std::size_t kBatch = 16;
    std::vector<SafeWriteBatch::WriteRequest> requests;
    for (std::size_t first = 0; first < files_.size(); first += kBatch) {
        const std::size_t count = std::min(kBatch, files_.size() - first);
        std::vector<Worked> worked(count);
        // Whether a file gets a backup depends on the files before it (one backup per file and
        // click), so it is decided in order before the batch runs.
        for (std::size_t f = first; f < first + count; ++f) {
            wantBackup[f] = !files_[f].backupOf.empty() && !AlreadyBackedUp(files_[f].id);
            if (wantBackup[f])
                MarkBackedUp(files_[f].id);
        }
        ForEachIndex(
            count,
            [&](std::size_t i) {
                const std::size_t f = first + i;
                if (!wantBackup[f] && files_[f].pending.empty())
                    return;
                Worked& w = worked[i];
                w.read = TryReadFile(files_[f].paths.front(), w.text);
                if (w.read && !files_[f].pending.empty())
                    w.result =
                        ApplySplices(wantBackup[f] ? w.text : std::move(w.text), splicesOf[f], w.applied);
            },
            1);
        for (std::size_t i = 0; i < count; ++i) {
            EditedFile& file = files_[first + i];
            Worked& w = worked[i];
            if (!wantBackup[first + i] && file.pending.empty())
                continue;
            if (!w.read) {
                if (wantBackup[first + i])
                    return stop(file.backupOf, w.read.error);
                file.readError = w.read.error;
                continue;
            }
            if (wantBackup[first + i]) {
                if (auto staged = stageBackup(file.backupOf, w.text, file.id); !staged)
                    return stop(file.backupOf, staged.error);
            }
            if (file.pending.empty())
                continue;
            for (std::size_t k = 0; k < file.pending.size(); ++k)
                (w.applied[k] ? file.applied : file.notFound).push_back(file.pending[k]);
            if (!file.applied.empty())
                for (const std::string& path : file.paths) {
                    file.writes.push_back(edits_.Size() + requests.size());
                    requests.push_back({path, w.result, WriteTarget::Existing, std::nullopt});
                }
        }
        edits_.AddAll(requests);
        requests.clear();
    }

    if (install_) {
        const std::string prefix = JoinGamePath(gamePath_, "");
        for (long m = 1; m <= mod_.CreateFileCount; ++m) {
            CreatedFile& created = created_[m];
            const std::string& path = mod_.CreatePaths[m];
            // Missing folders of the name are made, below the game directory only.
            if (path.compare(0, prefix.size(), prefix) == 0) {
                std::string_view relative(path);
                relative.remove_prefix(prefix.size());
                const std::size_t slash = relative.find_last_of(kSeparators);
                if (slash != std::string_view::npos) {
                    if (auto folders = MakeFolders(gamePath_, relative.substr(0, slash), made); !folders) {
                        created.error = folders.error;
                        continue;
                    }
                }
            }
            if (backup_ && created.id && !AlreadyBackedUp(created.id) && !FolderExists(path)) {
                std::string old;
                if (auto read = TryReadFile(path, old); !read)
                    return stop(path, read.error);
                if (old != mod_.CreateTexts[m]) {
                    if (auto staged = stageBackup(path, old, created.id); !staged)
                        return stop(path, staged.error);
                }
            }
            created.write = edits_.Size() + requests.size();
            requests.push_back({path, mod_.CreateTexts[m], WriteTarget::CreateOrReplace, std::nullopt});
        }
        edits_.AddAll(requests);
        requests.clear();
    }

    backups.Flush();
    edits_.Flush();
    if (std::size_t b = backups.FirstFailure(); b < backups.Size())
        return stop(backupOf[b], backups.Result(b).error);
    backups.Publish();
    if (std::size_t b = backups.FirstFailure(); b < backups.Size())
        return stop(backupOf[b], backups.Result(b).error);
    edits_.Publish();
    return true;
}

void ModAction::Report() {
    std::vector<std::pair<long, std::string>> failures; // by operation: Search & Replace first, then create
    auto errorBox = [&](const std::string& error) {
        port_.Show(error, "Error!", Icon::Critical, Buttons::Ok);
    };

    for (const EditedFile& file : files_) {
        if (!file.readError.empty()) {
            errorBox(file.readError);
            for (long n : file.pending)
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
                                         " was not found in " + Quoted(mod_.TargetPaths[n]));
    }
    for (long m = 1; m < static_cast<long>(created_.size()); ++m) {
        const CreatedFile& created = created_[m];
        std::string error = created.error;
        if (error.empty() && created.write != kNone && !edits_.Result(created.write))
            error = edits_.Result(created.write).error;
        if (error.empty())
            continue;
        errorBox(error);
        failures.emplace_back(static_cast<long>(mod_.OpCount) + m, CreateName(m) + ": " + error);
    }
    std::stable_sort(failures.begin(), failures.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    if (!deletions_.empty()) {
        // Gathered file by file; told in the order of the operations.
        std::sort(deletions_.begin(), deletions_.end());
        std::string numbers;
        for (long n : deletions_)
            numbers += (numbers.empty() ? "#" : ", #") + std::to_string(n);
        const bool one = deletions_.size() == 1;
        port_.Show(std::string(one ? "Search & Replace operation " : "Search & Replace operations ") +
                       numbers + (one ? " deletes" : " delete") +
                       " text. The un-install cannot know where that text stood, so it leaves " +
                       (one ? "that change" : "those changes") + " in place.",
                   kInstallerTitle, Icon::None, Buttons::Ok);
    }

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
                           MessagePort& port, LoadedMod& mod, InstallerView& view) {
    return ModAction(modFileName, gamePath, backup, port, mod, view).Run();
}

void cmdMOD_Click(const std::string& modFileName, const std::string& gamePath, bool backup, MessagePort& port,
                  LoadedMod& mod, InstallerView& view) {
    RunModAction(modFileName, gamePath, backup, port, mod, view);
}

std::string NextBackupName(const std::string& path) {
    return BackupNameAvoiding(path, {});
}

} // namespace zarn
