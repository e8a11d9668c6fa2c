#include "core/load_mod.h"

#include "common/ascii.h"
#include "common/code_page.h"
#include "common/parallel.h"
#include "common/platform_file.h"
#include "common/profile.h"
#include "common/text_file.h"
#include "core/block_locator.h"
#include "core/game_folder.h"
#include "core/game_paths.h"
#include "core/text_search.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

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
    // `hash` is TextHash(entry), worked out beforehand.
    void Add(std::size_t hash, const std::string& entry) {
        auto [first, last] = byHash_.equal_range(hash);
        for (auto it = first; it != last; ++it)
            if (files_[it->second] == entry)
                return;
        byHash_.emplace(hash, files_.size());
        files_.push_back(entry);
    }

private:
    std::vector<std::string>& files_;
    std::unordered_multimap<std::size_t, std::size_t> byHash_; // hash -> index in files_
};

std::size_t TextHash(std::string_view text) {
    return std::hash<std::string_view>{}(text);
}

// A game file, read once per run however many operations name it, by whatever spelling.
struct GameFile {
    std::string path; // the first spelling met
    FileResult read;
};

class GameFiles {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    // The file of a path opened before in this run (the file was there then), or npos. `hash` is
    // TextHash(path), worked out beforehand.
    std::size_t Find(std::size_t hash, const std::string& path) const {
        auto [first, last] = byHash_.equal_range(hash);
        for (auto it = first; it != last; ++it)
            if (it->second.first == path)
                return it->second.second;
        return npos;
    }
    // The file for an existing path not opened before; it is read later, together with the others.
    std::size_t Open(std::size_t hash, const std::string& path) {
        std::optional<platform::FileIdentity> id = platform::IdentityOf(path);
        std::size_t index = files_.size();
        if (id) {
            if (auto it = byId_.find(*id); it != byId_.end())
                index = it->second;
        }
        if (index == files_.size()) {
            files_.emplace_back();
            files_.back().path = path;
            if (id)
                byId_[*id] = index;
        }
        byHash_.emplace(hash, std::make_pair(path, index));
        return index;
    }
    GameFile& operator[](std::size_t i) { return files_[i]; }
    std::size_t size() const { return files_.size(); }

private:
    std::vector<GameFile> files_;
    std::unordered_multimap<std::size_t, std::pair<std::string, std::size_t>>
        byHash_; // path hash -> path, file
    std::map<platform::FileIdentity, std::size_t> byId_;
};

// Calls work(i) for every i below count, in chunks spread over a few threads.
void ForChunks(std::size_t count, const std::function<void(std::size_t)>& work) {
    ForEachIndexInChunks(count, 128, work);
}

// How the walk over the operations ended before its normal end.
enum class Stop { None, Invalid, FileNotFound, UnsafePath };

// When and what a mod-patch file was: another file, another size or another time of change.
struct Stamp {
    std::optional<platform::FileIdentity> id;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type changed{};
    bool operator==(const Stamp&) const = default;
};

std::optional<Stamp> StampOf(const std::string& path) {
    std::error_code ec;
    Stamp stamp;
    stamp.id = platform::IdentityOf(path);
    stamp.size = std::filesystem::file_size(path, ec);
    if (ec || !stamp.id)
        return std::nullopt;
    stamp.changed = std::filesystem::last_write_time(path, ec);
    if (ec)
        return std::nullopt;
    return stamp;
}

// The bytes of the mod-patch, read in one block.
struct PatchText {
    platform::FileBytes bytes;
    std::string_view view;
};

FileResult ReadPatch(const std::string& path, PatchText& out) {
    FileResult result = TryReadFile(path, out.bytes);
    out.view = out.bytes.View();
    return result;
}

} // namespace

// What a run took from the mod-patch that the lists do not hold.
struct PatchReading {
    std::string modFileName, gamePath;
    Stamp stamp;
    std::string title, description;
    std::vector<std::string> entryNames;  // by operation: the FileName value, one leading "\" removed
    std::vector<std::string> createNames; // by create operation, alike
    std::size_t ops = 0, creates = 0;     // the list sizes it left
    bool replaceMissing = false;          // some replace block was missing: a data error
};

