/*
 * Keeps a list of temporary files on disk, one name per line, and cleans up from it in a later
 * run. A run calls Open, then Note before it makes temporaries, Sync beside their flushes and
 * Finish at the end, all under one lock. If Finish was never reached, RemoveListedTemporaries
 * reads the list and deletes what it names.
 */
#include "common/temp_journal.h"

#include <filesystem>

namespace zarn {

namespace {
constexpr std::string_view kMarker = ".zarntmp.";
constexpr std::size_t kSuffix = 6;

bool IsLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
} // namespace

bool TempJournal::Open(const std::string& path, platform::ErrorCode& err) {
    std::lock_guard<std::mutex> hold(lock_);
    platform::Remove(path);
    if (!file_.CreateNew(path, err))
        return false;
    path_ = path;
    flushed_ = dirty_ = false;
    return true;
}

bool TempJournal::Note(const std::vector<std::string>& names, platform::ErrorCode& err) {
    if (names.empty())
        return true;
    std::string lines;
    // The line end marks a name as complete: ListedTemporaries drops a last line without one.
    for (const std::string& name : names)
        lines.append(name).push_back('\n');
    std::lock_guard<std::mutex> hold(lock_);
    // Without an open list the note fails, so no temporary is made that the list does not name.
    if (!file_.IsOpen()) {
        err = platform::CancelledError();
        return false;
    }
    if (!file_.WriteAll(lines, err))
        return false;
    if (flushed_) {
        dirty_ = true;
        return true;
    }
    flushed_ = true;
    return file_.Flush(err);
}

bool TempJournal::Sync(platform::ErrorCode& err) {
    std::lock_guard<std::mutex> hold(lock_);
    if (!file_.IsOpen() || !dirty_)
        return true;
    dirty_ = false;
    return file_.Flush(err);
}

void TempJournal::Finish() {
    std::lock_guard<std::mutex> hold(lock_);
    // The destructor comes here too; a journal that is not open touches no file.
    if (!file_.IsOpen())
        return;
    platform::ErrorCode ignored = 0;
    file_.Close(ignored);
    platform::Remove(path_);
}

bool IsTemporaryName(std::string_view path) {
    const std::size_t slash = path.find_last_of(platform::kSeparators);
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name.size() < kMarker.size() + kSuffix)
        return false;
    const std::string_view suffix = name.substr(name.size() - kSuffix);
    for (char c : suffix)
        if (!IsLetterOrDigit(c))
            return false;
    // For "a.txt.zarntmp.Ab3x9Z" (20 characters) the suffix starts at 14 and the marker at 20 - 6
    // - 9 = 5.
    return name.substr(name.size() - kSuffix - kMarker.size(), kMarker.size()) == kMarker;
}

std::vector<std::string> ListedTemporaries(const std::string& journalPath) {
    std::vector<std::string> found;
    std::string text;
    platform::ErrorCode err = 0;
    if (!platform::ReadWholeFile(journalPath, text, err))
        return found;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            break; // a line cut short by the end of the run that wrote it
        std::string name = text.substr(start, end - start);
        start = end + 1;
        if (!IsTemporaryName(name))
            continue;
        std::error_code ec;
        // symlink_status does not follow links, and a missing file or an error gives another type,
        // so those names are skipped.
        if (std::filesystem::symlink_status(platform::ToFsPath(name), ec).type() ==
            std::filesystem::file_type::regular)
            found.push_back(std::move(name));
    }
    return found;
}

std::size_t RemoveListedTemporaries(const std::string& journalPath) {
    const std::vector<std::string> names = ListedTemporaries(journalPath);
    for (const std::string& name : names)
        platform::Remove(name);
    // The list goes last, so a cleanup that is cut short can be repeated.
    platform::Remove(journalPath);
    return names.size();
}

} // namespace zarn
