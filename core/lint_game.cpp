#include "core/lint_checker.h"

#include "common/ascii.h"
#include "core/game_paths.h"
#include "core/mod_plan.h"

#include <algorithm>

namespace zarn::checks {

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
    if (const GameFile* file = FileOf(op)) {
        CheckTexts(n, op, *file);
        CheckTextLineEnds(n, op, *file);
    }
}

// The operation's file found and read as the installer finds and reads it; null, with the finding,
// when it cannot be.
const Checker::GameFile* Checker::FileOf(const Operation& op) {
    const GamePathMatch match = lookup_->Find(op.name);
    if (!match.ambiguity.empty()) {
        Stop(op.key, op.key + " " + Quote(op.name) + " is not found: " + match.ambiguity);
        return nullptr;
    }
    if (!FileExists(match.path)) {
        Stop(op.key, op.key + " " + Quote(op.name) +
                         " names no file in the game directory, so the installer stops loading there.");
        return nullptr;
    }
    GameFile& file = Load(match.path);
    if (!file.read) {
        Stop(op.key, Quote(op.name) + " cannot be read: " + file.read.error);
        return nullptr;
    }
    return &file;
}

// What the installer makes of the search and replace texts in the file: in place or not by the rule
// LoadMod counts with, and what the install would then do.
void Checker::CheckTexts(long n, const Operation& op, const GameFile& file) {
    const std::string subject = OperationSubject(BlockKind::Search, n);
    const std::string& search = op.search.text;
    const bool hasReplace = op.replace.state == Located::Whole && op.replace.h != 0;
    const std::string& replace = op.replace.text;
    const std::string where = " in " + Quote(op.name);
    auto line = [&](std::size_t offset) { return "line " + std::to_string(file.lines->Of(offset)); };

    const std::size_t exact = file.text.find(search);
    const std::string lowerSearch = ToLowerAscii(search);
    const std::size_t folded = file.lower.find(lowerSearch);
    const bool deletion = hasReplace && replace.empty();
    const std::size_t replaceAt = hasReplace ? file.lower.find(ToLowerAscii(replace)) : npos;
    // An empty replace text occurs in every file that is not empty, as the installer searches.
    const bool replaceFound = deletion ? !file.text.empty() : replaceAt != npos;
    const bool inPlace = hasReplace && CountsAsInPlace(folded != npos, replaceFound, deletion);
    if (deletion)
        Warning(subject, "The replace text of operation " + std::to_string(n) +
                             " is empty: installing deletes the search text, and un-installing cannot put it "
                             "back.");

    if (!inPlace) {
        if (exact == npos) {
            if (folded != npos)
                Error(subject, "The search text of operation " + std::to_string(n) + " occurs" + where +
                                   " only in another letter case (" + line(folded) +
                                   "), so the installer cannot apply it.");
            else
                Stop(subject, "The search text of operation " + std::to_string(n) + " is not" + where +
                                  ", so the installer shows a data error.");
        } else if (!search.empty()) {
            CheckRepeats(n, op, file, exact);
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
}

// A search text that occurs more than once: only the first occurrence (at `first`) is replaced.
void Checker::CheckRepeats(long n, const Operation& op, const GameFile& file, std::size_t first) {
    const std::string& search = op.search.text;
    std::vector<std::size_t> at;
    for (std::size_t p = first; p != npos;
         p = file.text.find(search, p + std::max<std::size_t>(1, search.size())))
        at.push_back(p);
    if (at.size() < 2)
        return;
    std::string list;
    for (std::size_t i = 0; i < at.size() && i < 5; ++i)
        list += (i ? ", " : "") + std::to_string(file.lines->Of(at[i]));
    if (at.size() > 5)
        list += ", ...";
    Warning(OperationSubject(BlockKind::Search, n),
            "The search text of operation " + std::to_string(n) + " occurs " + std::to_string(at.size()) +
                " times in " + Quote(op.name) + " (lines " + list + "); only the first, at line " +
                std::to_string(file.lines->Of(at[0])) + ", is replaced.");
}

// Texts whose lines end otherwise than every line of the file.
void Checker::CheckTextLineEnds(long n, const Operation& op, const GameFile& file) {
    auto lineEnds = [&](const std::string& text, const char* which) {
        const LineEnds ends = CountLineEnds(text);
        std::string own, theirs;
        if (file.ends.OnlyCrLf() && ends.lf + ends.cr > 0)
            own = "bare line feeds or carriage returns", theirs = "CR LF";
        else if (file.ends.OnlyLf() && ends.crlf + ends.cr > 0)
            own = "CR LF", theirs = "a bare line feed (LF)";
        if (!own.empty())
            Warning(OperationSubject(BlockKind::Search, n),
                    std::string("The ") + which + " text of operation " + std::to_string(n) +
                        " ends lines with " + own + ", while " + Quote(op.name) + " ends every line with " +
                        theirs + ".");
    };
    lineEnds(op.search.text, "search");
    if (op.replace.state == Located::Whole && op.replace.h != 0)
        lineEnds(op.replace.text, "replace");
}

// A file of that name in the game directory counts as created already. Holding the create's own text
// it is the work of an earlier install; anything else the install replaces, and un-installing leaves
// the replacement there.
void Checker::CheckCreateAgainstGame(long m, const Create& c) {
    if (!c.nameUsable)
        return;
    const GamePathMatch match = lookup_->Find(c.name);
    if (!match.ambiguity.empty()) {
        Stop(c.key, c.key + " " + Quote(c.name) + " cannot be created: " + match.ambiguity);
        return;
    }
    if (!match.exists || c.repeated || c.block.state != Located::Whole)
        return;
    if (FolderExists(match.path)) {
        Error(c.key, c.key + " " + Quote(c.name) +
                         " names a folder in the game directory, so the installer cannot create the file.");
        return;
    }
    const GameFile& file = Load(match.path);
    if (file.read && file.text == c.block.text)
        return;
    Error(c.key, c.key + " " + Quote(c.name) +
                     " names a file that the game directory holds already, with other content: the "
                     "installer counts create " +
                     std::to_string(m) +
                     " as done before anything is installed, the install replaces the file, and "
                     "un-installing leaves the replacement in its place.");
}

} // namespace zarn::checks
