#pragma once

#include "common/message_port.h"
#include "core/install_record.h"

#include <string>
#include <vector>

namespace zarn {

// How a restore went.
struct RestoreOutcome {
    bool ran = false;                  // false: refused or failed before anything was changed
    std::vector<std::string> restored; // the titles of the mod-patches taken out, in that order
    std::vector<std::string> kept;     // files left as they are, each with the reason, one line each
    bool Succeeded() const { return ran && kept.empty(); }
};

// Takes the game back to how it was before the recorded mod-patch `source` (a mod-patch file, as the
// command line names it) was installed: its splices reversed at their places (by the first
// occurrence in a file changed since), the files it created or copied removed where unchanged since
// or put back from their backups, its backups removed where they are no longer needed, its folders
// removed where empty, its entry taken out of the record; the game files and the record are written
// in one crash-safe batch. Refused, with nothing changed, when a later mod-patch depends on it.
// Every message goes through the port.
RestoreOutcome RestoreModPatch(const std::string& gamePath, const std::string& source, MessagePort& port);

// Every recorded mod-patch restored, newest first; stops at the first that is refused or fails.
RestoreOutcome RestoreAll(const std::string& gamePath, MessagePort& port);

// What became of a file that a recorded mod-patch touched.
enum class FileChange { Unchanged, ByHand, ByLaterPatch, Missing };
struct TouchedFile {
    std::string file; // relative to the game directory
    std::string kind; // "edited", "created" or "copied"
    FileChange change = FileChange::Unchanged;
};
// The files of entry `index` of the record and what became of them, as the disk shows them now.
std::vector<TouchedFile> TouchedFilesOf(const std::string& gamePath, const InstallRecord& record,
                                        std::size_t index);
const char* FileChangeText(FileChange change);

} // namespace zarn
