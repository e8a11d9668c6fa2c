#pragma once

#include "common/platform_file.h"
#include "common/text_file.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn {

class BlockIndex;
class ProfileSection;

// Where a block's header, begin and end marker were found, each looked for from its own header:
// positions from 1 as BlockIndex gives them, 0 where not found.
struct BlockPlace {
    std::size_t h = 0, b = 0, e = 0;
};

// One Search & Replace operation as the mod-patch writes it.
struct PatchOperation {
    BlockPlace search, replace;
    // The search block is whole, and so its text could be taken. Only then is the replace text looked
    // at, and it starts from the search block's begin and end marker: a missing replace header keeps
    // both (the replace text is the search text), a header without a begin marker after it sets the
    // begin marker to 0 and keeps the end marker.
    bool searchWhole = false;
    bool replaceWhole = false;   // the replace text could be taken so
    bool replaceMissing = false; // its header, begin or end marker was not found: a data error
    std::string_view searchText, replaceText;
    std::string_view keyValue;  // the FileName value
    std::string_view entryName; // that value with one leading "\" removed
    bool inside = false;        // the name cannot reach outside the game directory
};

// One create operation as the mod-patch writes it.
struct PatchCreate {
    BlockPlace block;
    bool whole = false;
    std::string_view text;
    std::string_view keyValue; // the CreateFileName value
    std::string_view name;     // that value with one leading "\" removed
    bool inside = false;
};

// The mod-patch as LoadMod reads it: the Info keys and every block taken apart once, before anything
// of the game directory is looked at. Its texts and the names of its operations are parts of the
// bytes it holds (or, for a text taken apart in memory, of that text).
struct PatchReading {
    std::string path;                         // the file read; empty for a text in memory
    std::optional<platform::FileStamp> stamp; // of the file before it was read
    FileResult read;                          // a failed read leaves the bytes empty
    platform::FileBytes bytes;

    std::string title, description;
    // NumOperations and NumCreate as numbers; none for a value that is not a number or beyond 16 bits.
    std::optional<int16_t> opCount, createCount;
    std::string supportDir; // the CopyPath value with one trailing "\" removed; empty for none
    // Indexed from 1 as the operations are; as many as their count when it is a number that is not
    // negative, none otherwise.
    std::vector<PatchOperation> ops;
    std::vector<PatchCreate> creates;

    std::string_view Text() const { return bytes.View(); }
    // The reading can stand for the file again as long as the file keeps this stamp.
    bool StandsFor(const std::string& file) const;
};

// Reads the mod-patch file once and takes it apart: its keys and the places of its blocks are worked
// out side by side, then every operation's blocks and names. A file that cannot be read gives a
// reading of an empty text with the failure in `read`.
std::shared_ptr<const PatchReading> ReadModPatch(const std::string& path);

// Takes apart a mod-patch text (whose keys and block index are given) into `reading`, whose texts then
// point into `text`.
void ParseModPatch(std::string_view text, const ProfileSection& info, const BlockIndex& blocks,
                   PatchReading& reading);

} // namespace zarn
