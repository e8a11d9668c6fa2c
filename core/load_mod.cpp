#include "core/load_mod.h"

#include "common/code_page.h"
#include "common/parallel.h"
#include "common/platform_file.h"
#include "common/text_file.h"
#include "core/containment.h"
#include "core/game_folder.h"
#include "core/game_paths.h"
#include "core/text_search.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <unordered_map>

namespace zarn {
namespace {

constexpr const char* kInvalidPatch = "Patch file is invalid. Please load a valid ZARN mod-patch.";
constexpr const char* kUnsafeFile = "This mod-patch names a path outside the game directory: ";
constexpr const char* kUnsafeSupport = "This mod-patch names a support directory outside its own folder: ";

constexpr const char* kUtf16Patch = "This mod-patch is saved as UTF-16 text (it starts with a UTF-16 "
                                    "byte-order mark), which the installer cannot read. Save it as 8-bit "
                                    "text to install it.";

// A mod-patch saved as UTF-16 text starts with the mark of either byte order.
bool IsUtf16(std::string_view patch) {
    return patch.substr(0, 2) == "\xFF\xFE" || patch.substr(0, 2) == "\xFE\xFF";
}

// "Mod Status:" and the three blanks that every status of a run begins with.
constexpr std::size_t kStatusPrefix = 14;

// Many small calls: each thread takes this many operations at a time.
constexpr std::size_t kChunk = 128;

void SetStatus(InstallerView& view, const char* status, const char* action, bool enabled) {
    view.Status = status;
    view.Action = action;
    view.Enabled = enabled;
}

// A list made anew with element 0 empty; the others are filled once the run has ended. The strings
// of the list before keep their memory, so that the run after an install fills the same texts into it
// without taking more.
void Renew(std::vector<std::string>& list, std::size_t size) {
    list.resize(size);
    list.front().clear();
}

std::size_t TextHash(std::string_view text) {
    return std::hash<std::string_view>{}(text);
}

// The file list adds an entry only when no entry of exactly the same text (letter case included)
// is there yet.
class FileList {
public:
    explicit FileList(std::vector<std::string>& files) : files_(files) { files_.clear(); }
    // `hash` is TextHash(entry), worked out beforehand.
    void Add(std::size_t hash, std::string_view entry) {
        auto [first, last] = byHash_.equal_range(hash);
        for (auto it = first; it != last; ++it)
            if (files_[it->second] == entry)
                return;
        byHash_.emplace(hash, files_.size());
        files_.emplace_back(entry);
    }

private:
    std::vector<std::string>& files_;
    std::unordered_multimap<std::size_t, std::size_t> byHash_; // hash -> index in files_
};

// Each thread reads the game files into the memory it read the file before into: fresh memory for
// every file would cost each of its pages a fault.
thread_local std::string tFileText;

// How the walk over the operations ended before its normal end.
enum class Stop { None, Invalid, FileNotFound, UnsafePath, LinkOutside };

// One run of LoadMod, phase by phase: the counts and lists, the support directory, the operations'
// files found in the game directory, every file read and searched once, what that tells reported in
// the order of the operations, then the create operations and the status. The mod-patch itself was
// read and taken apart before (ReadModPatch). Every message is shown as the phase that finds it
// comes to it, so their order is that of the plain step-by-step way.
class Loader {
public:
    Loader(const std::string& modFileName, const std::string& gamePath, MessagePort& port, LoadedMod& mod,
           InstallerView& view, std::shared_ptr<const PatchReading> patch)
        : gamePath_(gamePath), sync_(view, view.Live), syncingPort_(port, sync_), port_(syncingPort_),
          mod_(mod), view_(view), patch_(*patch), lookup_(gamePath) {
        plan_.modFileName = modFileName;
        plan_.gamePath = gamePath;
        plan_.patch = std::move(patch);
    }
    void Run();

private:
    bool RunPhases();
    bool TakeCounts();
    void PlanEntries();
    bool CheckSupportDir();
    void ResolveOperations();
    bool ResolveOperation(long n);
    void SearchFiles();
    void ReportOperations();
    bool ReportStop();
    bool ResolveCreates();
    void FinishLists(bool through);
    void SetFinalStatus();
    bool Invalid() { return Stopped(kInvalidPatch, "Invalid File"); }
    // Shows why the run stops, keeps it for the plan and disables the action.
    bool Stopped(const std::string& text, const char* title) {
        Blocked(text);
        port_.Show(text, title, Icon::Critical, Buttons::Ok);
        view_.Enabled = false;
        return false;
    }
    void Blocked(const std::string& why) {
        if (plan_.blocked.empty())
            plan_.blocked = why;
    }

