#pragma once

#include "common/platform_file.h"
#include "common/text_file.h"
#include "core/mod_patch.h"
#include "core/splice.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zarn {

// What the action button does.
enum class ModAction { Install, Uninstall };

// The caption of the action button tells what it does: "Un-Install" un-installs, every other caption
// installs. LoadMod enables the button only with "Install" or "Un-Install".
ModAction ActionOf(const std::string& caption);

// Whether an operation counts as in place by what its file holds, ignoring letter case: its replace
// text is there. An empty replace text (a deletion) occurs in every file that is not empty, so a
// deletion is in place only once its search text is gone from a file that holds anything.
bool CountsAsInPlace(bool searchFound, bool replaceFound, bool deletion);

// A game file that the mod-patch edits, however many spellings name it.
struct PlannedFile {
    std::string path;                   // the first spelling met: the one read, and its backup's name
    std::vector<std::string> spellings; // every spelling met, path first, in the order of the operations
    std::optional<platform::FileIdentity> id;
    std::vector<long> ops; // rising
    // What LoadMod read of it.
    FileResult read;
    std::uint64_t size = 0;
    std::uint64_t hash = 0;                   // ContentHash of the bytes read
    std::optional<platform::FileStamp> stamp; // taken just before it was read
};

// A hash of a game file's bytes, to tell whether a file is still what LoadMod read: Hash64 (XXH64,
// seed 0), the hash that the install record keeps of the files it names, so that the two can be
// compared. Not for anything that must resist an attacker.
std::uint64_t ContentHash(std::string_view bytes);

// One Search & Replace operation as LoadMod found it.
struct PlannedOperation {
    std::string_view entryName; // the FileName value, one leading "\" removed
    std::string_view search, replace;
    std::string targetPath; // where LoadMod found its file, or looked for it in vain; empty: not reached
    long file = -1;         // into ModPlan::files; -1 when LoadMod did not get to the file
    bool searchFound = false, replaceFound = false; // in the file, ignoring letter case
    bool inPlace = false;                           // counts as installed
};

// One create operation as LoadMod found it.
struct PlannedCreate {
    std::string_view name; // the CreateFileName value, one leading "\" removed
    std::string_view text;
    std::string path; // the file to write; empty when LoadMod did not get to it
    bool exists = false;
};

// What LoadMod worked out of a mod-patch and the game directory: what an install or un-install would
// do to which file. The action applies it, checking each file anew; the preview renders it. Its texts
// and names are parts of the reading it holds.
struct ModPlan {
    std::string modFileName, gamePath;
    std::shared_ptr<const PatchReading> patch;
    std::string supportDir;             // the CopyPath value, one trailing "\" removed; empty: none
    std::vector<PlannedFile> files;     // in the order of their first operation
    std::vector<PlannedOperation> ops;  // indexed from 1, as far as the counts were read
    std::vector<PlannedCreate> creates; // alike
    bool complete = false;              // LoadMod got through every operation and create
    // Why the action cannot run on this plan: what ended LoadMod early or left the action disabled
    // (native text, as its message said it); empty when the action can run.
    std::string blocked;
};

// The first of the plan's edited files that is no longer the one the plan was made from (another
// file, another size, another time of change, or gone), by its first spelling; empty when none is.
// One look at each file, no read.
std::string FirstChangedSincePlan(const ModPlan& plan);

// The operations and splices of one file (its operations `ops`) for an action, in order: an install splices
// each operation that is not in place (search text to replace text), an un-install each operation back
// (replace text to search text) but for deletions, whose removed text cannot be put back where it stood.
struct FileSteps {
    std::vector<long> ops; // those spliced, with their splices alike
    std::vector<Splice> splices;
    std::vector<long> deletions; // un-install: left as they are
};
FileSteps StepsOf(const ModPlan& plan, const std::vector<long>& ops, ModAction action);

// The operations' files grouped as one per file: a path met before is that file again; another path
// of the same identity (another spelling, a link) is another spelling of it.
class FileGroups {
public:
    struct Grouped {
        std::size_t group;
        bool newFile = false, newPath = false;
        std::optional<platform::FileIdentity> id; // of a new path, taken as it is met
    };
    Grouped Of(const std::string& path);

private:
    std::unordered_map<std::string, std::size_t> byPath_;
    std::map<platform::FileIdentity, std::size_t> byId_;
    std::size_t count_ = 0;
};

// A file or folder of the support directory, in the order the copy makes them.
struct SupportEntry {
    enum class Kind { Folder, File, Other } kind;
    std::string relative;     // relative to the support directory, the system's separator between parts
    std::string from, to;     // its path in the support directory and in the game directory
    std::string Name() const; // relative with "/" between its parts, as a diff names it
};

// The support directory of a plan beside its mod-patch, listed for the copy: folders before what they
// hold and names in byte order, links followed to a depth far beyond any real tree. False with the
// system's reason when the directory cannot be listed to its end; "Other" entries are listed, not
// refused.
std::string SupportSource(const ModPlan& plan);
bool ListSupportTree(const ModPlan& plan, std::vector<SupportEntry>& out, std::string& error);

} // namespace zarn
