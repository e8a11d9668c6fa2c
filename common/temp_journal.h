#pragma once

#include "common/platform_file.h"

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zarn {

// The list of the temporary files a run is about to make, kept in a file so that a run that is
// killed (or loses its power) before it renamed or removed them leaves word of them for the next
// run. Every name is written to the list before its temporary is made, and the first note is flushed
// to the disk at once, before any temporary is there; later notes go to the disk with the next Sync,
// which the batch writer makes beside the flushes of the temporaries they name. A kill loses nothing
// that was written; a power cut can lose only names of the temporaries that were being written
// then. Notes may come from several threads at once.
class TempJournal {
public:
    TempJournal() = default;
    ~TempJournal() { Finish(); }
    TempJournal(const TempJournal&) = delete;
    TempJournal& operator=(const TempJournal&) = delete;

    // Starts an empty list at `path`, replacing what a list there held.
    bool Open(const std::string& path, platform::ErrorCode& err);
    // Adds the names (the first ones flushed to the disk); nothing to add costs nothing.
    bool Note(const std::vector<std::string>& names, platform::ErrorCode& err);
    // Puts on the disk what was noted since the last flush.
    bool Sync(platform::ErrorCode& err);
    // Every temporary of the run was renamed or removed: the list goes. Also when the journal goes.
    void Finish();
    bool IsOpen() const { return file_.IsOpen(); }

private:
    std::mutex lock_;
    platform::OutputFile file_;
    std::string path_;
    bool flushed_ = false, dirty_ = false;
};

// Whether the last part of a path has the form of a temporary's name: the name of the file it
// stands for (left out when that is too long), ".zarntmp." and six letters or digits.
bool IsTemporaryName(std::string_view path);

// The files that the list at `journalPath` names, whose names have the form of a temporary's and
// which are still there (regular files, no links).
std::vector<std::string> ListedTemporaries(const std::string& journalPath);

// Removes the listed temporaries that are still there, then the list itself; returns how many
// were removed.
std::size_t RemoveListedTemporaries(const std::string& journalPath);

} // namespace zarn
