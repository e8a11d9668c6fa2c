#include "core/lint.h"

#include "common/ascii.h"
#include "common/code_page.h"
#include "common/profile.h"
#include "common/text_file.h"
#include "core/block_locator.h"
#include "core/game_folder.h"
#include "core/game_paths.h"

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_map>

namespace zarn {
namespace {

constexpr std::string_view kKindNames[3] = {"search", "replace", "create"};
constexpr std::size_t npos = std::string_view::npos;

// Findings are native text: a text of the mod-patch is quoted as the code page reads it, a path as
// the file system spells it.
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
    return std::string(kKindNames[static_cast<int>(kind)]) + " block " + std::to_string(number);
}

std::string OperationSubject(BlockKind kind, long number) {
    return (kind == BlockKind::Create ? "create " : "operation ") + std::to_string(number);
}

// Line numbers of positions; a line ends at CR LF, at a lone LF or at a lone CR.
class Lines {
public:
    explicit Lines(std::string_view text) {
        starts_.push_back(0);
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
                starts_.push_back(i + 1);
        }
    }
    // The line (from 1) that holds the character at offset `offset` (from 0).
    std::size_t Of(std::size_t offset) const {
        return static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), offset) -
                                        starts_.begin());
    }

private:
    std::vector<std::size_t> starts_;
};

struct LineEnds {
    std::size_t crlf = 0, lf = 0, cr = 0;
    std::size_t firstBare = npos; // offset of the first lone LF or CR
    bool OnlyCrLf() const { return crlf > 0 && lf == 0 && cr == 0; }
    bool OnlyLf() const { return lf > 0 && crlf == 0 && cr == 0; }
};

LineEnds CountLineEnds(std::string_view text) {
    LineEnds ends;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++ends.crlf;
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

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// True when only blanks stand between the start of the line and the offset.
bool AtLineStart(std::string_view text, std::size_t offset) {
    while (offset > 0 && IsBlank(text[offset - 1]))
        --offset;
    return offset == 0 || text[offset - 1] == '\n' || text[offset - 1] == '\r';
}

// Every text of the form "[" kind digits "]" in the patch, any letter case.
struct HeaderText {
    BlockKind kind;
    long number;        // kUnreadable for a number the installer never matches (a leading zero)
    std::size_t offset; // from 0
    std::size_t length;
    bool lineStart;
};
constexpr long kUnreadable = -1;
constexpr long kTooLarge = 1'000'000; // any number beyond every count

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
            if (n == 0 || n >= rest.size() || rest[n] != ']')
                break;
            long number = 0;
            for (std::size_t i = 0; i < n && number < kTooLarge; ++i)
                number = number * 10 + (rest[i] - '0');
            if (number > 32767)
                number = kTooLarge;
            if (rest[0] == '0' && n > 1)
                number = kUnreadable;
            found.push_back({static_cast<BlockKind>(k), number, p, 1 + kKindNames[k].size() + n + 1,
                             AtLineStart(text, p)});
            break;
        }
    }
    return found;
}

