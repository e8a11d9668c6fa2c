/*
 * Works out in memory what installing or un-installing a mod-patch would do to the game's files,
 * and turns the result into diffs and rows of text. Planner gives each file a before and an after
 * text; the support copy, the operations and the created files then change the after text in that
 * order, so each stage starts from what the earlier ones left. A blocked or incomplete plan takes
 * a path of its own that only reports states. Rows refer to files by index into the preview's
 * list, so they hold only for the preview they were made from.
 */
#include "core/mod_preview.h"

#include "common/platform_file.h"
#include "common/text_file.h"
#include "core/game_paths.h"
#include "core/splice.h"
#include "core/unified_diff.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <variant>

namespace zarn {
namespace {

// Counts without overlap, since the search goes on behind each hit: "aa" is found twice in "aaaa"
// but once in "aaa".
std::size_t Occurrences(std::string_view text, std::string_view needle) {
    // An empty needle is found without moving the search on, so the loop below would never end.
    if (needle.empty())
        return text.empty() ? 0 : 1;
    std::size_t count = 0;
    for (std::size_t p = text.find(needle); p != std::string_view::npos;
         p = text.find(needle, p + needle.size()))
        ++count;
    return count;
}

class Planner {
public:
    Planner(const ModPlan& plan, ModAction action) : plan_(plan) {
        preview_.install = action == ModAction::Install;
    }
    ModPreview Run() {
        if (!plan_.blocked.empty() || !plan_.complete)
            return StatesOnly();
        CopySupport();
        Operations();
        Creates();
        // Moves the result out, so a Planner is good for one Run.
        return std::move(preview_);
    }

private:
    // The file of a path, read at first use; files are told apart by identity, so two spellings of
    // one file are one file.
    std::size_t FileOf(const std::string& path, const std::string& name) {
        // Where no identity is to be had the path text is the key, so two spellings of such a path
        // make two entries.
        const std::optional<platform::FileIdentity> id = platform::IdentityOf(path);
        Key key = id ? Key(*id) : Key(path);
        // The path and name of the first caller stay; a later stage gets the same index and goes
        // on from the text already in after.
        if (auto it = byKey_.find(key); it != byKey_.end())
            return it->second;
        PreviewFile file;
        file.path = path;
        file.name = name;
        file.exists = FileExists(path);
        if (file.exists)
            TryReadFile(path, file.before);
        file.after = file.before;
        preview_.files.push_back(std::move(file));
        // Callers get an index, not a reference, because a later push_back may move the elements
        // of files.
        return byKey_[key] = preview_.files.size() - 1;
    }
    std::size_t FileOf(const std::string& path) { return FileOf(path, NameOf(path)); }
    std::string NameOf(const std::string& path) const {
        const std::string prefix = JoinGamePath(plan_.gamePath, "");
        // With a prefix of "/g/", "/g/data/a.txt" becomes "data/a.txt"; a path that does not start
        // with the prefix stays whole.
        std::string name = path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
        std::replace(name.begin(), name.end(), '\\', '/');
        return name;
    }
    ModPreview StatesOnly();
    void CopySupport();
    void Operations();
    void Operation(long n, OperationPreview& op);
    void Creates();

