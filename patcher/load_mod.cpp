#include "load_mod.h"

#include "ascii.h"
#include "block_locator.h"
#include "game_folder.h"
#include "game_paths.h"
#include "platform_file.h"
#include "profile.h"
#include "text_file.h"
#include "text_search.h"

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace zarn {
namespace {

constexpr const char* kInvalidPatch = "Patch file is invalid. Please load a valid ZARN mod-patch.";
constexpr const char* kUnsafeFile = "This mod-patch names a path outside the game directory: ";
constexpr const char* kUnsafeSupport = "This mod-patch names a support directory outside its own folder: ";

void SetStatus(InstallerView& view, const char* status, const char* action, bool enabled) {
    view.Status = status;
    view.Action = action;
    view.Enabled = enabled;
}

// The file list adds an entry only when no entry of exactly the same text (letter case included)
// is there yet.
class FileList {
public:
    explicit FileList(std::vector<std::string>& files) : files_(files) { files_.clear(); }
    void Add(const std::string& entry) {
        if (seen_.insert(entry).second)
            files_.push_back(entry);
    }

private:
    std::vector<std::string>& files_;
    std::unordered_set<std::string> seen_;
};

// A game file, read once per run however many operations name it, by whatever spelling.
struct GameFile {
    FileResult read;
    std::string text;
};

class GameFiles {
public:
    // The file for an existing path; reads it at first use.
    std::size_t Open(const std::string& path) {
        if (auto it = byPath_.find(path); it != byPath_.end())
            return it->second;
        std::optional<platform::FileIdentity> id = platform::IdentityOf(path);
        if (id) {
            if (auto it = byId_.find(*id); it != byId_.end())
                return byPath_[path] = it->second;
        }
        std::size_t index = files_.size();
        files_.emplace_back();
        files_.back().read = TryReadFile(path, files_.back().text);
        byPath_[path] = index;
        if (id)
            byId_[*id] = index;
        return index;
    }
    GameFile& operator[](std::size_t i) { return files_[i]; }
    std::size_t size() const { return files_.size(); }

private:
    std::vector<GameFile> files_;
    std::unordered_map<std::string, std::size_t> byPath_;
    std::map<platform::FileIdentity, std::size_t> byId_;
};

// How the walk over the operations ended before its normal end.
enum class Stop { None, Invalid, FileNotFound, UnsafePath };

} // namespace

void LoadMod(const std::string& modFileName, const std::string& gamePath, MessagePort& port, LoadedMod& mod,
             InstallerView& view) {
    // The mod-patch is read once; its keys come from that one text, and a failed read is reported
    // where the whole text is first needed.
    std::string patch;
    FileResult patchRead = TryReadFile(modFileName, patch);
    ProfileSection info(patch, "Info");

    auto invalid = [&] {
        port.Show(kInvalidPatch, "Invalid File", Icon::Critical, Buttons::Ok);
        view.Enabled = false;
    };

    mod.OpCount = 0;
    bool dataError = false;
    long installed = 0;

    view.Title = info.Get("Title");
    view.Description = info.Get("Description");

    try {
        mod.OpCount = INIValueToInt(info.Get("NumOperations"));
        mod.CreateFileCount = INIValueToInt(info.Get("NumCreate"));
    } catch (const NotANumber&) {
        return invalid();
    } catch (const Overflow&) {
        return invalid();
    }
    // The lists are made anew one after the other, operations first, and filled with "0" only once
    // all of them are made: a negative create count fails with the operation lists new and empty.
    if (mod.OpCount < 0)
        return invalid();
    const std::size_t ops = static_cast<std::size_t>(mod.OpCount) + 1;
    for (auto* texts : {&mod.SearchTexts, &mod.ReplaceTexts, &mod.TargetPaths})
        texts->assign(ops, std::string());
    mod.OpInstalled.assign(ops, false);
    if (mod.CreateFileCount < 0)
        return invalid();
    const std::size_t creates = static_cast<std::size_t>(mod.CreateFileCount) + 1;
    for (auto* texts : {&mod.CreatePaths, &mod.CreateTexts})
        texts->assign(creates, std::string());
    for (auto* texts :
         {&mod.SearchTexts, &mod.ReplaceTexts, &mod.TargetPaths, &mod.CreatePaths, &mod.CreateTexts})
        std::fill(texts->begin() + 1, texts->end(), "0");

    FileList list(view.Files);

    mod.SupportDir = info.Get("CopyPath");
    if (!mod.SupportDir.empty() && mod.SupportDir.back() == '\\')
        mod.SupportDir.pop_back();
    if (!mod.SupportDir.empty()) {
        if (!IsSafeSupportDir(modFileName, mod.SupportDir, gamePath)) {
            port.Show(kUnsafeSupport + mod.SupportDir, "Invalid File", Icon::Critical, Buttons::Ok);
            view.Enabled = false;
            return;
        }
        if (!FolderExists(SupportDirPath(modFileName, mod.SupportDir))) {
            port.Show("This MOD is missing a required support directory: " + mod.SupportDir,
                      "Error: Path not Found", Icon::Critical, Buttons::Ok);
            view.Enabled = false;
            return;
        }
    }

    ReportFileError(patchRead, port);
    const BlockIndex blocks(patch);

    // First walk: blocks, names and files of the operations, up to the first one that stops the run.
    // Nothing is shown yet, so that the searches of all operations on one file can run together.
    std::vector<std::size_t> fileOf(ops, 0);
    std::vector<std::string> entryNames(ops);
    GameFiles files;
    Stop stop = Stop::None;
    std::string stopText, stopNote;
    // Names that do not exist as written are looked up ignoring letter case, part by part.
    GamePathLookup lookup(gamePath);
    long reached = 1; // operations 1 .. reached-1 were walked in full
    for (long n = 1; n <= mod.OpCount; ++n, reached = n) {
        long h = static_cast<long>(blocks.Header(BlockKind::Search, n));
        long b = 0, e = 0;
        if (h > 0)
            b = static_cast<long>(blocks.BeginAt(h));
        if (b > 0)
            e = static_cast<long>(blocks.EndAt(b));
        if (!BlockText(patch, b, e, mod.SearchTexts[n])) {
            stop = Stop::Invalid;
            break;
        }
        // The replace block starts from the search block's B and E: a missing header keeps both,
        // a header without a begin marker after it sets B to 0 and keeps E.
        h = static_cast<long>(blocks.Header(BlockKind::Replace, n));
        if (h > 0) {
            b = static_cast<long>(blocks.BeginAt(h));
            if (b > 0)
                e = static_cast<long>(blocks.EndAt(b));
        }
        if (!BlockText(patch, b, e, mod.ReplaceTexts[n])) {
            stop = Stop::Invalid;
            break;
        }
        if (h == 0 || b == 0 || e == 0)
            dataError = true;

        std::string keyValue = info.Get("FileName" + std::to_string(n));
        entryNames[n] = EntryName(keyValue);
        if (!IsInsideGameDirectory(entryNames[n])) {
            stop = Stop::UnsafePath;
            stopText = keyValue;
            break;
        }
        const GamePathMatch match = lookup.Find(entryNames[n]);
        mod.TargetPaths[n] = match.ambiguity.empty() ? match.path : JoinGamePath(gamePath, entryNames[n]);
        if (!match.ambiguity.empty() || !FileExists(mod.TargetPaths[n])) {
            stop = Stop::FileNotFound;
            stopText = mod.TargetPaths[n];
            stopNote = match.ambiguity;
            break;
        }
        fileOf[n] = files.Open(mod.TargetPaths[n]);
    }

    // Then the searches, one batch per file, ignoring case.
    std::vector<bool> searchFound(ops, false), replaceFound(ops, false);
    {
        std::vector<std::vector<long>> opsOfFile(files.size());
        for (long n = 1; n < reached; ++n)
            opsOfFile[fileOf[n]].push_back(n);
        std::vector<std::string> loweredNeedles;
        for (std::size_t f = 0; f < files.size(); ++f) {
            if (opsOfFile[f].empty())
                continue;
            const std::string lowered = ToLowerAscii(files[f].text);
            loweredNeedles.clear();
            for (long n : opsOfFile[f]) {
                loweredNeedles.push_back(ToLowerAscii(mod.SearchTexts[n]));
                loweredNeedles.push_back(ToLowerAscii(mod.ReplaceTexts[n]));
            }
            std::vector<std::string_view> needles(loweredNeedles.begin(), loweredNeedles.end());
            auto found = FindFirstOccurrences(lowered, needles);
            for (std::size_t i = 0; i < opsOfFile[f].size(); ++i) {
                searchFound[opsOfFile[f][i]] = found[2 * i] != std::string_view::npos;
                replaceFound[opsOfFile[f][i]] = found[2 * i + 1] != std::string_view::npos;
            }
        }
    }

    for (long n = 1; n < reached; ++n) {
        // Each operation reads its file anew in the user's eyes: a file that cannot be read is
        // reported for every operation that names it, just before that operation's own message.
        ReportFileError(files[fileOf[n]].read, port);
        const bool missing = !searchFound[n] && !replaceFound[n];
        // An empty replace text occurs in every file that is not empty, so a deletion is in place
        // only once its search text is gone. A file that is empty or could not be read still
        // holds neither text: that stays a data error.
        const bool inPlace = mod.ReplaceTexts[n].empty() ? !missing && !searchFound[n] : replaceFound[n];
        if (missing) {
            dataError = true;
            port.Show("Data error in Search & Replace operation #" + std::to_string(n) +
                          ".  The text was not found in the specified file",
                      "Data Error", Icon::Critical, Buttons::Ok);
        }
        if (inPlace) {
            ++installed;
            mod.OpInstalled[n] = true;
        }
        list.Add(entryNames[n]);
    }

    switch (stop) {
    case Stop::None:
        break;
    case Stop::Invalid:
        return invalid();
    case Stop::UnsafePath:
        port.Show(kUnsafeFile + stopText, "Invalid File", Icon::Critical, Buttons::Ok);
        view.Enabled = false;
        return;
    case Stop::FileNotFound:
        port.Show("The file \"" + stopText + "\" was not found." + (stopNote.empty() ? "" : " " + stopNote),
                  "File Not Found.", Icon::Critical, Buttons::Ok);
        SetStatus(view, kStatusFileNotFound, "Error", false);
        return;
    }

    for (long m = 1; m <= mod.CreateFileCount; ++m) {
        std::string keyValue = info.Get("CreateFileName" + std::to_string(m));
        std::string name = EntryName(keyValue);
        if (!IsInsideGameDirectory(name)) {
            port.Show(kUnsafeFile + keyValue, "Invalid File", Icon::Critical, Buttons::Ok);
            view.Enabled = false;
            return;
        }
        const GamePathMatch match = lookup.Find(name);
        if (!match.ambiguity.empty()) {
            port.Show("The file \"" + JoinGamePath(gamePath, name) + "\" cannot be created. " +
                          match.ambiguity,
                      "File Not Found.", Icon::Critical, Buttons::Ok);
            SetStatus(view, kStatusFileNotFound, "Error", false);
            return;
        }
        mod.CreatePaths[m] = match.path;
        if (FileExists(mod.CreatePaths[m]))
            ++installed;
        long h = static_cast<long>(blocks.Header(BlockKind::Create, m));
        long b = 0, e = 0;
        if (h > 0)
            b = static_cast<long>(blocks.BeginAt(h));
        if (b > 0)
            e = static_cast<long>(blocks.EndAt(b));
        if (!BlockText(patch, b, e, mod.CreateTexts[m]))
            return invalid();
        list.Add("create: " + name);
    }

    if (dataError) {
        SetStatus(view, kStatusDataError, "Error", false);
        return;
    }
    long sum = static_cast<long>(mod.OpCount) + mod.CreateFileCount;
    if (sum > 32767)
        return invalid();
    if (installed == sum)
        SetStatus(view, kStatusAlreadyInstalled, "Un-Install", true);
    else if (installed < 1)
        SetStatus(view, kStatusNotInstalled, "Install", true);
    else
        SetStatus(view, kStatusPartial, "Install", true);
    if (view.Files.empty())
        SetStatus(view, kStatusNoFiles, "Error", false);
}

} // namespace zarn