    const std::string& gamePath_;
    ViewSync sync_;
    SyncingPort syncingPort_; // every box of the run comes through it
    MessagePort& port_;
    LoadedMod& mod_;
    InstallerView& view_;
    const PatchReading& patch_;
    ModPlan plan_;
    std::optional<FileList> list_;
    GamePathLookup lookup_;
    Containment inside_{gamePath_};
    FileGroups groups_;
    std::unordered_multimap<std::size_t, long> byName_; // name hash -> first operation of that name
    std::vector<std::size_t> nameHash_;                 // by operation
    bool dataError_ = false;
    long installed_ = 0;
    Stop stop_ = Stop::None;
    std::string stopText_, stopNote_;
    long reached_ = 1;         // operations 1 .. reached_ - 1 were walked in full
    bool stopSearch_ = false;  // the operation the walk stopped at took its search text
    bool stopReplace_ = false; // and its replace text
    long createsReached_ = 0;  // create operations 1 .. createsReached_ took their texts
    bool listsMade_ = false, createListsMade_ = false;
};

void Loader::Run() {
    const bool through = RunPhases();
    FinishLists(through);
    if (through)
        SetFinalStatus();
    sync_.Sync();
    mod_.Plan = std::move(plan_);
}

bool Loader::RunPhases() {
    if (!TakeCounts() || !CheckSupportDir())
        return false;
    ReportFileError(patch_.read, port_);
    if (IsUtf16(patch_.Text())) {
        Stopped(kUtf16Patch, "Data Error");
        SetStatus(view_, kStatusDataError, "Error", false);
        return false;
    }
    ResolveOperations();
    SearchFiles();
    ReportOperations();
    if (!ReportStop() || !ResolveCreates())
        return false;
    plan_.complete = true;
    return true;
}

// The keys, then the counts; the lists are made anew one after the other, operations first, and
// filled with "0" only once all of them are made: a negative create count fails with the operation
// lists new and empty. The file list and the support directory are taken only past the counts.
bool Loader::TakeCounts() {
    view_.Title = patch_.title;
    view_.Description = patch_.description;
    mod_.OpCount = 0;
    if (!patch_.opCount)
        return Invalid();
    mod_.OpCount = *patch_.opCount;
    if (!patch_.createCount)
        return Invalid();
    mod_.CreateFileCount = *patch_.createCount;
    if (mod_.OpCount < 0)
        return Invalid();
    const std::size_t ops = static_cast<std::size_t>(mod_.OpCount) + 1;
    for (auto* texts : {&mod_.SearchTexts, &mod_.ReplaceTexts, &mod_.TargetPaths})
        Renew(*texts, ops);
    mod_.OpInstalled.assign(ops, false);
    listsMade_ = true;
    if (mod_.CreateFileCount < 0)
        return Invalid();
    for (auto* texts : {&mod_.CreatePaths, &mod_.CreateTexts})
        Renew(*texts, static_cast<std::size_t>(mod_.CreateFileCount) + 1);
    createListsMade_ = true;
    list_.emplace(view_.Files);
    sync_.ListCleared();
    mod_.SupportDir = plan_.supportDir = patch_.supportDir;
    PlanEntries();
    return true;
}

// Every operation and create operation of the counts gets its place in the plan, with its name as
// the mod-patch writes it, whether or not the run gets to it.
void Loader::PlanEntries() {
    plan_.ops.resize(static_cast<std::size_t>(mod_.OpCount) + 1);
    plan_.creates.resize(static_cast<std::size_t>(mod_.CreateFileCount) + 1);
    nameHash_.assign(plan_.ops.size(), 0);
    for (std::size_t n = 1; n < plan_.ops.size(); ++n) {
        plan_.ops[n].entryName = patch_.ops[n].entryName;
        nameHash_[n] = TextHash(patch_.ops[n].entryName);
    }
    for (std::size_t m = 1; m < plan_.creates.size(); ++m)
        plan_.creates[m].name = patch_.creates[m].name;
}

bool Loader::CheckSupportDir() {
    const std::string& dir = mod_.SupportDir;
    if (dir.empty())
        return true;
    if (const std::string link =
            Containment(ModFolderOf(plan_.modFileName)).LinkOutside(SupportDirPath(plan_.modFileName, dir));
        !link.empty())
        return Stopped(LinkOutOfModFolder(link, dir), "Invalid File");
    if (!IsSafeSupportDir(plan_.modFileName, dir, gamePath_))
        return Stopped(kUnsafeSupport + NativeFromPatch(dir), "Invalid File");
    if (!FolderExists(SupportDirPath(plan_.modFileName, dir)))
        return Stopped("This MOD is missing a required support directory: " + NativeFromPatch(dir),
                       "Error: Path not Found");
    return true;
}

// The operations in order up to the first one that stops the run: their blocks whole, their names
// inside the game directory, their files found. Nothing is shown yet, so that the searches of all
// operations on one file can run together.
void Loader::ResolveOperations() {
    for (long n = 1; n <= mod_.OpCount; ++n, reached_ = n)
        if (!ResolveOperation(n))
            return;
}

bool Loader::ResolveOperation(long n) {
    const PatchOperation& p = patch_.ops[n];
    PlannedOperation& op = plan_.ops[n];
    stopSearch_ = stopReplace_ = false;
    if (!p.searchWhole) {
        stop_ = Stop::Invalid;
        return false;
    }
    op.search = p.searchText;
    stopSearch_ = true;
    if (!p.replaceWhole) {
        stop_ = Stop::Invalid;
        return false;
    }
    op.replace = p.replaceText;
    stopReplace_ = true;
    if (p.replaceMissing)
        dataError_ = true;
    if (!p.inside) {
        stop_ = Stop::UnsafePath;
        stopText_ = p.keyValue;
        return false;
    }
    // A name met before in this run was found then, in a file that was there.
    for (auto [it, last] = byName_.equal_range(nameHash_[n]); it != last; ++it) {
        if (patch_.ops[it->second].entryName != p.entryName)
            continue;
        const PlannedOperation& first = plan_.ops[it->second];
        op.targetPath = first.targetPath;
        op.file = first.file;
        plan_.files[op.file].ops.push_back(n);
        return true;
    }
    // Names that do not exist as written are looked up ignoring letter case, part by part.
    const GamePathMatch match = lookup_.Find(p.entryName);
    op.targetPath = match.ambiguity.empty() ? match.path : SpeltGamePath(gamePath_, p.entryName);
    if (!match.ambiguity.empty() || !FileExists(op.targetPath)) {
        stop_ = Stop::FileNotFound;
        stopText_ = op.targetPath;
        stopNote_ = match.ambiguity;
        return false;
    }
    if (std::string link = inside_.LinkOutside(op.targetPath, match.maybeLink); !link.empty()) {
        stop_ = Stop::LinkOutside;
        stopText_ = p.keyValue;
        stopNote_ = std::move(link);
        return false;
    }
    const FileGroups::Grouped grouped = groups_.Of(op.targetPath);
    op.file = static_cast<long>(grouped.group);
    if (grouped.newFile)
        plan_.files.push_back({op.targetPath, {}, grouped.id, {}, {}, 0, 0, {}});
    PlannedFile& file = plan_.files[op.file];
    if (grouped.newPath)
        file.spellings.push_back(op.targetPath);
    file.ops.push_back(n);
    byName_.emplace(nameHash_[n], n);
    return true;
}

// Every file is read once and searched for all texts of its operations together, ignoring case; the
// files are independent of each other, so they are shared out over a few threads. Only what is found
// is kept of the text, with its length and a hash of its bytes: the action reads the file anew.
void Loader::SearchFiles() {
    std::vector<std::vector<std::size_t>> found(plan_.files.size());
    ForEachIndex(plan_.files.size(), [&](std::size_t f) {
        PlannedFile& file = plan_.files[f];
        std::string& text = tFileText;
        file.stamp = platform::StampOf(file.path);
        file.read = TryReadFile(file.path, text);
        file.size = text.size();
        file.hash = ContentHash(text);
        std::vector<std::string_view> needles;
        needles.reserve(2 * file.ops.size());
        for (long n : file.ops) {
            needles.push_back(plan_.ops[n].search);
            needles.push_back(plan_.ops[n].replace);
        }
        found[f] = FindFirstOccurrences(text, needles, Case::IgnoreAscii);
    });
    tFileText = std::string();
    for (std::size_t f = 0; f < plan_.files.size(); ++f) {
        const std::vector<long>& ops = plan_.files[f].ops;
        for (std::size_t i = 0; i < ops.size(); ++i) {
            plan_.ops[ops[i]].searchFound = found[f][2 * i] != std::string_view::npos;
            plan_.ops[ops[i]].replaceFound = found[f][2 * i + 1] != std::string_view::npos;
        }
    }
}

void Loader::ReportOperations() {
    for (long n = 1; n < reached_; ++n) {
        PlannedOperation& op = plan_.ops[n];
        // Each operation reads its file anew in the user's eyes: a file that cannot be read is
        // reported for every operation that names it, just before that operation's own message.
        ReportFileError(plan_.files[op.file].read, port_);
        // A file that is empty or could not be read holds neither text: a data error, also for a
        // deletion.
        const bool missing = !op.searchFound && !op.replaceFound;
        op.inPlace = CountsAsInPlace(op.searchFound, op.replaceFound, op.replace.empty());
        if (missing) {
            dataError_ = true;
            port_.Show("Data error in Search & Replace operation #" + std::to_string(n) +
                           ".  The text was not found in the specified file",
                       "Data Error", Icon::Critical, Buttons::Ok);
        }
        if (op.inPlace) {
            ++installed_;
            mod_.OpInstalled[n] = true;
        }
        list_->Add(nameHash_[n], patch_.ops[n].entryName);
    }
}

bool Loader::ReportStop() {
    switch (stop_) {
    case Stop::None:
        return true;
    case Stop::Invalid:
        return Invalid();
    case Stop::UnsafePath:
        return Stopped(kUnsafeFile + NativeFromPatch(stopText_), "Invalid File");
    case Stop::LinkOutside:
        return Stopped(LinkOutOfGame(stopNote_, stopText_), "Invalid File");
    case Stop::FileNotFound:
        Stopped("The file \"" + stopText_ + "\" was not found." + (stopNote_.empty() ? "" : " " + stopNote_),
                "File Not Found.");
        SetStatus(view_, kStatusFileNotFound, "Error", false);
        return false;
    }
    return true;
}

// The create operations in order: their names found (the look-up plans the folders still to be
// made), their blocks whole.
bool Loader::ResolveCreates() {
    for (long m = 1; m <= mod_.CreateFileCount; ++m) {
        const PatchCreate& p = patch_.creates[m];
        PlannedCreate& create = plan_.creates[m];
        if (!p.inside)
            return Stopped(kUnsafeFile + NativeFromPatch(p.keyValue), "Invalid File");
        const GamePathMatch match = lookup_.Find(p.name);
        if (!match.ambiguity.empty()) {
            Stopped("The file \"" + SpeltGamePath(gamePath_, p.name) + "\" cannot be created. " +
                        match.ambiguity,
                    "File Not Found.");
            SetStatus(view_, kStatusFileNotFound, "Error", false);
            return false;
        }
        create.path = match.path;
        // Where nothing has the name yet, only its folders can lead anywhere.
        if (const std::string link = inside_.LinkOutside(create.path, match.exists && match.maybeLink);
            !link.empty())
            return Stopped(LinkOutOfGame(link, std::string(p.keyValue)), "Invalid File");
        create.exists = match.exists; // for now: nothing at all of that name, or something
        if (!p.whole)
            return Invalid();
        create.text = p.text;
        createsReached_ = m;
        const std::string entry = std::string("create: ").append(p.name);
        list_->Add(TextHash(entry), entry);
    }
    return true;
}

void Loader::SetFinalStatus() {
    if (dataError_) {
        Blocked(kStatusDataError + kStatusPrefix);
        SetStatus(view_, kStatusDataError, "Error", false);
        return;
    }
    const long sum = static_cast<long>(mod_.OpCount) + mod_.CreateFileCount;
    if (sum > 32767) {
        Invalid();
        return;
    }
    if (installed_ == sum)
        SetStatus(view_, kStatusAlreadyInstalled, "Un-Install", true);
    else if (installed_ < 1)
        SetStatus(view_, kStatusNotInstalled, "Install", true);
    else
        SetStatus(view_, kStatusPartial, "Install", true);
    if (view_.Files.empty()) {
        Blocked(kStatusNoFiles + kStatusPrefix);
        SetStatus(view_, kStatusNoFiles, "Error", false);
    }
}

// The lists filled as far as the run got, side by side: every operation walked in full, the one it
// stopped at as far as that one got, and the create operations that took their paths and texts; the
// other elements "0", once all lists were made (else empty). A run that got through also looks for
// every created file there (only a file counts; where the look-up found nothing of the name at all,
// there is none).
void Loader::FinishLists(bool through) {
    if (!listsMade_)
        return;
    // Without the create lists the run planned nothing: every operation's element stays empty.
    const std::size_t ops = static_cast<std::size_t>(mod_.OpCount);
    const std::size_t creates = createListsMade_ ? static_cast<std::size_t>(mod_.CreateFileCount) : 0;
    const char* fill = createListsMade_ ? "0" : "";
    ForEachIndexInChunks(ops + creates, kChunk, [&](std::size_t i) {
        if (i < ops) {
            const long n = static_cast<long>(i) + 1;
            const bool stoppedHere = stop_ != Stop::None && n == reached_;
            const PatchOperation& p = patch_.ops[n];
            mod_.SearchTexts[n] = n < reached_ || (stoppedHere && stopSearch_) ? p.searchText : fill;
            mod_.ReplaceTexts[n] = n < reached_ || (stoppedHere && stopReplace_) ? p.replaceText : fill;
            return;
        }
        const long m = static_cast<long>(i - ops) + 1;
        PlannedCreate& create = plan_.creates[m];
        mod_.CreateTexts[m] = m <= createsReached_ ? patch_.creates[m].text : "0";
        create.exists = through && create.exists && FileExists(create.path);
    });
    // The paths on this thread, apart from the texts: the memory of the texts is given to the action's
    // own work while it runs (install.cpp), and comes free in one piece only without paths among it.
    for (std::size_t n = 1; n <= ops; ++n) {
        const bool planned = createListsMade_ && !plan_.ops[n].targetPath.empty();
        mod_.TargetPaths[n] = planned ? plan_.ops[n].targetPath : fill;
    }
    for (std::size_t m = 1; m <= creates; ++m)
        mod_.CreatePaths[m] = plan_.creates[m].path.empty() ? "0" : plan_.creates[m].path;
    for (long m = 1; through && m <= createsReached_; ++m)
        installed_ += plan_.creates[m].exists;
}

} // namespace

void LoadMod(const std::string& modFileName, const std::string& gamePath, MessagePort& port, LoadedMod& mod,
             InstallerView& view, std::shared_ptr<const PatchReading> earlier) {
    // The mod-patch is read once, and only when the earlier reading no longer stands for it; the
    // plan of the run before goes first, so that two readings are not held at once.
    mod.Plan = {};
    if (!earlier || !earlier->StandsFor(modFileName))
        earlier = ReadModPatch(modFileName);
    Loader(modFileName, gamePath, port, mod, view, std::move(earlier)).Run();
}

} // namespace zarn
