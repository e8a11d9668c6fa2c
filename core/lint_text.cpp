/*
 * Breaks a mod-patch's text into the pieces that findings refer to: lines, bracketed headers, the
 * keys of the Info section, and blocks with the spans between their markers. InfoSection yields
 * the bounds that KeyLines walks, and Regions works on blocks in the form BlockAt returns. Line,
 * header and key offsets count from 0, but block places and the positions given to Regions::Around
 * count from 1, so an offset needs 1 added before it is looked up there. The views in a KeyLine
 * point into the text passed in, which must outlive them.
 */
#include "core/lint_text.h"

#include "common/ascii.h"
#include "common/code_page.h"
#include "common/profile.h"

#include <algorithm>

namespace zarn::checks {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

std::string Quote(std::string_view patchText) {
    return "\"" + NativeFromPatch(patchText) + "\"";
}

std::string QuotePath(std::string_view path) {
    return "\"" + std::string(path) + "\"";
}

std::string Capitalised(std::string s) {
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z')
        s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

std::string BlockName(BlockKind kind, long number) {
    // The kind is used as an index, so the values of BlockKind have to follow the order of
    // kKindNames; AllHeaderTexts relies on the same order when it casts back.
    return std::string(kKindNames[static_cast<int>(kind)]) + " block " + std::to_string(number);
}

std::string OperationSubject(BlockKind kind, long number) {
    return (kind == BlockKind::Create ? "create " : "operation ") + std::to_string(number);
}

Lines::Lines(std::string_view text) {
    starts_.push_back(0);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            starts_.push_back(i + 1);
    }
}

std::size_t Lines::Of(std::size_t offset) const {
    return static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), offset) -
                                    starts_.begin());
}

LineEnds CountLineEnds(std::string_view text) {
    LineEnds ends;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++ends.crlf;
            // Steps over the LF of the pair, which would otherwise be counted again as a bare one.
            ++i;
            continue;
        }
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        ++(text[i] == '\n' ? ends.lf : ends.cr);
        if (ends.firstBare == npos)
            ends.firstBare = i;
    }
    return ends;
}

bool AtLineStart(std::string_view text, std::size_t offset) {
    while (offset > 0 && IsBlank(text[offset - 1]))
        --offset;
    return offset == 0 || text[offset - 1] == '\n' || text[offset - 1] == '\r';
}

// Offsets found in `lower` are used in `text` as well, so both must have the same length,
// character for character.
std::vector<HeaderText> AllHeaderTexts(std::string_view text, std::string_view lower) {
    std::vector<HeaderText> found;
    for (std::size_t p = lower.find('['); p != npos; p = lower.find('[', p + 1)) {
        for (int k = 0; k < 3; ++k) {
            std::string_view rest = lower.substr(p + 1);
            if (rest.substr(0, kKindNames[k].size()) != kKindNames[k])
                continue;
            rest.remove_prefix(kKindNames[k].size());
            std::size_t n = 0;
            while (n < rest.size() && IsAsciiDigit(rest[n]))
                ++n;
            // No kind name begins another, so once one has matched the remaining kinds need no
            // try; the scan goes on at the next '['.
            if (n == 0 || n >= rest.size() || rest[n] != ']')
                break;
            long number = 0;
            // Stopping at kTooLarge keeps a long run of digits from overflowing: the value never
            // passes 9,999,999.
            for (std::size_t i = 0; i < n && number < kTooLarge; ++i)
                number = number * 10 + (rest[i] - '0');
            if (number > 32767)
                number = kTooLarge;
            // A single "0" stays number 0; "01" becomes kUnreadable, even where its digits had
            // already given kTooLarge.
            if (rest[0] == '0' && n > 1)
                number = kUnreadable;
            // The length covers both brackets: "[search2]" gives 1 + 6 + 1 + 1 = 9.
            found.push_back({static_cast<BlockKind>(k), number, p, 1 + kKindNames[k].size() + n + 1,
                             AtLineStart(text, p)});
            break;
        }
    }
    return found;
}

