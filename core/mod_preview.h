#pragma once

#include "core/load_mod.h"
#include "core/mod_plan.h"

#include <cstddef>
#include <string>
#include <vector>

namespace zarn {

// One file that the install or un-install would write, before and after.
struct PreviewFile {
    std::string path;    // the full path
    std::string name;    // relative to the game directory, "/" between its parts
    bool exists = false; // the file is there now
    std::string before, after;
};

enum class OpState {
    InPlace,     // its replace text is in the file: install passes over it, un-install turns it back
    WillApply,   // install replaces the search text
    Deletion,    // an empty replace text: install deletes the search text, un-install leaves it deleted
    NotFound,    // the text to replace is not in the file (exact comparison), so nothing changes
    FoundTimes,  // the text to replace occurs more than once: only the first occurrence changes
    FileMissing, // the file of the operation is not there
    NotChecked,  // loading stopped before this operation
    NotInPlace,  // nothing to apply: its search text is in the file, its replace text is not
};

struct OperationPreview {
    long number = 0;
    std::string file; // the FileName value as the patch writes it, one leading "\" removed
    OpState state = OpState::NotChecked;
    std::size_t found = 0; // occurrences of the text to replace, when checked
    long fileIndex = -1;   // into ModPreview::files; -1 when there is no file
};

struct CreatePreview {
    long number = 0;
    std::string file; // the CreateFileName value as the patch writes it, one leading "\" removed
    bool exists = false;
    bool checked = true; // false when loading stopped before it looked for the file
    long fileIndex = -1; // -1 when the action does not write it (un-install) or loading stopped before
};

// What the action button would do, rendered from the plan that LoadMod made and the files as they are
// now, with the same steps as the action: the support directory copied first (listed as the action
// lists it), then every edited file with its operations in order (the same splices), then the
// created files. Nothing is written.
struct ModPreview {
    bool install = true;
    std::vector<PreviewFile> files; // support files, then edited, then created files; each file once
    std::vector<OperationPreview> operations;
    std::vector<CreatePreview> creates;
    std::string supportDir;                // the CopyPath value; empty for none
    std::vector<std::size_t> supportFiles; // into files
    std::string problem; // set when the support directory cannot be read: the action would stop
    // Set when the action cannot run (ModPlan::blocked): nothing to apply, no file listed, and each
    // operation's state as LoadMod left it.
    std::string blocked;
};

// A plan the action cannot run on (one of an early end or a data error) gives the states alone.
ModPreview PreviewModAction(const ModPlan& plan, ModAction action);
// The same for the plan that LoadMod left in `mod` for that mod-patch and game directory: an install
// or an un-install.
inline ModPreview PreviewModAction(const std::string& /*modFileName*/, const std::string& /*gamePath*/,
                                   const LoadedMod& mod, bool install) {
    return PreviewModAction(mod.Plan, install ? ModAction::Install : ModAction::Uninstall);
}

// "in place", "will be applied", "deletion", "text not found", "found 3 times",
// "file not found", "not checked", "not in place".
std::string StateText(const OperationPreview& op);
// "exists" or "will be created" for an install; "exists" or "not there" for an un-install or where
// nothing can be applied; "not checked" where loading stopped before.
std::string CreateStateText(const ModPreview& preview, const CreatePreview& c);

// The header lines of a diff: the names alone, to be read in a window, or as GNU diff writes them
// (name, tab and time; an unusual name quoted: see DiffLabel), for GNU patch.
enum class DiffHeaders { Names, Gnu };

// The unified diff of one file, names relative to the game directory; "/dev/null" stands for a file
// that is not there yet. A file holding a NUL byte gets GNU diff's one line for binary files.
std::string FileDiff(const PreviewFile& file, DiffHeaders headers = DiffHeaders::Names);
// The diffs of all files, in the order of ModPreview::files.
std::string PreviewDiff(const ModPreview& preview, DiffHeaders headers = DiffHeaders::Names);

// The rows of the details window: one per operation, one per created file, one for the support
// directory; `files` are the ones whose diff the row shows.
struct DetailsRow {
    std::string number, file, state;
    std::vector<std::size_t> files;
    bool operator==(const DetailsRow&) const = default;
};
std::vector<DetailsRow> DetailsRows(const ModPreview& preview);
// The line above the rows: "What Install would change:", or "Nothing to apply: " and the reason.
std::string DetailsCaption(const ModPreview& preview);
std::string RowDiff(const ModPreview& preview, const DetailsRow& row);

} // namespace zarn
