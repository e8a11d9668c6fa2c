#pragma once

#include "common/message_port.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarn {

// The mod-patch being built. Lists are indexed from 0 with element 0 left empty, so that entry N of a
// kind is element N; they have no elements until the first entry of their kind.
// Invariants: EntryCount == SearchCount + CreateCount + (HasCopyEntry ? 1 : 0) <= kMaxEntries;
// SearchFiles.size() == SearchCount + 1 once SearchCount > 0 (the same for CreateFiles); at most one
// Copy Directory entry, which adds no block to EntriesText.
struct PatchDraft {
    int16_t EntryCount = 0;
    std::string EntriesText = "\r\n"; // the blocks, after the one line break that precedes them
    int16_t SearchCount = 0;
    std::vector<std::string> SearchFiles;
    int16_t CreateCount = 0;
    std::vector<std::string> CreateFiles;
    std::string CopyDirPath;
    bool HasCopyEntry = false;
    bool operator==(const PatchDraft&) const = default;
};

// Counts are 16-bit signed: a patch holds at most this many entries in all.
inline constexpr int16_t kMaxEntries = 32767;

// The operation mode: which option button is selected.
enum class EntryMode { SearchReplace, CreateFile, CopyDirectory };

inline constexpr const char* kMsgNoPath = "You must enter a path!";
inline constexpr const char* kTitleNoPath = "No Path";
inline constexpr const char* kMsgNoFilename = "You must enter a filename!";
inline constexpr const char* kTitleNoFilename = "No Filename";
inline constexpr const char* kMsgNoSearchText = "You must enter some text to search for!";
inline constexpr const char* kTitleNoSearchText = "No SearchText";
inline constexpr const char* kMsgTooManyEntries =
    "This patch already holds 32767 entries, the most that a patch can hold. Save it, and put further "
    "entries into another patch.";
inline constexpr const char* kTitleTooManyEntries = "Too Many Entries";
inline constexpr const char* kMsgSecondCopy = "There can only be one copy operation per patch file.";
inline constexpr const char* kTitleSecondCopy = "Copy Directory";

// What the main window does after Add Entry.
struct AddEntryResult {
    bool Added = false;         // false: refused with a message; nothing changes
    std::string EntriesCaption; // the caption of lblEntries, "Entries: " and EntryCount
    bool OptCopyEnabled = true; // false for good once a Copy Directory entry exists
    bool SelectSearch = false;  // select optSearch, which applies the Search & Replace layout
    // When Added, the texts of txtSearch and txtReplace become empty; txtFile keeps its text.
};

// "lblEntries" caption for a count.
std::string EntriesCaption(int16_t entryCount);

// Add Entry (the "Add Entry" button): validates the window's texts for the mode and appends one entry
// to the draft, in amortised constant time apart from copying the texts. A refusal is one critical
// message box with an OK button: an empty file field ("No Path" in Copy Directory mode, "No Filename"
// otherwise), an empty search text in Search & Replace mode, a patch that holds kMaxEntries entries
// already, or a second Copy Directory entry (which the window prevents by disabling optCopy).
AddEntryResult cmdAdd_Click(PatchDraft& draft, EntryMode mode, std::string_view file, std::string_view search,
                            std::string_view replace, MessagePort& port);

} // namespace zarn
