#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zarn {

enum class BlockKind { Search = 0, Replace = 1, Create = 2 };

// Finds the numbered blocks of a mod-patch text. Positions count from 1; 0 means "not found".
// A header ("[search" N "]", "[replace" N "]", "[create" N "]", any letter case) counts at its
// first occurrence in the whole text; the begin and end markers are found at or after a position,
// ignoring case. One pass over the text builds the index, so every lookup afterwards is cheap.
class BlockIndex {
public:
    explicit BlockIndex(std::string_view text);

    std::size_t Header(BlockKind kind, long number) const;
    // The first "**begin**" / "**end**" that starts at or after position pos.
    std::size_t BeginAt(std::size_t pos) const;
    std::size_t EndAt(std::size_t pos) const;

private:
    std::vector<std::size_t> headers_[3]; // by number: first position, 0 when absent
    std::vector<std::size_t> begins_, ends_;
};

// The text of a block located at begin marker B and end marker E: the E - B - 13 characters of the
// patch text from position B + 11 (the begin marker and the line end after it, and the line end
// before the end marker, are left out). Returns false when E - B - 13 is negative: the block is not
// whole. Positions past the end of the text give as much as there is, as a substring function would.
bool BlockText(std::string_view text, long b, long e, std::string& out);
// The same as a part of the text.
bool BlockText(std::string_view text, long b, long e, std::string_view& out);

} // namespace zarn