// The lines of the first section named "Info", its section line included: [begin, end) offsets;
// begin is npos when there is none.
std::pair<std::size_t, std::size_t> InfoSection(std::string_view text) {
    std::size_t begin = npos;
    std::size_t start = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0; // the installer reads past the mark
    while (start < text.size()) {
        std::size_t end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        std::string_view line = text.substr(start, end - start);
        std::size_t first = 0;
        while (first < line.size() && IsBlank(line[first]))
            ++first;
        std::size_t close = line.rfind(']');
        if (first < line.size() && line[first] == '[' && close != npos && close > first) {
            if (begin != npos)
                return {begin, start};
            std::string_view name = line.substr(first + 1, close - first - 1);
            while (!name.empty() && IsBlank(name.front()))
                name.remove_prefix(1);
            while (!name.empty() && IsBlank(name.back()))
                name.remove_suffix(1);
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

enum class Located { Whole, NoHeader, NoBegin, NoEnd, NoTextLine };

// A block as the installer locates it; positions from 1 as in BlockIndex, 0 when not found.
struct Block {
    BlockKind kind = BlockKind::Search;
    long number = 0;
    std::size_t h = 0, b = 0, e = 0;
    Located state = Located::NoHeader;
    std::string text;
};

Block Locate(const BlockIndex& index, std::string_view patch, BlockKind kind, long number) {
    Block block;
    block.kind = kind;
    block.number = number;
    block.h = index.Header(kind, number);
    if (block.h == 0)
        return block;
    block.b = index.BeginAt(block.h);
    if (block.b == 0) {
        block.state = Located::NoBegin;
        return block;
    }
    block.e = index.EndAt(block.b);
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

// The texts between the markers of the whole blocks, to tell in which block a position lies.
class Regions {
public:
    explicit Regions(const std::vector<const Block*>& blocks) {
        for (const Block* b : blocks)
            if (b->state == Located::Whole)
                spans_.push_back({b->b, b->e, b});
        std::sort(spans_.begin(), spans_.end(), [](const Span& x, const Span& y) { return x.b < y.b; });
        const Span* widest = nullptr;
        for (const Span& s : spans_) {
            if (!widest || s.e > widest->e)
                widest = &s;
            reach_.push_back(widest);
        }
    }
    // The block whose markers enclose the position (from 1), or null.
    const Block* Around(std::size_t pos) const {
        auto it = std::lower_bound(spans_.begin(), spans_.end(), pos,
                                   [](const Span& s, std::size_t p) { return s.b < p; });
        if (it == spans_.begin())
            return nullptr;
        const Span* widest = reach_[static_cast<std::size_t>(it - spans_.begin()) - 1];
        return widest->e > pos ? widest->block : nullptr;
    }

private:
    struct Span {
        std::size_t b, e;
        const Block* block;
    };
    std::vector<Span> spans_;
    std::vector<const Span*> reach_; // reach_[i]: of spans 0..i, the one reaching farthest
};

class Checker {
public:
    Checker(std::string_view patch, const std::string& modFileName,
            const std::optional<std::string>& gamePath)
        : patch_(patch), lower_(ToLowerAscii(patch)), modFileName_(modFileName), gamePath_(gamePath),
          lines_(patch), index_(patch), info_(patch, "Info") {}

    std::vector<Finding> Run();

private:
    struct Operation {
        Block search, replace;
        std::string key, name;
        bool nameUsable = false;
    };
    struct Create {
        Block block;
        std::string key, name;
        bool nameUsable = false;
    };
    struct GameFile {
        FileResult read;
        std::string text, lower;
        std::unique_ptr<Lines> lines;
        LineEnds ends;
    };

    void Error(std::string subject, std::string text) {
        findings_.push_back({Severity::Error, std::move(subject), std::move(text)});
    }
    void Warning(std::string subject, std::string text) {
        findings_.push_back({Severity::Warning, std::move(subject), std::move(text)});
    }
    std::string LineText(std::size_t pos) const { return "line " + std::to_string(lines_.Of(pos - 1)); }

    bool CheckFile();
    long ReadCount(const char* key);
    void CheckSupportDir();
    bool CheckName(const std::string& key, const std::string& name, const std::string& missingConsequence);
    void CheckLocated(const Block& block, const char* missingConsequence);
    void CheckHeader(const Block& block, const Regions& regions);
    bool IsCut(const Block& block) const;
    void CheckCut(const Block& block);
    void CheckLineEnds(const std::vector<const Block*>& blocks, const Regions& regions);
    void CheckNameCase();
    void CheckIgnoredHeaders();
    bool CheckGameDirectory();
    void CheckAgainstGame(long n, const Operation& op);
    void CheckCreateAgainstGame(long m, const Create& c);
    GameFile& Load(const std::string& path);

    std::string_view patch_;
    std::string lower_;
    const std::string& modFileName_;
    const std::optional<std::string>& gamePath_;
    Lines lines_;
    BlockIndex index_;
    ProfileSection info_;
    std::vector<HeaderText> headers_;
    std::pair<std::size_t, std::size_t> infoSection_;
    long opCount_ = 0, createCount_ = 0;
    std::vector<Operation> ops_;
    std::vector<Create> creates_;
    std::unique_ptr<GamePathLookup> lookup_;
    std::unordered_map<std::string, GameFile> files_;
    std::vector<Finding> findings_;
};

// False when the file cannot be read as 8-bit text at all, so that nothing else in it can be checked.
bool Checker::CheckFile() {
    if (patch_.substr(0, 3) == "\xEF\xBB\xBF") {
        Warning("patch",
                "The file starts with a UTF-8 byte-order mark. The installer reads past it, but other "
                "programs that read the Info section may not; save it as 8-bit text without one.");
    } else if (patch_.substr(0, 2) == "\xFF\xFE" || patch_.substr(0, 2) == "\xFE\xFF") {
        Error("patch",
              "The file is UTF-16 text (it starts with a UTF-16 byte-order mark), which the installer "
              "cannot read: it shows a data error. Save it as 8-bit text.");
        return false;
    }
    return true;
}

long Checker::ReadCount(const char* key) {
    const std::string value = info_.Get(key);
    try {
        long count = INIValueToInt(value);
        if (count >= 0)
            return count;
    } catch (const NotANumber&) {
    } catch (const Overflow&) {
    }
    Error(key, std::string(key) + " is " + Quote(value) +
                   ", not a whole number from 0 to 32767, so the installer refuses the file.");
    return 0;
}

void Checker::CheckSupportDir() {
    std::string dir = info_.Get("CopyPath");
    if (!dir.empty() && dir.back() == '\\')
        dir.pop_back();
    if (dir.empty())
        return;
    const bool safe = gamePath_ && !modFileName_.empty() ? IsSafeSupportDir(modFileName_, dir, *gamePath_)
                                                         : IsInsideGameDirectory(dir);
    if (!safe) {
        Error("CopyPath", "CopyPath " + Quote(dir) +
                              " names a folder outside the mod-patch's own folder, so the installer refuses "
                              "the file.");
        return;
    }
    if (modFileName_.empty())
        return;
    const std::string path = SupportDirPath(modFileName_, dir);
    if (!FolderExists(path))
        Error("CopyPath", "CopyPath " + Quote(dir) + " names no folder beside the mod-patch (" +
                              QuotePath(path) + " is missing), so the installer stops loading.");
}

bool Checker::CheckName(const std::string& key, const std::string& name,
                        const std::string& missingConsequence) {
    if (name.empty()) {
        Error(key, key + " is missing, so " + missingConsequence + ".");
        return false;
    }
    if (!IsInsideGameDirectory(name)) {
        Error(key, key + " " + Quote(name) +
                       " names a path outside the game directory, so the installer "
                       "refuses the file.");
        return false;
    }
    return true;
}

void Checker::CheckLocated(const Block& block, const char* missingConsequence) {
    const std::string subject = OperationSubject(block.kind, block.number);
    const std::string name = BlockName(block.kind, block.number);
    switch (block.state) {
    case Located::Whole:
        return;
    case Located::NoHeader:
        Error(subject, Capitalised(name) + " is missing, so " + missingConsequence + ".");
        return;
    case Located::NoBegin:
        Error(subject, Capitalised(name) + " has no **Begin** marker after its header (" + LineText(block.h) +
                           "), so " + missingConsequence + ".");
        return;
    case Located::NoEnd:
        Error(subject, Capitalised(name) + " has no **End** marker after its **Begin** marker (" +
                           LineText(block.b) + "), so the installer refuses the file.");
        return;
    case Located::NoTextLine:
        Error(subject, Capitalised(name) + " has no line between its **Begin** and **End** markers (" +
                           LineText(block.b) +
                           "; an empty text needs one empty line), so the installer refuses the file.");
        return;
    }
}

// A header counts at its first occurrence in the whole file: the same text in an Info value or in an
// earlier block makes the installer read from there.
void Checker::CheckHeader(const Block& block, const Regions& regions) {
    if (block.h == 0)
        return;
    auto isReal = [&](std::size_t offset) {
        const bool inInfo =
            infoSection_.first != npos && offset >= infoSection_.first && offset < infoSection_.second;
        const Block* around = regions.Around(offset + 1);
        return !inInfo && AtLineStart(patch_, offset) && (!around || around == &block);
    };
    const std::size_t offset = block.h - 1;
    if (isReal(offset))
        return;
    std::size_t real = npos;
    for (const HeaderText& h : headers_) {
        if (h.offset > offset && h.kind == block.kind && h.number == block.number && isReal(h.offset)) {
            real = h.offset;
            break;
        }
    }
    if (real != npos) {
        const std::size_t b = index_.BeginAt(real + 1);
        const std::size_t e = b ? index_.EndAt(b) : 0;
        if (b == block.b && e == block.e)
            return; // the same block either way
    }
    std::string where;
    if (infoSection_.first != npos && offset >= infoSection_.first && offset < infoSection_.second)
        where = "in the Info section (" + LineText(block.h) + ")";
    else if (const Block* around = regions.Around(block.h); around && around != &block)
        where = "in the text of " + BlockName(around->kind, around->number) + " (" + LineText(block.h) + ")";
    else
        where = "inside " + LineText(block.h);
    const std::string text(patch_.substr(offset, 1 + kKindNames[static_cast<int>(block.kind)].size() +
                                                     std::to_string(block.number).size() + 1));
    std::string sentence = "The header text " + Quote(text) + " first occurs " + where;
    if (real != npos)
        sentence +=
            ", before the header of " + BlockName(block.kind, block.number) + " at " + LineText(real + 1);
    else
        sentence += " and nowhere as a header of its own";
    sentence += ", so the installer reads the wrong text for " + BlockName(block.kind, block.number) + ".";
    Error(OperationSubject(block.kind, block.number), sentence);
}

// The first end marker after the begin marker ends the block: a second one before the next header or
// begin marker shows that the text held one.
bool Checker::IsCut(const Block& block) const {
    if (block.state != Located::Whole)
        return false;
    std::size_t stop = patch_.size() + 1;
    if (std::size_t begin = index_.BeginAt(block.e + 1); begin != 0)
        stop = begin;
    auto next = std::upper_bound(headers_.begin(), headers_.end(), block.e - 1,
                                 [](std::size_t offset, const HeaderText& h) { return offset < h.offset; });
    if (next != headers_.end())
        stop = std::min(stop, next->offset + 1);
    const std::size_t end = index_.EndAt(block.e + 1);
    return end != 0 && end < stop;
}

void Checker::CheckCut(const Block& block) {
    if (IsCut(block))
        Error(OperationSubject(block.kind, block.number),
              "The text of " + BlockName(block.kind, block.number) + " holds an end marker (" +
                  LineText(block.e) +
                  "; \"**End**\" in any letter case), so the installer cuts the text there.");
}

// The two characters after the begin marker and the two before the end marker are taken as line ends
// whatever they are.
void Checker::CheckLineEnds(const std::vector<const Block*>& blocks, const Regions& regions) {
    std::vector<const Block*> affected;
    for (const Block* b : blocks) {
        if (b->b == 0)
            continue;
        bool bare = patch_.substr(b->b - 1 + 9, 2) != "\r\n";
        // A text cut by an end marker in the middle of a line has its own finding.
        if (b->e != 0 && b->e >= b->b + 11 && !IsCut(*b))
            bare = bare || patch_.substr(b->e - 3, 2) != "\r\n";
        if (bare)
            affected.push_back(b);
    }
    if (!affected.empty()) {
        const Block& first = *affected.front();
        std::string sentence = "The lines of the markers of " + BlockName(first.kind, first.number) +
                               " do not end with CR LF (" + LineText(first.b) +
                               "), so the installer takes other characters for line ends and its text loses "
                               "characters";
        if (affected.size() == 2)
            sentence += " (as does the text of 1 more block)";
        else if (affected.size() > 2)
            sentence += " (as do the texts of " + std::to_string(affected.size() - 1) + " more blocks)";
        Error(OperationSubject(first.kind, first.number), sentence + ".");
        return;
    }
    // Line ends inside block texts belong to the texts: they are checked against the game files.
    std::size_t lf = 0, cr = 0, firstBare = npos;
    for (std::size_t i = 0; i < patch_.size(); ++i) {
        if (patch_[i] == '\r' && i + 1 < patch_.size() && patch_[i + 1] == '\n') {
            ++i;
            continue;
        }
        if ((patch_[i] != '\n' && patch_[i] != '\r') || regions.Around(i + 1))
            continue;
        ++(patch_[i] == '\n' ? lf : cr);
        if (firstBare == npos)
            firstBare = i;
    }
    if (lf + cr == 0)
        return;
    const std::string what = cr == 0   ? "a bare line feed (LF)"
                             : lf == 0 ? "a bare carriage return (CR)"
                                       : "a bare line feed or carriage return";
    const std::size_t count = lf + cr;
    Warning("patch", std::to_string(count) + (count == 1 ? " line ends" : " lines end") + " with " + what +
                         " instead of CR LF (the first is line " + std::to_string(lines_.Of(firstBare)) +
                         ").");
}

void Checker::CheckNameCase() {
    std::unordered_map<std::string, std::pair<std::string, std::string>> first; // folded -> key, name
    auto check = [&](const std::string& key, const std::string& name) {
        auto [it, added] = first.try_emplace(ToLowerAscii(name), key, name);
        if (!added && it->second.second != name)
            Warning(key, key + " " + Quote(name) + " and " + it->second.first + " " +
                             Quote(it->second.second) +
                             " differ only in letter case: on Windows they name one file, which the "
                             "installer then lists twice.");
    };
    for (const Operation& op : ops_)
        if (op.nameUsable)
            check(op.key, op.name);
    for (const Create& c : creates_)
        if (c.nameUsable)
            check(c.key, c.name);
}

void Checker::CheckIgnoredHeaders() {
    std::map<std::pair<int, long>, bool> seen;
    for (const HeaderText& h : headers_) {
        if (!h.lineStart || !seen.try_emplace({static_cast<int>(h.kind), h.number}, true).second)
            continue;
        const std::string text(patch_.substr(h.offset, h.length));
        if (h.number == kUnreadable) {
            Warning(text, "The header " + Quote(text) + " (" + LineText(h.offset + 1) +
                              ") has a number with a leading zero, which the installer never reads.");
            continue;
        }
        const long count = h.kind == BlockKind::Create ? createCount_ : opCount_;
        const char* key = h.kind == BlockKind::Create ? "NumCreate" : "NumOperations";
        if (h.number > count)
            Warning(text, "The block " + Quote(text) + " (" + LineText(h.offset + 1) +
                              ") is numbered above " + key + " (" + std::to_string(count) +
                              "), so the installer ignores it.");
    }
}

bool Checker::CheckGameDirectory() {
    if (!gamePath_)
        return false;
    if (!FolderExists(*gamePath_)) {
        Error("game directory", QuotePath(*gamePath_) + " is not a folder, so no game file was checked.");
        return false;
    }
    if (!FileExists(JoinGamePath(*gamePath_, "ENGINE.exe")))
        Warning("game directory",
                QuotePath(*gamePath_) + " holds no ENGINE.exe, so it may not be the game directory.");
    lookup_ = std::make_unique<GamePathLookup>(*gamePath_);
    return true;
}

Checker::GameFile& Checker::Load(const std::string& path) {
    auto [it, added] = files_.try_emplace(path);
    GameFile& file = it->second;
    if (added) {
        file.read = TryReadFile(path, file.text);
        file.lower = ToLowerAscii(file.text);
        file.lines = std::make_unique<Lines>(file.text);
        file.ends = CountLineEnds(file.text);
    }
    return file;
}

void Checker::CheckAgainstGame(long n, const Operation& op) {
    if (op.search.state != Located::Whole || !op.nameUsable)
        return;
    const std::string subject = OperationSubject(BlockKind::Search, n);
    const GamePathMatch match = lookup_->Find(op.name);
    if (!match.ambiguity.empty()) {
        Error(op.key, op.key + " " + Quote(op.name) + " is not found: " + match.ambiguity);
        return;
    }
    if (!FileExists(match.path)) {
        Error(op.key, op.key + " " + Quote(op.name) +
                          " names no file in the game directory, so the installer stops loading there.");
        return;
    }
    GameFile& file = Load(match.path);
    if (!file.read) {
        Error(op.key, Quote(op.name) + " cannot be read: " + file.read.error);
        return;
    }
    const std::string& search = op.search.text;
    const bool hasReplace = op.replace.state == Located::Whole && op.replace.h != 0;
    const std::string& replace = op.replace.text;
    const std::string where = " in " + Quote(op.name);
    auto line = [&](std::size_t offset) { return "line " + std::to_string(file.lines->Of(offset)); };

    const std::size_t exact = file.text.find(search);
    const std::string lowerSearch = ToLowerAscii(search);
    const std::size_t folded = file.lower.find(lowerSearch);
    const bool deletion = hasReplace && replace.empty();
    bool inPlace = false;
    std::size_t replaceAt = npos;
    if (deletion) {
        Warning(subject, "The replace text of operation " + std::to_string(n) +
                             " is empty: installing deletes the search text, and un-installing cannot put it "
                             "back.");
        inPlace = folded == npos;
    } else if (hasReplace) {
        replaceAt = file.lower.find(ToLowerAscii(replace));
        inPlace = replaceAt != npos;
    }

    if (!inPlace) {
        if (exact == npos) {
            if (folded != npos)
                Error(subject, "The search text of operation " + std::to_string(n) + " occurs" + where +
                                   " only in another letter case (" + line(folded) +
                                   "), so the installer cannot apply it.");
            else
                Error(subject, "The search text of operation " + std::to_string(n) + " is not" + where +
                                   ", so the installer shows a data error.");
        } else if (!search.empty()) {
            std::vector<std::size_t> at;
            for (std::size_t p = exact; p != npos;
                 p = file.text.find(search, p + std::max<std::size_t>(1, search.size())))
                at.push_back(p);
            if (at.size() > 1) {
                std::string list;
                for (std::size_t i = 0; i < at.size() && i < 5; ++i)
                    list += (i ? ", " : "") + std::to_string(file.lines->Of(at[i]));
                if (at.size() > 5)
                    list += ", ...";
                Warning(subject, "The search text of operation " + std::to_string(n) + " occurs " +
                                     std::to_string(at.size()) + " times" + where + " (lines " + list +
                                     "); only the first, at " + line(at[0]) + ", is replaced.");
            }
        }
    } else if (deletion) {
        Warning(subject, "The search text of operation " + std::to_string(n) + " is not" + where +
                             ", so the installer takes the deletion as done.");
    } else if (exact != npos) {
        // After an install the search text may well be part of the replace text that took its place.
        const std::size_t inner = ToLowerAscii(replace).find(lowerSearch);
        if (inner == npos || exact != replaceAt + inner)
            Warning(subject, "The replace text of operation " + std::to_string(n) + " already occurs" +
                                 where + " (" + line(replaceAt) +
                                 ") beside its search text, so in an unpatched game the installer counts the "
                                 "operation as installed and never applies it.");
    }

    auto lineEnds = [&](const std::string& text, const char* which) {
        const LineEnds ends = CountLineEnds(text);
        std::string own, theirs;
        if (file.ends.OnlyCrLf() && ends.lf + ends.cr > 0)
            own = "bare line feeds or carriage returns", theirs = "CR LF";
        else if (file.ends.OnlyLf() && ends.crlf + ends.cr > 0)
            own = "CR LF", theirs = "a bare line feed (LF)";
        if (!own.empty())
            Warning(subject, std::string("The ") + which + " text of operation " + std::to_string(n) +
                                 " ends lines with " + own + ", while " + Quote(op.name) +
                                 " ends every line with " + theirs + ".");
    };
    lineEnds(search, "search");
    if (hasReplace)
        lineEnds(replace, "replace");
}

void Checker::CheckCreateAgainstGame(long, const Create& c) {
    if (!c.nameUsable)
        return;
    const GamePathMatch match = lookup_->Find(c.name);
    if (!match.ambiguity.empty())
        Error(c.key, c.key + " " + Quote(c.name) + " cannot be created: " + match.ambiguity);
}

std::vector<Finding> Checker::Run() {
    headers_ = AllHeaderTexts(patch_, lower_);
    infoSection_ = InfoSection(patch_);

    if (!CheckFile())
        return std::move(findings_);
    opCount_ = ReadCount("NumOperations");
    createCount_ = ReadCount("NumCreate");
    if (opCount_ + createCount_ > 32767) {
        Error("NumOperations", "NumOperations and NumCreate add up to more than 32767, so the installer "
                               "refuses the file.");
        opCount_ = createCount_ = 0;
    }
    CheckSupportDir();

    ops_.resize(static_cast<std::size_t>(opCount_) + 1);
    creates_.resize(static_cast<std::size_t>(createCount_) + 1);
    std::vector<const Block*> blocks;
    for (long n = 1; n <= opCount_; ++n) {
        Operation& op = ops_[n];
        op.search = Locate(index_, patch_, BlockKind::Search, n);
        op.replace = Locate(index_, patch_, BlockKind::Replace, n);
        op.key = "FileName" + std::to_string(n);
        op.name = EntryName(info_.Get(op.key));
        blocks.push_back(&op.search);
        blocks.push_back(&op.replace);
    }
    for (long m = 1; m <= createCount_; ++m) {
        Create& c = creates_[m];
        c.block = Locate(index_, patch_, BlockKind::Create, m);
        c.key = "CreateFileName" + std::to_string(m);
        c.name = EntryName(info_.Get(c.key));
        blocks.push_back(&c.block);
    }
    const Regions regions(blocks);
    CheckLineEnds(blocks, regions);

    for (long n = 1; n <= opCount_; ++n) {
        Operation& op = ops_[n];
        op.nameUsable = CheckName(op.key, op.name,
                                  "operation " + std::to_string(n) +
                                      " names no file and the installer stops with \"File not found\"");
        CheckLocated(op.search, "the installer refuses the file");
        CheckLocated(op.replace, "the installer shows a data error");
        CheckHeader(op.search, regions);
        CheckHeader(op.replace, regions);
        CheckCut(op.search);
        CheckCut(op.replace);
    }
    for (long m = 1; m <= createCount_; ++m) {
        Create& c = creates_[m];
        c.nameUsable =
            CheckName(c.key, c.name, "create operation " + std::to_string(m) + " has no file to create");
        CheckLocated(c.block, "the installer refuses the file");
        CheckHeader(c.block, regions);
        CheckCut(c.block);
    }
    CheckNameCase();
    CheckIgnoredHeaders();

    if (CheckGameDirectory()) {
        for (long n = 1; n <= opCount_; ++n)
            CheckAgainstGame(n, ops_[n]);
        for (long m = 1; m <= createCount_; ++m)
            CheckCreateAgainstGame(m, creates_[m]);
    }
    return std::move(findings_);
}

} // namespace

std::vector<Finding> LintModPatch(std::string_view patch, const std::string& modFileName,
                                  const std::optional<std::string>& gamePath) {
    return Checker(patch, modFileName, gamePath).Run();
}

bool NoErrors(const std::vector<Finding>& findings) {
    return std::none_of(findings.begin(), findings.end(),
                        [](const Finding& f) { return f.severity == Severity::Error; });
}

} // namespace zarn
