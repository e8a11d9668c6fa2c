/*
 * Reads one mod-patch the way the installer would and gathers what goes wrong as findings, each an
 * error or a warning. CheckModPatch builds a Checker for the text and calls Run once, which moves
 * the gathered findings out at the end. Run finds the headers and the Info section, parses the
 * patch, then turns the two counts into arrays of operations and creates that the later checks
 * share. Findings that halt the installer go through Stop, which also sets the flag returned
 * beside them. The checks of the patch text run first, and those against the game files follow
 * when CheckGameDirectory allows it.
 */
#include "core/lint.h"

#include "common/ascii.h"
#include "common/code_page.h"
#include "core/game_paths.h"
#include "core/lint_checker.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>

namespace zarn {
namespace checks {

// False when the file cannot be read as 8-bit text at all, so that nothing else in it can be checked.
bool Checker::CheckFile() {
    // `substr` shortens itself at the end of the text, so a patch of one or two bytes, or none,
    // simply matches no mark. The UTF-8 mark gives a warning and the checks go on; a UTF-16 mark
    // ends them, since headers and keys cannot be found in two-byte text.
    if (patch_.substr(0, 3) == "\xEF\xBB\xBF") {
        Warning("patch",
                "The file starts with a UTF-8 byte-order mark. The installer reads past it, but other "
                "programs that read the Info section may not; save it as 8-bit text without one.");
    } else if (patch_.substr(0, 2) == "\xFF\xFE" || patch_.substr(0, 2) == "\xFE\xFF") {
        Stop("patch",
             "The file is UTF-16 text (it starts with a UTF-16 byte-order mark), which the installer "
             "cannot read: it shows a data error. Save it as 8-bit text.");
        return false;
    }
    if (infoSection_.first != npos)
        return true;
    // Without an Info section both counts read as 0.
    const std::string none = ", so the installer finds no files to patch (\"Error: No files to patch.\").";
    // NUL bytes are looked at here just to explain why no Info section was found. A patch that has
    // an Info section passes with NUL bytes in it, and CheckInfoValues reports those that cut a
    // value short. The byte number in the message counts from 1.
    if (const std::size_t nul = patch_.find('\0'); patch_.empty())
        Stop("patch", "The file is empty" + none);
    else if (nul != npos)
        Stop("patch", "The file holds NUL bytes (the first is byte " + std::to_string(nul + 1) +
                          "), so it is not 8-bit text: UTF-16 text without a byte-order mark, or no "
                          "mod-patch at all. The installer finds no Info section in it" +
                          none);
    else
        Stop("patch", "The file has no [Info] section" + none);
    return false;
}

// The count as the installer reads it, 0 when it refuses it.
long Checker::ReadCount(const char* key, const std::optional<int16_t>& count) {
    // An empty optional means the value was not read as a 16-bit number; a negative one was read
    // but is no count. Both give 0, so that the loops over operations or creates have nothing to
    // visit and the remaining checks can still run.
    if (count && *count >= 0)
        return *count;
    Stop(key, std::string(key) + " is " + Quote(info_.Get(key)) +
                  ", not a whole number from 0 to 32767, so the installer refuses the file.");
    return 0;
}

// Both counts 0: the installer lists no file and offers no action, support directory or not.
void Checker::CheckSomethingToDo() {
    // An empty optional has had its own finding from ReadCount, so a second one about missing work
    // would just repeat it.
    if (opCount_ + createCount_ > 0 || !reading_.opCount || !reading_.createCount)
        return;
    const std::string none = "so the installer finds no files to patch (\"Error: No files to patch.\")";
    // With both values empty the keys are probably lost rather than set to 0, so the message asks
    // about a cut file.
    if (info_.GetView("NumOperations").empty() && info_.GetView("NumCreate").empty())
        Stop("patch",
             "The Info section holds neither NumOperations nor NumCreate (is the file cut short?), " + none +
                 ".");
    else
        Stop("patch",
             "NumOperations and NumCreate are both 0, " + none +
                 (reading_.supportDir.empty() ? "." : ": a support directory alone is not installed."));
}

// The keys the installer reads: those of every mod-patch, and the file names up to the counts.
bool Checker::IsReadKey(std::string_view key) const {
    for (const char* fixed : {"Title", "Description", "CopyPath", "NumOperations", "NumCreate"})
        if (EqualsIgnoreCase(key, fixed))
            return true;
    // Accepts the prefix followed by a number from 1 to `count`, without a leading zero. With a
    // count of 3, "FileName3" is read; "FileName", "FileName0", "FileName03" and "FileName4" are
    // not. The counts must therefore be set before this is called.
    auto numbered = [&](std::string_view prefix, long count) {
        if (key.size() <= prefix.size() || !EqualsIgnoreCase(key.substr(0, prefix.size()), prefix) ||
            key[prefix.size()] == '0')
            return false;
        long n = 0;
        for (char c : key.substr(prefix.size())) {
            // Testing `n` before it grows keeps it small however many digits follow: it can pass
            // `count` by one more digit and then the next round gives up, so the multiplication
            // cannot overflow.
            if (!IsAsciiDigit(c) || n > count)
                return false;
            n = n * 10 + (c - '0');
        }
        return n <= count;
    };
    return numbered("FileName", opCount_) || numbered("CreateFileName", createCount_);
}

// What the profile reader makes of a value otherwise than it is written: the value ended at a NUL byte,
// one pair of quotes around it removed, everything past 9,999 characters cut off, a key written again
// ignored.
void Checker::CheckInfoValues() {
    const std::vector<KeyLine> keys = KeyLines(patch_, infoSection_);
    // The pointers lead into `keys`, which must stay unchanged while the map is in use.
    std::unordered_map<std::string, const KeyLine*> first; // by the name folded to lower case
    for (const KeyLine& k : keys) {
        if (!IsReadKey(k.name))
            continue;
        const std::string name(k.name);
        const std::string line = std::to_string(lines_.Of(k.offset));
        auto [it, added] = first.try_emplace(ToLowerAscii(name), &k);
        // A repeat with the same value changes nothing for the installer and goes unreported.
        // Either way the later line is skipped, because faults in a value that is not read do not
        // matter.
        if (!added) {
            if (it->second->value != k.value)
                Error(name, name + " is written twice in the Info section (lines " +
                                std::to_string(lines_.Of(it->second->offset)) + " and " + line +
                                ") with different values; the installer reads only the first.");
            continue;
        }
        if (k.cutAtNul)
            Error(name, name + " holds a NUL byte (line " + line + "), where the installer ends the value.");
        if (EqualsIgnoreCase(name, "NumOperations") || EqualsIgnoreCase(name, "NumCreate"))
            continue; // read as numbers, checked as such
        std::string_view value = k.value;
        // The size test keeps a value that is a single quotation mark from counting as its own
        // pair. The two marks must also be the same character: "abc" in double quotes loses them,
        // while a double quote at one end and a single one at the other both stay.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
            constexpr std::size_t kShown = 200;
            Error(name, name + " is enclosed in quotation marks (line " + line +
                            "), which the installer removes" +
                            (value.size() <= kShown ? ": it reads " + Quote(value) + "." : "."));
        }
        // The length is taken after the quotation marks are gone, so the two marks do not count
        // towards the limit.
        if (value.size() > kMaxProfileValue)
            Error(name, name + " is " + std::to_string(value.size()) + " characters long (line " + line +
                            "), and the installer reads only its first 9,999.");
    }
}

// Tests where the folder lies before whether it exists, so a path that leads outside is refused
// without being looked up on the disk by FolderExists.
void Checker::CheckSupportDir() {
    const std::string& dir = reading_.supportDir;
    if (dir.empty())
        return;
    // The fuller test needs both the mod-patch's place and the game directory. When either is
    // missing, the decision rests on the text of CopyPath alone.
    const bool safe = gamePath_ && !modFileName_.empty() ? IsSafeSupportDir(modFileName_, dir, *gamePath_)
                                                         : IsInsideGameDirectory(dir);
    if (!safe) {
        Stop("CopyPath", "CopyPath " + Quote(dir) +
                             " names a folder outside the mod-patch's own folder, so the installer refuses "
                             "the file.");
        return;
    }
    // A patch that is not saved yet has no folder of its own to look beside.
    if (modFileName_.empty())
        return;
    const std::string path = SupportDirPath(modFileName_, dir);
    if (!FolderExists(path))
        Stop("CopyPath", "CopyPath " + Quote(dir) + " names no folder beside the mod-patch (" +
                             QuotePath(path) + " is missing), so the installer stops loading.");
}

// Returns whether the name can be used; Run keeps the answer in `nameUsable`, and the checks that
// compare names leave out those that failed here. A path outside the game directory stops the
// installer for both kinds of operation, whereas for a missing name the caller decides.
bool Checker::CheckName(const std::string& key, const std::string& name,
                        const std::string& missingConsequence, bool stops) {
    if (name.empty()) {
        // The installer looks for an edited file in vain, but goes on to a create with no name.
        if (stops)
            Stop(key, key + " is missing, so " + missingConsequence + ".");
        else
            Error(key, key + " is missing, so " + missingConsequence + ".");
        return false;
    }
    if (!IsInsideGameDirectory(name)) {
        Stop(key, key + " " + Quote(name) +
                      " names a path outside the game directory, so the installer "
                      "refuses the file.");
        return false;
    }
    return true;
}

// Reports the first part of a block that could not be located. The caller supplies the consequence
// of a missing header or begin marker because it differs between kinds: a data error for a replace
// text, a refusal for the others. The other two faults lead to a refusal whatever the kind.
void Checker::CheckLocated(const Block& block, const char* missingConsequence) {
    const std::string subject = OperationSubject(block.kind, block.number);
    const std::string name = BlockName(block.kind, block.number);
    switch (block.state) {
    case Located::Whole:
        return;
    case Located::NoHeader:
        Stop(subject, Capitalised(name) + " is missing, so " + missingConsequence + ".");
        return;
    case Located::NoBegin:
        Stop(subject, Capitalised(name) + " has no **Begin** marker after its header (" + LineText(block.h) +
                          "), so " + missingConsequence + ".");
        return;
    case Located::NoEnd:
        Stop(subject, Capitalised(name) + " has no **End** marker after its **Begin** marker (" +
                          LineText(block.b) + "), so the installer refuses the file.");
        return;
    case Located::NoTextLine:
        Stop(subject, Capitalised(name) + " has no line between its **Begin** and **End** markers (" +
                          LineText(block.b) +
                          "; an empty text needs one empty line), so the installer refuses the file.");
        return;
    }
}

// A header counts at its first occurrence in the whole file: the same text in an Info value or in an
// earlier block makes the installer read from there.
void Checker::CheckHeader(const Block& block, const Regions& regions) {
    // Block positions count from 1 with 0 for not found, while offsets into the text count from 0;
    // the code below converts between them by adding or taking away 1.
    if (block.h == 0)
        return;
    // A real header starts a line, lies outside the Info section and is not inside another block's
    // text. Blocks are compared by address, so `block` must be the very object that `regions` was
    // built from, not a copy.
    auto isReal = [&](std::size_t offset) {
        const bool inInfo =
            infoSection_.first != npos && offset >= infoSection_.first && offset < infoSection_.second;
        const Block* around = regions.Around(offset + 1);
        return !inInfo && AtLineStart(patch_, offset) && (!around || around == &block);
    };
    const std::size_t offset = block.h - 1;
    if (isReal(offset))
        return;
    // Looks past the false occurrence for the header the author presumably meant: the first later
    // one of the same kind and number that passes the same test.
    std::size_t real = npos;
    for (const HeaderText& h : headers_) {
        if (h.offset > offset && h.kind == block.kind && h.number == block.number && isReal(h.offset)) {
            real = h.offset;
            break;
        }
    }
    // A false occurrence does no harm when both lead to the same markers. If the text stands at
    // offset 20 in a title and the real header at 80, with the next begin marker after both, the
    // installer reads the same block from either, and nothing is reported.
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
    // The length is the two brackets, the kind's name and the digits: 1 + 6 + 2 + 1 = 10 for
    // "[Search12]". Copying from the patch keeps the letter case in which it was written.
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
    // `stop` is a position counted from 1, so one past the size means that nothing follows the
    // block and any further end marker is a stray one.
    std::size_t stop = patch_.size() + 1;
    if (std::size_t begin = index_.BeginAt(block.e + 1); begin != 0)
        stop = begin;
    // The binary search relies on `headers_` being in order of offset. It finds the first header
    // text after this block's end marker, and the 1 added below turns its offset into a position.
    auto next = std::upper_bound(headers_.begin(), headers_.end(), block.e - 1,
                                 [](std::size_t offset, const HeaderText& h) { return offset < h.offset; });
    if (next != headers_.end())
        stop = std::min(stop, next->offset + 1);
    // With this block's end at 200 and another end marker at 260, a next header at 300 leaves the
    // second marker without a block of its own, so the text was cut. A next header at 230 would
    // make that marker belong to the later block.
    const std::size_t end = index_.EndAt(block.e + 1);
    return end != 0 && end < stop;
}

// An error but not a stop: the block still counts as whole, just with a shorter text than was
// written.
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
        // The begin marker is 9 characters long, so the two bytes after it start 9 past its
        // offset. For a marker at position 41, offset 40, these are offsets 49 and 50.
        bool bare = patch_.substr(b->b - 1 + 9, 2) != "\r\n";
        // A text cut by an end marker in the middle of a line has its own finding.
        if (b->e != 0 && b->e >= b->b + 11 && !IsCut(*b))
            bare = bare || patch_.substr(b->e - 3, 2) != "\r\n";
        if (bare)
            affected.push_back(b);
    }
    // One finding stands for all affected blocks, since a file saved with other line ends usually
    // has them throughout. Returning here also leaves out the warning below, which would describe
    // the same cause again.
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
    // A CR LF pair is stepped over as a whole, so its LF is not taken for a bare one. What remains
    // is counted by kind, which decides the wording, and the first offset is kept for the line
    // number.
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

