#pragma once

#include "common/platform_file.h"
#include "common/temp_journal.h"
#include "common/text_file.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn {

// What a staged write may find at its path.
enum class WriteTarget {
    // The file must exist and may not be read-only (the rule of WriteFileText). It keeps its permission
    // bits and, where the system allows, its owner; on Windows its hidden, system, archive and
    // not-indexed attributes, while its access rights become those that its folder gives a new file.
    // A link is followed: the file it names is replaced.
    Existing,
    // A created or copied file: replaces a file that is there like Existing, or makes a new one.
    CreateOrReplace,
    // A backup: nothing of that name may exist, and nothing is ever replaced.
    New,
};

// Whole-file writes made crash-safe together. Add writes each content to a temporary file in its
// target's directory; Flush puts every temporary on disk; Publish renames each flushed temporary over
// its target in the order added and then flushes the directories (on Windows each move is written
// through: MoveFileExA with MOVEFILE_WRITE_THROUGH). So a target is at every moment either whole-old
// or whole-new, and no rename comes before its data is on disk. The temporary of a write that fails,
// or that is never published (Abort, or the batch going away), is removed.
class SafeWriteBatch {
public:
    SafeWriteBatch() = default;
    ~SafeWriteBatch();
    SafeWriteBatch(const SafeWriteBatch&) = delete;
    SafeWriteBatch& operator=(const SafeWriteBatch&) = delete;

    // Stages one write and returns its index. `mode`: the permission bits of a new file (on Windows its
    // attributes, as PermissionsOf gives them); without it a new file gets 0666 less the umask (no
    // attributes). A failure (a missing file or folder, a read-only file, a full disk) leaves the
    // target untouched and shows in Result at once.
    std::size_t Add(const std::string& path, std::string_view content, WriteTarget target,
                    std::optional<unsigned> mode = std::nullopt);

    // Stages several writes as Add would one after the other, the file work side by side; returns the
    // index of the first (the others follow in order).
    struct WriteRequest {
        std::string path;
        std::string_view content;
        WriteTarget target;
        std::optional<unsigned> mode;
    };
    std::size_t AddAll(const std::vector<WriteRequest>& requests);

    // Every temporary's name goes into the journal (and the journal onto the disk) before the
    // temporary is made; a note that cannot be written fails the writes it was for.
    void KeepJournal(TempJournal* journal) { journal_ = journal; }

    // When the disk cannot hold every temporary of AddAll at once, the writes that failed for room are
    // tried again one by one, in order; with this set, everything staged before each of them is
    // published first, so that the file it replaces frees its room. `ready` is asked before the
    // first such rename (it puts on disk what must come before, such as backups) and may refuse it.
    void PublishEarlyWhenFull(std::function<bool()> ready) { ready_ = std::move(ready); }
    // Whether a write of the batch has been published (renamed over its target).
    bool AnyPublished() const { return published_ > 0; }

    // Flushes every staged temporary to disk; a write whose data cannot be flushed fails.
    void Flush();
    // Flushes what is not flushed yet, then renames and flushes the directories.
    void Publish();
    // Removes every temporary not yet renamed; those writes fail, their targets untouched.
    void Abort();

    std::size_t Size() const { return items_.size(); }
    const FileResult& Result(std::size_t index) const { return items_[index].result; }
    bool AllOk() const;
    // The first failed write, or Size() when none failed.
    std::size_t FirstFailure() const;

private:
    enum class State { Open, Staged, Flushed, Published, Failed };
    struct Item {
        std::string path;   // as given, for messages
        std::string target; // the file that is replaced: the path with links resolved
        std::string temp;
        WriteTarget kind;
        platform::OutputFile file; // the temporary, while it is open
        platform::PathInfo info;   // of the target, when it exists
        bool exists = false;
        State state = State::Failed;
        FileResult result;
    };
    // The items to rename, by the folder of their target.
    struct Folders {
        std::vector<std::string> paths;
        std::vector<std::vector<std::size_t>> items;
    };
    // The file work of one write; touches nothing of the batch but the item, so that several items
    // can be staged side by side. Returns 0 with the item's temporary open, or the error of the
    // failure with nothing left behind.
    static platform::ErrorCode CheckTarget(Item& item);
    // Checks the target and names the temporary; then makes and writes it.
    static platform::ErrorCode Prepare(Item& item);
    platform::ErrorCode Make(Item& item, std::string_view content, std::optional<unsigned> mode);
    platform::ErrorCode Note(const std::vector<Item*>& items);
    platform::ErrorCode Stage(Item& item, std::string_view content, std::optional<unsigned> mode);
    void StageRound(const std::vector<WriteRequest>& requests, std::size_t done, std::size_t count);
    bool PublishEarly();
    void Settle(Item& item, platform::ErrorCode err);
    void FlushItem(Item& item, platform::ErrorCode syncError);
    void Fail(Item& item, platform::ErrorCode err);
    Folders FoldersOfFlushed() const;

    std::vector<Item> items_;
    std::size_t openCount_ = 0;
    std::size_t published_ = 0;
    TempJournal* journal_ = nullptr;
    std::function<bool()> ready_;
};

// The permission bits of an existing file; on Windows the attributes that a copy of it keeps (hidden,
// system, archive, not indexed).
std::optional<unsigned> PermissionsOf(const std::string& path);

// What a copy of the file gets that must stay writable: its permission bits with the owner's write
// bit; on Windows its attributes, which never hold read-only. None when it cannot be inspected.
std::optional<unsigned> WritableCopyPermissionsOf(const std::string& path);

// True when anything (file, folder, link) exists under that name.
bool PathExists(const std::string& path);

// Makes every missing folder of `relativeFolder` (parts separated by "/"; on Windows by "\" or "/")
// below `root`, which must exist; nothing is made outside it. Appends the folders made to `made`,
// outermost first.
FileResult MakeFolders(const std::string& root, std::string_view relativeFolder,
                       std::vector<std::string>& made);

// Removes the folders that MakeFolders made, innermost first, as far as they are empty.
void RemoveFolders(const std::vector<std::string>& made);

} // namespace zarn
