/*
 * Grows a patch draft one entry at a time. cmdAdd_Click makes all its checks before it touches the
 * draft, then raises the counts, appends the blocks to EntriesText and files the name under the
 * same number, so blocks and file lists stay in step. The result tells the window what to update.
 */
#include "maker/patch_draft.h"

namespace zarn {
namespace {

// Kind "Search" and number 2 give the header "[Search2]". The text goes in unaltered, and the line
// break before the end marker belongs to the marker, not to the text.
void AppendBlock(std::string& out, std::string_view kind, int number, std::string_view text) {
    out += '[';
    out += kind;
    out += std::to_string(number);
    out += "]\r\n**Begin**\r\n";
    out += text;
    out += "\r\n**End**\r\n\r\n";
}

// Element 0 stays empty, element n is the new entry's file.
void StoreFile(std::vector<std::string>& files, int16_t number, std::string_view file) {
    if (files.empty())
        files.emplace_back();
    // Numbers rise by one per kind, so this adds one element; the first entry, number 1, gives
    // size 2.
    files.resize(static_cast<std::size_t>(number) + 1);
    files[static_cast<std::size_t>(number)] = file;
}

// The result holds only defaults, so OptCopyEnabled is true even when a copy entry exists: look at
// Added first.
AddEntryResult Refuse(MessagePort& port, const char* text, const char* title) {
    port.Show(text, title, Icon::Critical, Buttons::Ok);
    return {};
}

} // namespace

std::string EntriesCaption(int16_t entryCount) {
    return "Entries: " + std::to_string(entryCount);
}

AddEntryResult cmdAdd_Click(PatchDraft& draft, EntryMode mode, std::string_view file, std::string_view search,
                            std::string_view replace, MessagePort& port) {
    // Neither SearchCount nor CreateCount can exceed EntryCount, so this one test keeps all three
    // 16-bit counters from overflowing.
    if (draft.EntryCount >= kMaxEntries)
        return Refuse(port, kMsgTooManyEntries, kTitleTooManyEntries);
    if (mode == EntryMode::CopyDirectory && draft.HasCopyEntry)
        return Refuse(port, kMsgSecondCopy, kTitleSecondCopy);
    if (file.empty())
        return mode == EntryMode::CopyDirectory ? Refuse(port, kMsgNoPath, kTitleNoPath)
                                                : Refuse(port, kMsgNoFilename, kTitleNoFilename);
    if (mode == EntryMode::SearchReplace && search.empty())
        return Refuse(port, kMsgNoSearchText, kTitleNoSearchText);

    AddEntryResult result;
    result.Added = true;
    ++draft.EntryCount;
    switch (mode) {
    case EntryMode::SearchReplace:
        ++draft.SearchCount;
        AppendBlock(draft.EntriesText, "Search", draft.SearchCount, search);
        // Written even when replace is empty, so every Search block has a Replace block of the
        // same number.
        AppendBlock(draft.EntriesText, "Replace", draft.SearchCount, replace);
        StoreFile(draft.SearchFiles, draft.SearchCount, file);
        break;
    case EntryMode::CreateFile:
        ++draft.CreateCount;
        // In this mode the search argument carries the new file's contents, which may be empty.
        AppendBlock(draft.EntriesText, "Create", draft.CreateCount, search);
        StoreFile(draft.CreateFiles, draft.CreateCount, file);
        break;
    case EntryMode::CopyDirectory:
        draft.HasCopyEntry = true;
        draft.CopyDirPath = file;
        result.SelectSearch = true;
        break;
    }
    result.EntriesCaption = EntriesCaption(draft.EntryCount);
    // Taken from the draft, not from the mode, so entries added after a copy entry report false
    // too.
    result.OptCopyEnabled = !draft.HasCopyEntry;
    return result;
}

} // namespace zarn
