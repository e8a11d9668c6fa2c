/*
 * Analyses a mod-patch against a game folder, then installs or un-installs it. LoadMod parses keys
 * and text blocks into LoadedMod, compares each operation's two texts with its target file, and
 * condenses the outcome into the view's status, action and enabled flag. cmdMOD_Click relies on
 * that result: the view's Action sets the direction, the lists supply paths and texts, and
 * OpInstalled marks operations to skip. It therefore needs a LoadMod on the same mod and view
 * first, and it runs LoadMod again at its end so that the view matches the files.
 */
#include "reference_patcher.h"

#include "common/ascii.h"
#include "common/profile.h"
#include "common/safe_write.h"
#include "common/text_file.h"
#include "core/game_folder.h"
#include "core/game_paths.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>

namespace zarn::reference {
namespace {

constexpr std::size_t npos = std::string::npos;

// The action is more than a button label: cmdMOD_Click compares it with "Install" to choose the
// direction, so a changed wording here changes what a click does.
void SetStatus(InstallerView& view, const char* status, const char* action, bool enabled) {
    view.Status = status;
    view.Action = action;
    view.Enabled = enabled;
}

// The first occurrence of `what` in `text` from the start, as a position from 0; an empty text is
// found at the start of any text that is not empty.
std::size_t Find(const std::string& text, const std::string& what) {
    // std::string::find would report an empty text at 0 even in an empty string; this case makes
    // an empty file count as holding nothing.
    if (what.empty())
        return text.empty() ? npos : 0;
    return text.find(what);
}

// One block of the mod-patch: its header, then the begin marker at or after it, then the end marker
// at or after that, each searched in the lower-cased text from where the step before left off.
// Positions count from 1, 0 for not found.
struct Located {
    long h = 0, b = 0, e = 0;
};

// Takes and returns positions that count from 1, so 0 is free to mean not found: "b" in "ab"
// searched from 1 is at index 1 and comes back as 2.
long FindFrom(const std::string& lower, const std::string& what, long from) {
    const std::size_t at = lower.find(what, static_cast<std::size_t>(from > 0 ? from - 1 : 0));
    return at == npos ? 0 : static_cast<long>(at) + 1;
}

// The E - B - 13 characters from B + 11; false when that length is negative.
bool Text(const std::string& patch, long b, long e, std::string& out) {
    // The marker **begin** fills 9 characters and a two-character line break follows, so the text
    // starts at B + 11; another line break stands before the end marker. With B = 1 and the text
    // "ab", the end marker is at 16 and the length is 16 - 1 - 13 = 2. An empty block gives 0,
    // which is valid, while markers that were not found (B = E = 0) give -13.
    const long length = e - b - 13;
    if (length < 0)
        return false;
    // Turns the position into an index from 0. The size check below is needed because substr
    // throws when the start lies past the end.
    const auto start = static_cast<std::size_t>(b + 11 - 1);
    out = start >= patch.size() ? std::string() : patch.substr(start, static_cast<std::size_t>(length));
    return true;
}

std::string Key(const std::string& modFileName, const std::string& key) {
    return ReadINI(modFileName, "Info", key);
}

// The same game file under any spelling of its path.
struct SameFile {
    // Stays empty when no identity could be had for the path; such an entry then matches by its
    // exact spelling only.
    std::optional<platform::FileIdentity> id;
    std::string path;
    bool Is(const std::string& other) const {
        if (other == path)
            return true;
        // Both identities must exist before they are compared, or two different paths without an
        // identity would compare equal as empty optionals and share one error slot.
        const std::optional<platform::FileIdentity> otherId = platform::IdentityOf(other);
        return id && otherId && *id == *otherId;
    }
};

} // namespace

// Works in a fixed order: counts, list sizes, support directory, operations, created files,
// status. A return on the way leaves the view disabled and the lists filled only as far as the
// loops came.
void LoadMod(const std::string& modFileName, const std::string& gamePath, MessagePort& port, LoadedMod& mod,
             InstallerView& view) {
    // Only disables the view; Status and Action keep what they held before the call.
    auto invalid = [&] {
        port.Show("Patch file is invalid. Please load a valid ZARN mod-patch.", "Invalid File",
                  Icon::Critical, Buttons::Ok);
        view.Enabled = false;
    };
    mod.OpCount = 0;
    bool dataError = false;
    long installed = 0;
    view.Title = Key(modFileName, "Title");
    view.Description = Key(modFileName, "Description");
    try {
        // Both counts are parsed before a list is resized, so a value that is not a number or
        // overflows ends the load with the lists still as the caller passed them.
        mod.OpCount = INIValueToInt(Key(modFileName, "NumOperations"));
        mod.CreateFileCount = INIValueToInt(Key(modFileName, "NumCreate"));
    } catch (const NotANumber&) {
        return invalid();
    } catch (const Overflow&) {
        return invalid();
    }
    if (mod.OpCount < 0)
        return invalid();
    // One slot more than there are operations, because they are numbered from 1 and index the
    // lists directly.
    const auto ops = static_cast<std::size_t>(mod.OpCount) + 1;
    // "0" is the filler of a slot that has not been read yet; after an early return the later
    // slots still hold it.
    mod.SearchTexts.assign(ops, "0");
    mod.ReplaceTexts.assign(ops, "0");
    mod.TargetPaths.assign(ops, "0");
    mod.OpInstalled.assign(ops, false);
    if (mod.CreateFileCount < 0) {
        // The operation lists are new and still empty.
        for (auto* list : {&mod.SearchTexts, &mod.ReplaceTexts, &mod.TargetPaths})
            list->assign(ops, "");
        return invalid();
    }
    const auto creates = static_cast<std::size_t>(mod.CreateFileCount) + 1;
    mod.CreatePaths.assign(creates, "0");
    mod.CreateTexts.assign(creates, "0");
    // Slot 0 belongs to no operation or created file, so it gets an empty text instead of the
    // filler.
    for (auto* list :
         {&mod.SearchTexts, &mod.ReplaceTexts, &mod.TargetPaths, &mod.CreatePaths, &mod.CreateTexts})
        (*list)[0].clear();

    view.Files.clear();
    // Several operations may change one file, yet it is listed once, at the place where it was
    // first named. The comparison is by exact spelling.
    auto add = [&](const std::string& entry) {
        if (std::find(view.Files.begin(), view.Files.end(), entry) == view.Files.end())
            view.Files.push_back(entry);
    };

    mod.SupportDir = Key(modFileName, "CopyPath");
    // Takes off a single trailing backslash, so "extra\" becomes "extra". A value of just "\"
    // becomes empty and counts as no support directory.
    if (!mod.SupportDir.empty() && mod.SupportDir.back() == '\\')
        mod.SupportDir.pop_back();
    if (!mod.SupportDir.empty()) {
        // The location is checked before the disk is asked whether the folder exists, so a
        // directory outside the mod's own folder is refused either way.
        if (!IsSafeSupportDir(modFileName, mod.SupportDir, gamePath)) {
            port.Show("This mod-patch names a support directory outside its own folder: " + mod.SupportDir,
                      "Invalid File", Icon::Critical, Buttons::Ok);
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

    const std::string patch = ReadFileText(modFileName, port);
    // Markers are searched in the lower-cased copy but texts are cut from the original, so
    // lower-casing must keep every position where it was.
    const std::string lower = ToLowerAscii(patch);
    // The closing bracket is part of the searched header, which keeps "[search1]" from matching
    // "[search10]". When a step finds nothing, the later ones are skipped and their positions stay
    // 0 in a fresh Located, which Text then refuses.
    auto locate = [&](const std::string& kind, long number, Located& at) {
        at.h = FindFrom(lower, "[" + kind + std::to_string(number) + "]", 1);
        if (at.h > 0)
            at.b = FindFrom(lower, "**begin**", at.h);
        if (at.b > 0)
            at.e = FindFrom(lower, "**end**", at.b);
    };

    GamePathLookup lookup(gamePath);
    for (long n = 1; n <= mod.OpCount; ++n) {
        Located at;
        locate("search", n, at);
        if (!Text(patch, at.b, at.e, mod.SearchTexts[n]))
            return invalid();
        // The replace block starts from the search block's B and E.
        Located replace = at;
        // Without a replace header, B and E still point at the search block, so the replace text
        // becomes a copy of the search text and the data error below is set. A header with a begin
        // marker but no end marker gives E = 0 and makes the patch invalid instead.
        replace.h = FindFrom(lower, "[replace" + std::to_string(n) + "]", 1);
        if (replace.h > 0) {
            replace.b = FindFrom(lower, "**begin**", replace.h);
            if (replace.b > 0)
                replace.e = FindFrom(lower, "**end**", replace.b);
        }
        if (!Text(patch, replace.b, replace.e, mod.ReplaceTexts[n]))
            return invalid();
        // Only noted here, so that the remaining operations are still examined and can report
        // their own problems before the status is set after both loops.
        if (replace.h == 0 || replace.b == 0 || replace.e == 0)
            dataError = true;

        const std::string keyValue = Key(modFileName, "FileName" + std::to_string(n));
        const std::string name(EntryName(keyValue));
        // Checked before the name is looked up or read from disk. The message quotes the raw key
        // value, not the name taken from it.
        if (!IsInsideGameDirectory(name)) {
            port.Show("This mod-patch names a path outside the game directory: " + keyValue, "Invalid File",
                      Icon::Critical, Buttons::Ok);
            view.Enabled = false;
            return;
        }
        // A name that does not exist as written is looked up ignoring letter case.
        const GamePathMatch match = lookup.Find(name);
        // An ambiguous match offers no single file, so the path as written is kept and serves the
        // message below.
        mod.TargetPaths[n] = match.ambiguity.empty() ? match.path : JoinGamePath(gamePath, name);
        if (!match.ambiguity.empty() || !FileExists(mod.TargetPaths[n])) {
            port.Show("The file \"" + mod.TargetPaths[n] + "\" was not found." +
                          (match.ambiguity.empty() ? "" : " " + match.ambiguity),
                      "File Not Found.", Icon::Critical, Buttons::Ok);
            SetStatus(view, kStatusFileNotFound, "Error", false);
            return;
        }
        // Both sides are lower-cased, so an operation counts as found in any ASCII letter case,
        // whereas the splice in cmdMOD_Click needs the exact letters.
        const std::string text = ToLowerAscii(ReadFileText(mod.TargetPaths[n], port));
        const bool searchFound = Find(text, ToLowerAscii(mod.SearchTexts[n])) != npos;
        const bool replaceFound = Find(text, ToLowerAscii(mod.ReplaceTexts[n])) != npos;
        // An empty replace text is found in any file that is not empty, so a deletion is missing
        // only when its file is empty.
        const bool missing = !searchFound && !replaceFound;
        if (missing) {
            dataError = true;
            port.Show("Data error in Search & Replace operation #" + std::to_string(n) +
                          ".  The text was not found in the specified file",
                      "Data Error", Icon::Critical, Buttons::Ok);
        }
        // A deletion is in place once its search text is gone from a file that holds anything.
        const bool inPlace = mod.ReplaceTexts[n].empty() ? !missing && !searchFound : replaceFound;
        if (inPlace) {
            ++installed;
            mod.OpInstalled[n] = true;
        }
        add(name);
    }

    for (long m = 1; m <= mod.CreateFileCount; ++m) {
        const std::string keyValue = Key(modFileName, "CreateFileName" + std::to_string(m));
        const std::string name(EntryName(keyValue));
        if (!IsInsideGameDirectory(name)) {
            port.Show("This mod-patch names a path outside the game directory: " + keyValue, "Invalid File",
                      Icon::Critical, Buttons::Ok);
            view.Enabled = false;
            return;
        }
        // The same lookup serves created files: a path that differs from an existing one only in
        // letter case resolves through it, and an ambiguous one stops the load.
        const GamePathMatch match = lookup.Find(name);
        if (!match.ambiguity.empty()) {
            port.Show("The file \"" + JoinGamePath(gamePath, name) + "\" cannot be created. " +
                          match.ambiguity,
                      "File Not Found.", Icon::Critical, Buttons::Ok);
            SetStatus(view, kStatusFileNotFound, "Error", false);
            return;
        }
        mod.CreatePaths[m] = match.path;
        // Existence alone counts as installed; the content is not compared with the create text.
        if (FileExists(mod.CreatePaths[m]))
            ++installed;
        Located at;
        locate("create", m, at);
        if (!Text(patch, at.b, at.e, mod.CreateTexts[m]))
            return invalid();
        add("create: " + name);
    }

    // Comes before the counts are judged, because a data error must disable the action even when
    // other operations are in place.
    if (dataError) {
        SetStatus(view, kStatusDataError, "Error", false);
        return;
    }
    const long sum = static_cast<long>(mod.OpCount) + mod.CreateFileCount;
    if (sum > 32767)
        return invalid();
    // With 3 operations and 1 created file the sum is 4: 4 installed offers the un-install, 0 a
    // plain install, and 1 to 3 a partial status whose install skips the operations already in
    // place.
    if (installed == sum)
        SetStatus(view, kStatusAlreadyInstalled, "Un-Install", true);
    else if (installed < 1)
        SetStatus(view, kStatusNotInstalled, "Install", true);
    else
        SetStatus(view, kStatusPartial, "Install", true);
    // Must come last: with no operations and no created files, 0 == 0 has just set "already
    // installed", which this replaces.
    if (view.Files.empty())
        SetStatus(view, kStatusNoFiles, "Error", false);
}

// Each operation reads, splices and writes its file before the next begins, so later operations on
// the same file see the earlier changes. A failing operation is recorded and the rest go on.
void cmdMOD_Click(const std::string& modFileName, const std::string& gamePath, MessagePort& port,
                  LoadedMod& mod, InstallerView& view) {
    if (!view.Enabled)
        return;
    const bool install = view.Action == "Install";
    // Failures are told per file, in the order the files are first named, and then all together
    // in the order of the operations.
    std::vector<SameFile> files;
    std::vector<std::string> readErrors, writeErrors;
    // Returns the index of the file's error slot and adds one at first sight. The three vectors
    // grow together, so one index fits them all.
    auto fileOf = [&](const std::string& path) {
        for (std::size_t f = 0; f < files.size(); ++f)
            if (files[f].Is(path))
                return f;
        files.push_back({platform::IdentityOf(path), path});
        readErrors.emplace_back();
        writeErrors.emplace_back();
        return files.size() - 1;
    };
    std::vector<std::pair<long, std::string>> failures;
    std::vector<long> deletions;
    // Registers the files up front, so read errors are shown in the order in which the operations
    // name the files, whichever one fails first.
    for (long n = 1; n <= mod.OpCount; ++n)
        fileOf(mod.TargetPaths[n]);

    for (long n = 1; n <= mod.OpCount; ++n) {
        if (install && mod.OpInstalled[n])
            continue;
        if (!install) {
            mod.OpInstalled[n] = false;
            // An empty replacement leaves no trace to search for; Find would report position 0 and
            // the search text would be put at the start of the file.
            if (mod.ReplaceTexts[n].empty()) {
                deletions.push_back(n);
                continue;
            }
        }
        // The un-install is the same splice with the two texts exchanged.
        const std::string& from = install ? mod.SearchTexts[n] : mod.ReplaceTexts[n];
        const std::string& to = install ? mod.ReplaceTexts[n] : mod.SearchTexts[n];
        const std::string& path = mod.TargetPaths[n];
        std::string text;
        if (FileResult read = TryReadFile(path, text); !read) {
            // Later failures on the same file overwrite the slot, so a file shows one message
            // however many operations failed on it, while the failures list keeps one line per
            // operation.
            readErrors[fileOf(path)] = read.error;
            failures.emplace_back(n, "Search & Replace operation #" + std::to_string(n) + ": " + read.error);
            continue;
        }
        const std::size_t at = Find(text, from);
        if (at == npos) {
            failures.emplace_back(n, "Search & Replace operation #" + std::to_string(n) + ": the " +
                                         (install ? "text to search for" : "replacement text") +
                                         " was not found in \"" + path + "\"");
            continue;
        }
        // Changes the first occurrence only; equal texts further on are left for later operations.
        text.replace(at, from.size(), to);
        // Binary mode keeps the line breaks exactly as they were read, since text mode would
        // translate them on Windows.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    if (install) {
        for (long m = 1; m <= mod.CreateFileCount; ++m) {
            const std::string& path = mod.CreatePaths[m];
            std::error_code ec;
            // The target may lie in a folder that does not exist yet. The error_code overload
            // keeps a failure here from throwing out of the loop.
            std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
            std::ofstream(path, std::ios::binary | std::ios::trunc) << mod.CreateTexts[m];
        }
    }

    for (const std::string& error : readErrors)
        if (!error.empty())
            port.Show(error, "Error!", Icon::Critical, Buttons::Ok);
    std::stable_sort(failures.begin(), failures.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    if (!deletions.empty()) {
        std::string numbers;
        // Builds "#2, #5" for the message below, whose wording follows the count.
        for (long n : deletions)
            numbers += (numbers.empty() ? "#" : ", #") + std::to_string(n);
        const bool one = deletions.size() == 1;
        port.Show(std::string(one ? "Search & Replace operation " : "Search & Replace operations ") +
                      numbers + (one ? " deletes" : " delete") +
                      " text. The un-install cannot know where that text stood, so it leaves " +
                      (one ? "that change" : "those changes") + " in place.",
                  kInstallerTitle, Icon::None, Buttons::Ok);
    }
    if (failures.empty()) {
        port.Show(install ? "Install Completed" : "Un-Install Completed", kInstallerTitle, Icon::None,
                  Buttons::Ok);
    } else {
        std::string text = std::string(install ? "Install" : "Un-Install") +
                           " finished with errors. These operations or files failed:";
        for (const auto& [key, line] : failures)
            text += "\n" + line;
        port.Show(text, kInstallerTitle, Icon::Critical, Buttons::Ok);
    }
    // The qualified name binds to this namespace's function and rules out argument-dependent
    // lookup of another LoadMod.
    reference::LoadMod(modFileName, gamePath, port, mod, view);
}

} // namespace zarn::reference