    using Key = std::variant<platform::FileIdentity, std::string>;
    // Held by reference, so the plan must outlive the Planner.
    const ModPlan& plan_;
    ModPreview preview_;
    std::map<Key, std::size_t> byKey_;
};

// The support directory listed as the action lists it; the first entry the action would stop at
// ends the listing with the action's own reason.
void Planner::CopySupport() {
    preview_.supportDir = plan_.supportDir;
    if (plan_.supportDir.empty())
        return;
    std::vector<SupportEntry> entries;
    if (!ListSupportTree(plan_, entries, preview_.problem))
        return;
    for (const SupportEntry& entry : entries) {
        if (entry.kind == SupportEntry::Kind::Other) {
            // The files before this entry stay listed and Run still goes on to the operations;
            // problem alone tells that the copy ends here.
            preview_.problem = "Not a regular file: " + entry.from;
            return;
        }
        if (entry.kind == SupportEntry::Kind::Folder)
            continue;
        std::string content;
        if (FileResult read = TryReadFile(entry.from, content); !read) {
            preview_.problem = read.error;
            return;
        }
        const std::size_t f = FileOf(entry.to, entry.Name());
        // Only after changes: before keeps what the disk holds, and an operation on the same file
        // then works on the copied text.
        preview_.files[f].after = std::move(content);
        preview_.supportFiles.push_back(f);
    }
}

// Nothing would be applied: the operations as LoadMod found them, and no file to show.
ModPreview Planner::StatesOnly() {
    // This must not stay empty, because DetailsCaption and DetailsRows tell by it that nothing is
    // applied.
    preview_.blocked = plan_.blocked.empty() ? "loading did not get through this mod-patch." : plan_.blocked;
    preview_.supportDir = plan_.supportDir;
    // Operations are numbered from 1, so entry 0 is passed over.
    for (long n = 1; n < static_cast<long>(plan_.ops.size()); ++n) {
        const PlannedOperation& planned = plan_.ops[n];
        OperationPreview op;
        op.number = n;
        op.file = planned.entryName;
        // The order of the tests counts: an operation without a target path is not checked,
        // whatever its other fields hold.
        if (planned.targetPath.empty())
            op.state = OpState::NotChecked;
        else if (planned.file < 0)
            op.state = OpState::FileMissing;
        else if (planned.inPlace)
            op.state = OpState::InPlace;
        else if (!planned.searchFound && !planned.replaceFound)
            op.state = OpState::NotFound;
        else
            op.state = OpState::NotInPlace;
        preview_.operations.push_back(std::move(op));
    }
    for (long m = 1; m < static_cast<long>(plan_.creates.size()); ++m) {
        CreatePreview c;
        c.number = m;
        c.file = plan_.creates[m].name;
        // Only a run that got through looked for the created files.
        c.checked = plan_.complete && !plan_.creates[m].path.empty();
        c.exists = c.checked && plan_.creates[m].exists;
        preview_.creates.push_back(std::move(c));
    }
    return std::move(preview_);
}

void Planner::Operations() {
    for (long n = 1; n < static_cast<long>(plan_.ops.size()); ++n) {
        OperationPreview op;
        op.number = n;
        op.file = plan_.ops[n].entryName;
        Operation(n, op);
        preview_.operations.push_back(std::move(op));
    }
}

void Planner::Operation(long n, OperationPreview& op) {
    const PlannedOperation& planned = plan_.ops[n];
    if (planned.targetPath.empty()) {
        op.state = OpState::NotChecked;
        return;
    }
    // Asked of the disk now and not taken from the plan, so a file deleted since loading shows as
    // missing.
    if (!FileExists(planned.targetPath)) {
        op.state = OpState::FileMissing;
        return;
    }
    const std::size_t f = FileOf(planned.targetPath);
    op.fileIndex = static_cast<long>(f);
    // The reference holds only while no file is added to the list, so FileOf must not be called
    // below this line.
    std::string& text = preview_.files[f].after;
    // inPlace is what loading found; the text is left alone and later operations see it unchanged.
    if (preview_.install && planned.inPlace) {
        op.state = OpState::InPlace;
        return;
    }
    if (!preview_.install && planned.replace.empty()) {
        op.state = OpState::Deletion; // where the deleted text stood cannot be known
        return;
    }
    // Each operation gets its splice on its own, so that its count and outcome can be told apart
    // from those of the others.
    const Splice splice =
        StepsOf(plan_, {n}, preview_.install ? ModAction::Install : ModAction::Uninstall).splices.front();
    // Counted before the splice changes the text. For "cat" in "cat cat" found is 2, one
    // replacement is made, and the state reads "found 2 times".
    op.found = Occurrences(text, splice.from);
    std::vector<bool> applied;
    text = ApplySplices(std::move(text), {splice}, applied);
    // The count goes before Deletion, so a deletion whose text occurs twice reports the count. An
    // un-install that finds its text once ends as InPlace: the replace text was there to be turned
    // back.
    if (!applied[0])
        op.state = OpState::NotFound;
    else if (op.found > 1)
        op.state = OpState::FoundTimes;
    else if (preview_.install && planned.replace.empty())
        op.state = OpState::Deletion;
    else
        op.state = preview_.install ? OpState::WillApply : OpState::InPlace;
}

void Planner::Creates() {
    for (long m = 1; m < static_cast<long>(plan_.creates.size()); ++m) {
        const PlannedCreate& planned = plan_.creates[m];
        CreatePreview c;
        c.number = m;
        c.file = planned.name;
        // Only an install lists the file; an un-install reports whether it is there and leaves
        // fileIndex at -1.
        if (!planned.path.empty()) {
            c.exists = FileExists(planned.path);
            if (preview_.install) {
                const std::size_t f = FileOf(planned.path);
                // The planned text takes the place of the whole file, including what a support
                // copy or an operation put into after.
                preview_.files[f].after = planned.text;
                c.fileIndex = static_cast<long>(f);
            }
        }
        preview_.creates.push_back(std::move(c));
    }
}

std::string Plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

ModPreview PreviewModAction(const ModPlan& plan, ModAction action) {
    return Planner(plan, action).Run();
}

std::string StateText(const OperationPreview& op) {
    // There is no default case, so a compiler can warn of a state left out; the return at the end
    // serves only a value outside the enum.
    switch (op.state) {
    case OpState::InPlace:
        return "in place";
    case OpState::WillApply:
        return "will be applied";
    case OpState::Deletion:
        return "deletion";
    case OpState::NotFound:
        return "text not found";
    case OpState::FoundTimes:
        return "found " + std::to_string(op.found) + " times";
    case OpState::FileMissing:
        return "file not found";
    case OpState::NotChecked:
        return "not checked";
    case OpState::NotInPlace:
        return "not in place";
    }
    return {};
}

std::string CreateStateText(const ModPreview& preview, const CreatePreview& c) {
    if (!c.checked)
        return "not checked";
    // Tested before install, so an install that writes over a file still reads "exists".
    if (c.exists)
        return "exists";
    return preview.install && c.fileIndex >= 0 ? "will be created" : "not there";
}

std::string FileDiff(const PreviewFile& file, DiffHeaders headers) {
    const std::string oldName = file.exists ? file.name : "/dev/null";
    // Comes before the search for NUL bytes, so an unchanged binary file gives no line.
    if (file.before == file.after)
        return {};
    if (file.before.find('\0') != std::string::npos || file.after.find('\0') != std::string::npos)
        return "Binary files " + oldName + " and " + file.name + " differ\n";
    if (headers == DiffHeaders::Names)
        return UnifiedDiff(file.before, file.after, oldName, file.name);
    // The new text bears the time it would be written at: now.
    const auto now = std::chrono::system_clock::now();
    // A file that is not there yet keeps the clock's zero time, the Unix epoch, by which GNU patch
    // knows a file that does not exist.
    std::chrono::system_clock::time_point changed{};
    if (file.exists) {
        std::error_code ec;
        const auto written = std::filesystem::last_write_time(platform::ToFsPath(file.path), ec);
        // A time that cannot be read does not stop the diff; the label gets the current time
        // instead.
        changed = ec ? now : std::chrono::file_clock::to_sys(written);
    }
    return UnifiedDiff(file.before, file.after, DiffLabel(oldName, changed), DiffLabel(file.name, now));
}

std::string PreviewDiff(const ModPreview& preview, DiffHeaders headers) {
    std::string out;
    for (const PreviewFile& file : preview.files)
        out += FileDiff(file, headers);
    return out;
}

std::vector<DetailsRow> DetailsRows(const ModPreview& preview) {
    std::vector<DetailsRow> rows;
    for (const OperationPreview& op : preview.operations) {
        DetailsRow row{std::to_string(op.number), op.file, StateText(op), {}};
        // With -1 the row's list stays empty, and RowDiff gives no text for it.
        if (op.fileIndex >= 0)
            row.files.push_back(static_cast<std::size_t>(op.fileIndex));
        rows.push_back(std::move(row));
    }
    for (const CreatePreview& c : preview.creates) {
        DetailsRow row{std::to_string(c.number), "create: " + c.file, CreateStateText(preview, c), {}};
        if (c.fileIndex >= 0)
            row.files.push_back(static_cast<std::size_t>(c.fileIndex));
        rows.push_back(std::move(row));
    }
    if (!preview.supportDir.empty()) {
        // blocked is tested first, then problem, so the count appears only when the whole tree was
        // gone through. After a problem the row still holds the files gathered up to it.
        DetailsRow row{"", "support: " + preview.supportDir,
                       !preview.blocked.empty() ? "not copied"
                       : preview.problem.empty()
                           ? Plural(preview.supportFiles.size(), "file to copy", "files to copy")
                           : "cannot be copied",
                       preview.supportFiles};
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string DetailsCaption(const ModPreview& preview) {
    if (!preview.blocked.empty())
        return "Nothing to apply: " + preview.blocked;
    std::string caption = preview.install ? "What Install would change:" : "What Un-Install would change:";
    if (!preview.problem.empty())
        caption += " the support directory cannot be copied (" + preview.problem + "), so it would stop.";
    return caption;
}

std::string RowDiff(const ModPreview& preview, const DetailsRow& row) {
    std::string out;
    // The whole diff of the file is shown, not one operation's share, so two operations on one
    // file give the same text.
    for (std::size_t f : row.files)
        out += FileDiff(preview.files[f]);
    return out;
}

} // namespace zarn