std::pair<std::size_t, std::size_t> InfoSection(std::string_view text) {
    std::size_t begin = npos;
    std::size_t start = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0; // the installer reads past the mark
    while (start < text.size()) {
        std::size_t end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        // A section line as the profile reader takes it.
        const std::string_view line = TrimProfileBlanks(text.substr(start, end - start));
        const std::size_t close = line.rfind(']');
        if (!line.empty() && line.front() == '[' && close != npos) {
            // The section ends where the next section line starts, whatever its name, so a second
            // Info section is never reached.
            if (begin != npos)
                return {begin, start};
            const std::string_view name = TrimProfileBlanks(line.substr(1, close - 1));
            if (EqualsIgnoreCase(name, "info"))
                begin = start;
        }
        start = end;
        if (start < text.size() && text[start] == '\r')
            ++start;
        if (start < text.size() && text[start] == '\n')
            ++start;
    }
    return {begin, text.size()};
}

std::vector<KeyLine> KeyLines(std::string_view text, std::pair<std::size_t, std::size_t> section) {
    std::vector<KeyLine> keys;
    if (section.first == npos)
        return keys;
    std::size_t start = section.first;
    bool sectionLine = true;
    while (start < section.second) {
        std::size_t end = start;
        while (end < section.second && text[end] != '\r' && text[end] != '\n')
            ++end;
        const std::string_view line = text.substr(start, end - start);
        // The first line is the section line and is no key even if it holds '='. Later lines
        // without '=' are skipped, and only the first '=' divides, so "a=b=c" has the value "b=c".
        if (const std::size_t eq = line.find('='); !sectionLine && eq != npos) {
            std::string_view value = line.substr(eq + 1);
            const std::size_t nul = value.find('\0');
            keys.push_back({TrimProfileBlanks(line.substr(0, eq)), TrimProfileBlanks(value.substr(0, nul)),
                            start, nul != npos});
        }
        sectionLine = false;
        start = end;
        if (start < section.second && text[start] == '\r')
            ++start;
        if (start < section.second && text[start] == '\n')
            ++start;
    }
    return keys;
}

// The places are tested in the order header, begin, end, so the state names the first one that is
// missing; with no header it keeps its default, NoHeader.
Block BlockAt(std::string_view patch, BlockKind kind, long number, const BlockPlace& place) {
    Block block;
    block.kind = kind;
    block.number = number;
    block.h = place.h;
    block.b = place.b;
    block.e = place.e;
    if (block.h == 0)
        return block;
    if (block.b == 0) {
        block.state = Located::NoBegin;
        return block;
    }
    if (block.e == 0) {
        block.state = Located::NoEnd;
        return block;
    }
    if (!BlockText(patch, static_cast<long>(block.b), static_cast<long>(block.e), block.text)) {
        block.state = Located::NoTextLine;
        return block;
    }
    block.state = Located::Whole;
    return block;
}

Regions::Regions(const std::vector<const Block*>& blocks) {
    for (const Block* b : blocks)
        if (b->state == Located::Whole)
            spans_.push_back({b->b, b->e, b});
    std::sort(spans_.begin(), spans_.end(), [](const Span& x, const Span& y) { return x.b < y.b; });
    const Span* widest = nullptr;
    for (const Span& s : spans_) {
        // reach_ points into spans_, so it is filled only after spans_ is complete and sorted. On
        // equal ends the earlier span stays.
        if (!widest || s.e > widest->e)
            widest = &s;
        reach_.push_back(widest);
    }
}
const Block* Regions::Around(std::size_t pos) const {
    auto it = std::lower_bound(spans_.begin(), spans_.end(), pos,
                               [](const Span& s, std::size_t p) { return s.b < p; });
    if (it == spans_.begin())
        return nullptr;
    // The nearest span starting before the position may already have ended while an earlier one
    // still encloses it. With spans 10-100 and 20-30, position 50 finds 10-100 through reach_[1].
    // Positions on the markers themselves, such as 10 or 100, lie outside.
    const Span* widest = reach_[static_cast<std::size_t>(it - spans_.begin()) - 1];
    return widest->e > pos ? widest->block : nullptr;
}

} // namespace zarn::checks