void LoadMod(const std::string& modFileName, const std::string& gamePath, MessagePort& port, LoadedMod& mod,
             InstallerView& view) {
    // The mod-patch is read once; its keys come from that one text, and a failed read is reported
    // where the whole text is first needed. A file unchanged since the last run that got through,
    // with the lists as that run left them, is not read again: what it gave is still here.
    const std::optional<Stamp> stamp = StampOf(modFileName);
    std::shared_ptr<const PatchReading> again = std::move(mod.Reading);
    mod.Reading.reset();
    if (again && !(stamp && *stamp == again->stamp && again->modFileName == modFileName &&
                   again->gamePath == gamePath && again->ops == static_cast<std::size_t>(mod.OpCount) + 1 &&
                   again->creates == static_cast<std::size_t>(mod.CreateFileCount) + 1 &&
                   mod.SearchTexts.size() == again->ops && mod.ReplaceTexts.size() == again->ops &&
                   mod.TargetPaths.size() == again->ops && mod.CreatePaths.size() == again->creates &&
                   mod.CreateTexts.size() == again->creates))
        again.reset();
    PatchText patchText;
    std::string_view patch;
    FileResult patchRead;
    std::optional<ProfileSection> keys;
    std::optional<BlockIndex> blockIndex;
    if (!again)
        patchRead = ReadPatch(modFileName, patchText);
    patch = patchText.view;
    // The keys and the places of the blocks are independent of each other: worked out side by side.
    RunBoth([&] { keys.emplace(patch, "Info"); }, [&] { blockIndex.emplace(patch); });
    const ProfileSection& info = *keys;
    const BlockIndex& blocks = *blockIndex;

    auto invalid = [&] {
        port.Show(kInvalidPatch, "Invalid File", Icon::Critical, Buttons::Ok);
        view.Enabled = false;
    };

    bool dataError = false;
    long installed = 0;
    if (again) {
        view.Title = again->title;
        view.Description = again->description;
        mod.OpInstalled.assign(again->ops, false);
        dataError = again->replaceMissing;
    } else {
        mod.OpCount = 0;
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
        // The lists are made anew one after the other, operations first, and filled with "0" only
        // once all of them are made: a negative create count fails with the operation lists new and
        // empty.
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
    }
    const std::size_t ops = static_cast<std::size_t>(mod.OpCount) + 1;
    const std::size_t creates = static_cast<std::size_t>(mod.CreateFileCount) + 1;

    FileList list(view.Files);

    if (!again) {
        mod.SupportDir = info.Get("CopyPath");
        if (!mod.SupportDir.empty() && mod.SupportDir.back() == '\\')
            mod.SupportDir.pop_back();
    }
    if (!mod.SupportDir.empty()) {
        if (!IsSafeSupportDir(modFileName, mod.SupportDir, gamePath)) {
            port.Show(kUnsafeSupport + NativeFromPatch(mod.SupportDir), "Invalid File", Icon::Critical,
                      Buttons::Ok);
            view.Enabled = false;
            return;
        }
        if (!FolderExists(SupportDirPath(modFileName, mod.SupportDir))) {
            port.Show("This MOD is missing a required support directory: " + NativeFromPatch(mod.SupportDir),
                      "Error: Path not Found", Icon::Critical, Buttons::Ok);
            view.Enabled = false;
            return;
        }
    }

    ReportFileError(patchRead, port);
    if (IsUtf16(patch)) {
        port.Show(kUtf16Patch, "Data Error", Icon::Critical, Buttons::Ok);
        SetStatus(view, kStatusDataError, "Error", false);
        return;
    }

    // First walk: blocks, names and files of the operations, up to the first one that stops the run.
    // Nothing is shown yet, so that the searches of all operations on one file can run together.
    // What each operation needs is worked out for all of them at once, shared out over a few
    // threads; then the walk takes it over in order and stops where the plain walk would.
    struct OpPlan {
        bool searchWhole = false, replaceWhole = false, replaceMissing = false, inside = false;
        std::string search, replace, keyValue, entryName;
    };
    // The hashes of the names, for the walk's look-ups.
    std::vector<std::size_t> nameHash(ops, 0);
    std::vector<OpPlan> plans(again ? 0 : ops);
    ForChunks(again ? 0 : static_cast<std::size_t>(mod.OpCount), [&](std::size_t i) {
        const long n = static_cast<long>(i) + 1;
        OpPlan& plan = plans[n];
        long h = static_cast<long>(blocks.Header(BlockKind::Search, n));
        long b = 0, e = 0;
        if (h > 0)
            b = static_cast<long>(blocks.BeginAt(h));
        if (b > 0)
            e = static_cast<long>(blocks.EndAt(b));
        plan.searchWhole = BlockText(patch, b, e, plan.search);
        if (!plan.searchWhole)
            return;
        // The replace block starts from the search block's B and E: a missing header keeps both,
        // a header without a begin marker after it sets B to 0 and keeps E.
        h = static_cast<long>(blocks.Header(BlockKind::Replace, n));
        if (h > 0) {
            b = static_cast<long>(blocks.BeginAt(h));
            if (b > 0)
                e = static_cast<long>(blocks.EndAt(b));
        }
        plan.replaceWhole = BlockText(patch, b, e, plan.replace);
        plan.replaceMissing = h == 0 || b == 0 || e == 0;
        plan.keyValue = info.Get("FileName" + std::to_string(n));
        plan.entryName = EntryName(plan.keyValue);
        nameHash[n] = TextHash(plan.entryName);
        plan.inside = IsInsideGameDirectory(plan.entryName);
    });
    if (again) {
        ForChunks(static_cast<std::size_t>(mod.OpCount),
                  [&](std::size_t i) { nameHash[i + 1] = TextHash(again->entryNames[i + 1]); });
    }

    std::vector<std::size_t> fileOf(ops, 0);
    std::vector<std::string> entryNames(ops);
    bool replaceMissing = false;
    GameFiles files;
    GamePathLookup lookup(gamePath);
    std::unordered_multimap<std::size_t, long> byName; // name hash -> first operation of that name
    Stop stop = Stop::None;
    std::string stopText, stopNote;
    long reached = 1; // operations 1 .. reached-1 were walked in full
    for (long n = 1; n <= mod.OpCount; ++n, reached = n) {
        if (again) {
            // The texts and paths are in the lists already.
            entryNames[n] = again->entryNames[n];
        } else {
            OpPlan& plan = plans[n];
            if (!plan.searchWhole) {
                stop = Stop::Invalid;
                break;
            }
            mod.SearchTexts[n] = std::move(plan.search);
            if (!plan.replaceWhole) {
                stop = Stop::Invalid;
                break;
            }
            mod.ReplaceTexts[n] = std::move(plan.replace);
            if (plan.replaceMissing)
                dataError = replaceMissing = true;
            entryNames[n] = std::move(plan.entryName);
            if (!plan.inside) {
                stop = Stop::UnsafePath;
                stopText = plan.keyValue;
                break;
            }
        }
        // A name met before in this run was found then, in a file that was there.
        if (auto [first, last] = byName.equal_range(nameHash[n]); first != last) {
            auto it = std::find_if(first, last,
                                   [&](const auto& e) { return entryNames[e.second] == entryNames[n]; });
            if (it != last) {
                mod.TargetPaths[n] = mod.TargetPaths[it->second];
                fileOf[n] = fileOf[it->second];
                continue;
            }
        }
        // Names that do not exist as written are looked up ignoring letter case, part by part.
        const GamePathMatch match = lookup.Find(entryNames[n]);
        mod.TargetPaths[n] = match.ambiguity.empty() ? match.path : SpeltGamePath(gamePath, entryNames[n]);
        if (!match.ambiguity.empty() || !FileExists(mod.TargetPaths[n])) {
            stop = Stop::FileNotFound;
            stopText = mod.TargetPaths[n];
            stopNote = match.ambiguity;
            break;
        }
        const std::size_t pathHash = TextHash(mod.TargetPaths[n]);
        std::size_t file = files.Find(pathHash, mod.TargetPaths[n]);
        if (file == GameFiles::npos)
            file = files.Open(pathHash, mod.TargetPaths[n]);
        fileOf[n] = file;
        byName.emplace(nameHash[n], n);
    }
    plans = {};
    if (again && stop == Stop::FileNotFound) {
        // As a run that took the file apart anew leaves them: nothing after the missing file.
        for (long n = reached + 1; n <= mod.OpCount; ++n)
            for (auto* texts : {&mod.SearchTexts, &mod.ReplaceTexts, &mod.TargetPaths})
                (*texts)[n] = "0";
        for (long m = 1; m <= mod.CreateFileCount; ++m)
            mod.CreatePaths[m] = mod.CreateTexts[m] = "0";
    }

    // Then every file is read and searched, all texts of its operations together, ignoring case;
    // the files are independent of each other, so they are shared out over a few threads.
    std::vector<bool> searchFound(ops, false), replaceFound(ops, false);
    {
        std::vector<std::vector<long>> opsOfFile(files.size());
        for (long n = 1; n < reached; ++n)
            opsOfFile[fileOf[n]].push_back(n);
        std::vector<std::vector<std::size_t>> found(files.size());
        ForEachIndex(files.size(), [&](std::size_t f) {
            // Only what is found is kept, not the text: the install reads the file anew.
            std::string text;
            files[f].read = TryReadFile(files[f].path, text);
            std::vector<std::string_view> needles;
            needles.reserve(2 * opsOfFile[f].size());
            for (long n : opsOfFile[f]) {
                needles.push_back(mod.SearchTexts[n]);
                needles.push_back(mod.ReplaceTexts[n]);
            }
            found[f] = FindFirstOccurrences(text, needles, Case::IgnoreAscii);
        });
        for (std::size_t f = 0; f < files.size(); ++f) {
            for (std::size_t i = 0; i < opsOfFile[f].size(); ++i) {
                searchFound[opsOfFile[f][i]] = found[f][2 * i] != std::string_view::npos;
                replaceFound[opsOfFile[f][i]] = found[f][2 * i + 1] != std::string_view::npos;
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
        list.Add(nameHash[n], entryNames[n]);
    }

    switch (stop) {
    case Stop::None:
        break;
    case Stop::Invalid:
        return invalid();
    case Stop::UnsafePath:
        port.Show(kUnsafeFile + NativeFromPatch(stopText), "Invalid File", Icon::Critical, Buttons::Ok);
        view.Enabled = false;
        return;
    case Stop::FileNotFound:
        port.Show("The file \"" + stopText + "\" was not found." + (stopNote.empty() ? "" : " " + stopNote),
                  "File Not Found.", Icon::Critical, Buttons::Ok);
        SetStatus(view, kStatusFileNotFound, "Error", false);
        return;
    }

    // The create operations alike: their keys and blocks worked out together, their names found in
    // order (the look-up plans the folders still to be made), then whether each file is there.
    struct CreatePlan {
        bool inside = false, exists = false, whole = false;
        std::string keyValue, name, text, entry;
        std::size_t entryHash = 0;
    };
    std::vector<CreatePlan> creations(creates);
    ForChunks(static_cast<std::size_t>(mod.CreateFileCount), [&](std::size_t i) {
        const long m = static_cast<long>(i) + 1;
        CreatePlan& plan = creations[m];
        if (again) {
            plan.inside = plan.whole = true;
            plan.name = again->createNames[m];
        } else {
            plan.keyValue = info.Get("CreateFileName" + std::to_string(m));
            plan.name = EntryName(plan.keyValue);
            plan.inside = IsInsideGameDirectory(plan.name);
            if (!plan.inside)
                return;
            long h = static_cast<long>(blocks.Header(BlockKind::Create, m));
            long b = 0, e = 0;
            if (h > 0)
                b = static_cast<long>(blocks.BeginAt(h));
            if (b > 0)
                e = static_cast<long>(blocks.EndAt(b));
            plan.whole = BlockText(patch, b, e, plan.text);
        }
        plan.entry = "create: " + plan.name;
        plan.entryHash = TextHash(plan.entry);
    });
    long lastWhole = 0; // creates 1 .. lastWhole got their paths; the one after it, if any, is not whole
    for (long m = 1; m <= mod.CreateFileCount; ++m) {
        CreatePlan& plan = creations[m];
        if (!plan.inside) {
            port.Show(kUnsafeFile + NativeFromPatch(plan.keyValue), "Invalid File", Icon::Critical,
                      Buttons::Ok);
            view.Enabled = false;
            return;
        }
        const GamePathMatch match = lookup.Find(plan.name);
        if (!match.ambiguity.empty()) {
            if (again) // as a run that took the file apart anew leaves them
                for (long later = m; later <= mod.CreateFileCount; ++later)
                    mod.CreatePaths[later] = mod.CreateTexts[later] = "0";
            port.Show("The file \"" + SpeltGamePath(gamePath, plan.name) + "\" cannot be created. " +
                          match.ambiguity,
                      "File Not Found.", Icon::Critical, Buttons::Ok);
            SetStatus(view, kStatusFileNotFound, "Error", false);
            return;
        }
        mod.CreatePaths[m] = match.path;
        if (!plan.whole)
            return invalid();
        if (!again)
            mod.CreateTexts[m] = std::move(plan.text);
        list.Add(plan.entryHash, plan.entry);
        lastWhole = m;
    }
    ForChunks(static_cast<std::size_t>(lastWhole),
              [&](std::size_t i) { creations[i + 1].exists = FileExists(mod.CreatePaths[i + 1]); });
    for (long m = 1; m <= lastWhole; ++m)
        installed += creations[m].exists;

    // Every operation was gone through: what the next run on the same unchanged file can take over.
    if (again) {
        mod.Reading = std::move(again);
    } else if (stamp && patchRead) {
        auto reading = std::make_shared<PatchReading>();
        reading->modFileName = modFileName;
        reading->gamePath = gamePath;
        reading->stamp = *stamp;
        reading->title = view.Title;
        reading->description = view.Description;
        reading->entryNames = std::move(entryNames);
        reading->createNames.resize(creates);
        for (long m = 1; m <= mod.CreateFileCount; ++m)
            reading->createNames[m] = std::move(creations[m].name);
        reading->ops = ops;
        reading->creates = creates;
        reading->replaceMissing = replaceMissing;
        mod.Reading = std::move(reading);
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
