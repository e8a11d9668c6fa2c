#pragma once

#include "core/block_locator.h"
#include "core/mod_patch.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What the patch checker reads of a mod-patch's text besides what the installer reads of it: line
// numbers, line ends, the places of header texts, the Info section and which block a place lies in.
namespace zarn::checks {

inline constexpr std::string_view kKindNames[3] = {"search", "replace", "create"};
inline constexpr std::size_t npos = std::string_view::npos;

// Findings are native text: a text of the mod-patch is quoted as the code page reads it, a path as the
// file system spells it.
std::string Quote(std::string_view patchText);
std::string QuotePath(std::string_view path);
std::string Capitalised(std::string s);
// "search block 2", "create block 1".
std::string BlockName(BlockKind kind, long number);
// "operation 2", "create 1".
std::string OperationSubject(BlockKind kind, long number);

// Line numbers of positions; a line ends at CR LF, at a lone LF or at a lone CR.
class Lines {
public:
    explicit Lines(std::string_view text);
    // The line (from 1) that holds the character at offset `offset` (from 0).
    std::size_t Of(std::size_t offset) const;

private:
    std::vector<std::size_t> starts_;
};

struct LineEnds {
    std::size_t crlf = 0, lf = 0, cr = 0;
    std::size_t firstBare = npos; // offset of the first lone LF or CR
    bool OnlyCrLf() const { return crlf > 0 && lf == 0 && cr == 0; }
    bool OnlyLf() const { return lf > 0 && crlf == 0 && cr == 0; }
};
LineEnds CountLineEnds(std::string_view text);

// True when only blanks stand between the start of the line and the offset.
bool AtLineStart(std::string_view text, std::size_t offset);

// Every text of the form "[" kind digits "]" in the patch, any letter case.
struct HeaderText {
    BlockKind kind;
    long number;        // kUnreadable for a number the installer never matches (a leading zero)
    std::size_t offset; // from 0
    std::size_t length;
    bool lineStart;
};
inline constexpr long kUnreadable = -1;
inline constexpr long kTooLarge = 1'000'000; // any number beyond every count
std::vector<HeaderText> AllHeaderTexts(std::string_view text, std::string_view lower);

// The lines of the first section named "Info", its section line included: [begin, end) offsets;
// begin is npos when there is none.
std::pair<std::size_t, std::size_t> InfoSection(std::string_view text);

// A key line of the Info section as it stands: its name, its value with the blanks around it dropped
// and cut at a NUL byte (as the installer takes it) but before the installer's other changes, and the
// offset of its line (from 0). The section's bounds are those of InfoSection.
struct KeyLine {
    std::string_view name, value;
    std::size_t offset;
    bool cutAtNul; // the value as written goes on past a NUL byte
};
std::vector<KeyLine> KeyLines(std::string_view text, std::pair<std::size_t, std::size_t> section);

enum class Located { Whole, NoHeader, NoBegin, NoEnd, NoTextLine };

// A block as the installer locates it; positions from 1 as in BlockIndex, 0 when not found.
struct Block {
    BlockKind kind = BlockKind::Search;
    long number = 0;
    std::size_t h = 0, b = 0, e = 0;
    Located state = Located::NoHeader;
    std::string text;
};
// The block found at `place` (as the mod-patch's reading located it from its own header).
Block BlockAt(std::string_view patch, BlockKind kind, long number, const BlockPlace& place);

// The texts between the markers of the whole blocks, to tell in which block a position lies.
class Regions {
public:
    explicit Regions(const std::vector<const Block*>& blocks);
    // The block whose markers enclose the position (from 1), or null.
    const Block* Around(std::size_t pos) const;

private:
    struct Span {
        std::size_t b, e;
        const Block* block;
    };
    std::vector<Span> spans_;
    std::vector<const Span*> reach_; // reach_[i]: of spans 0..i, the one reaching farthest
};

} // namespace zarn::checks