// Compares each usable name with the first spelling of it that was met. Identical spellings pass,
// because several operations may well edit one file.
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
    // Repeated creates have had their finding from CheckRepeatedCreates, which must therefore run
    // before this.
    for (const Create& c : creates_)
        if (c.nameUsable && !c.repeated)
            check(c.key, c.name);
}

// The create operations write their files one after the other: of those of one name (in any letter
// case, "/" or "\\" between the parts) the last one's text stays.
void Checker::CheckRepeatedCreates() {
    std::unordered_map<std::string, long> first;
    for (long m = 1; m <= createCount_; ++m) {
        Create& c = creates_[m];
        if (!c.nameUsable)
            continue;
        std::string folded = ToLowerAscii(c.name);
        // Both separators name the same path on Windows, so "data/a.txt" and "Data\A.txt" fold to
        // one key.
        std::replace(folded.begin(), folded.end(), '/', '\\');
        auto [it, added] = first.try_emplace(folded, m);
        if (added)
            continue;
        // The map keeps the latest create of each name, so each one is compared with its nearest
        // predecessor: if 1, 3 and 5 share a name, 3 is compared with 1 and 5 with 3. Both of a
        // pair are marked, so CheckNameCase leaves out the whole group, its first member included.
        Create& earlier = creates_[std::exchange(it->second, m)]; // the one before of that name
        earlier.repeated = c.repeated = true;
        const std::string same = c.key + " " + Quote(c.name) + " names the same file as " + earlier.key +
                                 " " + Quote(earlier.name);
        if (c.block.text == earlier.block.text)
            Warning(c.key, same + ", with the same text: the installer writes that file twice.");
        else
            Error(c.key, same + ", so the installer writes that file once for each, and only the text of the "
                                "last of them stays.");
    }
}

