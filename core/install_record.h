#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn {

// The install record: what the programs installed into one game directory, kept in the file
// .zarnmod/record.txt there and written in the same crash-safe batch as the game files it describes.
// Paths in it are relative to the game directory with "/" between their parts; places count bytes
// from 0.

// One Search & Replace operation as an install made it: the replace text now stands at `place`,
// `length` bytes long, in place of the search text.
struct RecordedSplice {
    std::string file;
    long op = 0;
    std::uint64_t place = 0, length = 0;
    std::uint64_t beforeHash = 0, afterHash = 0; // of the search text and of the replace text
    // The id of a later mod-patch that changed these bytes; 0 while they are as the install left them.
    // kChangedOtherwise: an edit that no entry of the record stands for changed them. While a later
    // mod-patch holds them, `changedOp` is its operation that did, and `offset` where these bytes
    // start from the start of the text that operation replaced: they come back there when it is
    // taken out again at its own place.
    long changedBy = 0, changedOp = 0;
    std::int64_t offset = 0;
};
inline constexpr long kChangedOtherwise = -1;

// A file that an install created or copied from the support directory.
struct RecordedFile {
    enum class Kind { Created, Copied } kind = Kind::Created;
    std::string file;
    bool existed = false;   // something stood there before the first install that wrote it
    std::uint64_t hash = 0; // of the bytes written
    std::string backup;     // the backup of what stood there before; empty for none
};

// One installed mod-patch.
struct RecordedPatch {
    long id = 0;               // given at its first install, never given again in this record
    std::string title, source; // the title and the full path of the mod-patch file
    std::string time;          // of the last install, "2026-12-18T22:40:05Z"
    bool installed = true;     // false after an un-install that left its created and copied files
    std::vector<long> dependsOn;
    std::vector<RecordedSplice> splices;
    std::vector<RecordedFile> files;
    std::vector<std::string> folders; // made for its files, outermost first
    // Backups of the edited files (the backups of created and copied files are in `files`).
    std::vector<std::string> backups;
    struct Edited {
        std::string file;
        std::uint64_t hash = 0; // of its content after the install
    };
    std::vector<Edited> edited;
};

// What the programs last wrote to an edited file: a file that still has this size and hash is
// unchanged since.
struct RecordedState {
    std::string file;
    std::uint64_t size = 0, hash = 0;
};

struct InstallRecord {
    std::vector<RecordedPatch> patches; // in the order of their first install
    std::vector<RecordedState> states;
    long nextId = 1;

    RecordedPatch* Find(long id);
    const RecordedPatch* Find(long id) const;
    // The entry of the mod-patch file `source` (as the record spells it), or null.
    RecordedPatch* BySource(const std::string& source);
    const RecordedState* StateOf(const std::string& file) const;
    void SetState(const std::string& file, std::uint64_t size, std::uint64_t hash);
    bool Empty() const { return patches.empty(); }
};

// The record file's path in a game directory.
std::string RecordFilePath(const std::string& gamePath);

// The record as text, and back. ParseRecord gives false with a sentence saying what is wrong (the
// line number included) for a text that is not a record of this version; `record` is then empty.
std::string FormatRecord(const InstallRecord& record);
bool ParseRecord(std::string_view text, InstallRecord& record, std::string& problem);

// Reads the game directory's record. No record file gives an empty record and true; a record that
// cannot be read or parsed gives false with a sentence for the user, and `damaged` tells which.
bool LoadRecord(const std::string& gamePath, InstallRecord& record, bool& exists, std::string& problem,
                bool* damaged = nullptr);

// The time now as the record writes it.
std::string RecordTimeNow();

} // namespace zarn