// Warns about blocks whose number the installer does not reach, at most once for each kind and
// number.
void Checker::CheckIgnoredHeaders() {
    std::map<std::pair<int, long>, bool> seen;
    for (const HeaderText& h : headers_) {
        // The line-start test comes first, so a mention in the middle of a line does not use up
        // the entry that a later, proper header needs.
        if (!h.lineStart || !seen.try_emplace({static_cast<int>(h.kind), h.number}, true).second)
            continue;
        const std::string text(patch_.substr(h.offset, h.length));
        // Unreadable numbers share one value, so of "[Search01]" and "[Search02]" just the first
        // is reported.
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

// The order of the steps matters: the header list and Info section must be there before CheckFile
// and the block checks use them, and the counts before the keys are judged.
LintResult Checker::Run() {
    headers_ = AllHeaderTexts(patch_, lower_);
    infoSection_ = InfoSection(patch_);

    ParseModPatch(patch_, info_, index_, reading_);
    if (!CheckFile())
        return {std::move(findings_), stops_};
    opCount_ = ReadCount("NumOperations", reading_.opCount);
    createCount_ = ReadCount("NumCreate", reading_.createCount);
    // Each count can fit its own limit while the sum does not: 20000 and 20000 make 40000. Setting
    // both to 0 leaves the loops below without operations to visit.
    if (opCount_ + createCount_ > 32767) {
        Stop("NumOperations", "NumOperations and NumCreate add up to more than 32767, so the installer "
                              "refuses the file.");
        opCount_ = createCount_ = 0;
    }
    CheckSomethingToDo();
    CheckSupportDir();
    CheckInfoValues();

    // One element more than the count lets operations be indexed by their own number, from 1, with
    // element 0 unused. Both arrays must have their final size here, because `blocks` and
    // `regions` refer to the blocks inside them and a later resize could move those.
    ops_.resize(static_cast<std::size_t>(opCount_) + 1);
    creates_.resize(static_cast<std::size_t>(createCount_) + 1);
    std::vector<const Block*> blocks;
    for (long n = 1; n <= opCount_; ++n) {
        Operation& op = ops_[n];
        op.search = BlockAt(patch_, BlockKind::Search, n, reading_.ops[n].search);
        op.replace = BlockAt(patch_, BlockKind::Replace, n, reading_.ops[n].replace);
        op.key = "FileName" + std::to_string(n);
        op.name = reading_.ops[n].entryName;
        blocks.push_back(&op.search);
        blocks.push_back(&op.replace);
    }
    for (long m = 1; m <= createCount_; ++m) {
        Create& c = creates_[m];
        c.block = BlockAt(patch_, BlockKind::Create, m, reading_.creates[m].block);
        c.key = "CreateFileName" + std::to_string(m);
        c.name = reading_.creates[m].name;
        blocks.push_back(&c.block);
    }
    // Built after all blocks are located, since telling whether a header lies in another block's
    // text needs the extent of every block.
    const Regions regions(blocks);
    CheckLineEnds(blocks, regions);

    // A missing search block makes the installer refuse the file, a missing replace block shows a
    // data error; the texts passed here carry that difference into the findings.
    for (long n = 1; n <= opCount_; ++n) {
        Operation& op = ops_[n];
        op.nameUsable = CheckName(op.key, op.name,
                                  "operation " + std::to_string(n) +
                                      " names no file and the installer stops with \"File not found\"",
                                  true);
        CheckLocated(op.search, "the installer refuses the file");
        CheckLocated(op.replace, "the installer shows a data error");
        CheckHeader(op.search, regions);
        CheckHeader(op.replace, regions);
        CheckCut(op.search);
        CheckCut(op.replace);
    }
    for (long m = 1; m <= createCount_; ++m) {
        Create& c = creates_[m];
        // The last argument is false because the installer goes on past a create with no name,
        // unlike an operation with none.
        c.nameUsable = CheckName(c.key, c.name,
                                 "create operation " + std::to_string(m) + " has no file to create", false);
        CheckLocated(c.block, "the installer refuses the file");
        CheckHeader(c.block, regions);
        CheckCut(c.block);
    }
    CheckRepeatedCreates();
    CheckNameCase();
    CheckIgnoredHeaders();

    // Runs after the patch checks so that its findings follow theirs, and so that `nameUsable` and
    // `repeated` are already settled when the operations are handed over.
    if (CheckGameDirectory()) {
        for (long n = 1; n <= opCount_; ++n)
            CheckAgainstGame(n, ops_[n]);
        for (long m = 1; m <= createCount_; ++m)
            CheckCreateAgainstGame(m, creates_[m]);
    }
    return {std::move(findings_), stops_};
}

} // namespace checks

// The Checker holds views of and references to these arguments instead of copies; it is a
// temporary that ends with this statement, so they outlive it.
LintResult CheckModPatch(std::string_view patch, const std::string& modFileName,
                         const std::optional<std::string>& gamePath) {
    return checks::Checker(patch, modFileName, gamePath).Run();
}

// For callers that need no word on whether the installer stops; that flag is dropped here.
std::vector<Finding> LintModPatch(std::string_view patch, const std::string& modFileName,
                                  const std::optional<std::string>& gamePath) {
    return CheckModPatch(patch, modFileName, gamePath).findings;
}

// Warnings do not count, and an empty list gives true.
bool NoErrors(const std::vector<Finding>& findings) {
    return std::none_of(findings.begin(), findings.end(),
                        [](const Finding& f) { return f.severity == Severity::Error; });
}

} // namespace zarn
