#include "common/safe_write.h"

#include "common/parallel.h"
#include "common/platform_file.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <vector>

namespace zarn {
namespace {

using platform::ErrorCode;

// Temporaries are kept open until they are flushed together; past this many, the open ones are
// flushed at once so that a large batch never runs out of file handles.
constexpr std::size_t kMaxOpen = 512;

FileResult Failure(ErrorCode err, const std::string& path) {
    return FileResult{false, platform::DescribeError(err) + ": " + path};
}

std::string DirectoryOf(const std::string& path) {
    auto slash = path.find_last_of(platform::kSeparators);
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

std::string RandomSuffix() {
    thread_local std::mt19937_64 generator(
        std::random_device{}() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string s(6, 'x');
    for (char& c : s)
        c = kChars[generator() % (sizeof kChars - 1)];
    return s;
}

// The temporary lies beside its target and carries the target's name, so that a leftover one (after
// a crash) is easy to place; a name too long for that gets a short one.
std::string TempName(const std::string& target) {
    const std::string dir = DirectoryOf(target);
    const std::size_t slash = target.find_last_of(platform::kSeparators);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    const std::string prefix = slash == 0 || dir == "/" ? dir : dir + platform::kSeparator;
    std::string name = base + ".zarntmp." + RandomSuffix();
    if (name.size() > platform::kMaxName || prefix.size() + name.size() > platform::kMaxPath)
        name = ".zarntmp." + RandomSuffix();
    return prefix + name;
}

} // namespace

SafeWriteBatch::~SafeWriteBatch() {
    Abort();
}

void SafeWriteBatch::Fail(Item& item, ErrorCode err) {
    if (item.file.IsOpen()) {
        ErrorCode ignored = 0;
        item.file.Close(ignored);
        --openCount_;
    }
    if (!item.temp.empty()) {
        platform::Remove(item.temp);
        item.temp.clear();
    }
    item.state = State::Failed;
    item.result = Failure(err, item.path);
}

// What a write may find at its path before anything is made: 0, or the reason it cannot be made.
// An existing file's attributes are left in the item.
ErrorCode SafeWriteBatch::CheckTarget(Item& item) {
    const std::string& path = item.path;
    ErrorCode err = 0;
    item.exists = false;
    if (item.kind == WriteTarget::New) {
        if (platform::AnythingAt(path, err))
            return platform::ExistsError();
        return platform::IsMissing(err) ? 0 : err;
    }
    item.exists = platform::Inspect(path, item.info, err);
    if (!item.exists)
        return platform::IsMissing(err) && item.kind == WriteTarget::CreateOrReplace ? 0 : err;
    if (item.info.kind == platform::PathKind::Directory)
        return platform::NotAFileError();
    // A read-only file is refused, also where the system would let this user write it; a rename
    // over it would get round that.
    if (item.info.readOnly)
        return platform::AccessDeniedError();
    // The rename needs only a writable folder, so the file's own permission is checked too.
    if (!platform::MayWrite(path, err))
        return err;
    item.target = platform::LinkTarget(path);
    return 0;
}

ErrorCode SafeWriteBatch::Prepare(Item& item) {
    if (const ErrorCode err = CheckTarget(item); err != 0)
        return err;
    item.temp = TempName(item.target);
    return 0;
}

ErrorCode SafeWriteBatch::Note(const std::vector<Item*>& items) {
    if (!journal_)
        return 0;
    std::vector<std::string> names;
    for (const Item* item : items)
        if (!item->temp.empty())
            names.push_back(item->temp);
    ErrorCode err = 0;
    return journal_->Note(names, err) ? 0 : err;
}

// A name taken meanwhile gets another, noted like the first.
ErrorCode SafeWriteBatch::Make(Item& item, std::string_view content, std::optional<unsigned> mode) {
    ErrorCode err = 0;
    for (int attempt = 0;; ++attempt) {
        err = 0;
        if (item.file.CreateNew(item.temp, err,
                                item.exists ? platform::kPrivateMode : mode.value_or(platform::kNewFileMode)))
            break;
        if (!platform::IsExisting(err) || attempt == 100) {
            item.temp.clear();
            return err;
        }
        item.temp = TempName(item.target);
        if (const ErrorCode noted = Note({&item}); noted != 0) {
            item.temp.clear();
            return noted;
        }
    }
    if ((item.exists && !item.file.TakeAttributesOf(item.info, err)) || !item.file.WriteAll(content, err)) {
        ErrorCode ignored = 0;
        item.file.Close(ignored);
        platform::Remove(item.temp);
        item.temp.clear();
        return err;
    }
    item.file.StartWriteback();
    return 0;
}

ErrorCode SafeWriteBatch::Stage(Item& item, std::string_view content, std::optional<unsigned> mode) {
    ErrorCode err = Prepare(item);
    if (err == 0 && (err = Note({&item})) != 0)
        item.temp.clear();
    return err != 0 ? err : Make(item, content, mode);
}

void SafeWriteBatch::Settle(Item& item, ErrorCode err) {
    if (err != 0) {
        item.state = State::Failed;
        item.result = Failure(err, item.path);
        return;
    }
    item.state = State::Open;
    ++openCount_;
}

std::size_t SafeWriteBatch::Add(const std::string& path, std::string_view content, WriteTarget target,
                                std::optional<unsigned> mode) {
    items_.emplace_back();
    Item& item = items_.back();
    const std::size_t index = items_.size() - 1;
    item.path = path;
    item.target = path;
    item.kind = target;
    Settle(item, Stage(item, content, mode));
    if (openCount_ >= kMaxOpen)
        Flush();
    return index;
}

std::size_t SafeWriteBatch::AddAll(const std::vector<WriteRequest>& requests) {
    const std::size_t first = items_.size();
    for (std::size_t done = 0; done < requests.size();) {
        // No more at once than may stay open.
        const std::size_t count =
            std::min(requests.size() - done, kMaxOpen - std::min(kMaxOpen - 1, openCount_));
        StageRound(requests, done, count);
        done += count;
        if (openCount_ >= kMaxOpen)
            Flush();
    }
    return first;
}

// One round is checked side by side, its names noted together, staged side by side and then settled
// in order.
void SafeWriteBatch::StageRound(const std::vector<WriteRequest>& requests, std::size_t done,
                                std::size_t count) {
    const std::size_t base = items_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const WriteRequest& r = requests[done + i];
        items_.emplace_back();
        items_.back().path = r.path;
        items_.back().target = r.path;
        items_.back().kind = r.target;
    }
    std::vector<ErrorCode> errors(count, 0);
    ForEachIndex(
        count, [&](std::size_t i) { errors[i] = Prepare(items_[base + i]); }, 2);
    std::vector<Item*> named;
    for (std::size_t i = 0; i < count; ++i)
        if (errors[i] == 0)
            named.push_back(&items_[base + i]);
    if (const ErrorCode noted = Note(named); noted != 0) {
        for (std::size_t i = 0; i < count; ++i)
            if (errors[i] == 0) {
                errors[i] = noted;
                items_[base + i].temp.clear();
            }
    }
    ForEachIndex(
        count,
        [&](std::size_t i) {
            if (errors[i] == 0)
                errors[i] = Make(items_[base + i], requests[done + i].content, requests[done + i].mode);
        },
        2);
    // Side by side, writes that would fit one after the other can all run out of room together;
    // those are tried again one by one, in order, in the room the failed ones left, and, where the
    // batch may, in the room that the files replaced before them free once they are renamed (those of
    // this round that got their room included).
    for (std::size_t i = 0; i < count; ++i)
        if (!platform::IsNoSpace(errors[i]))
            Settle(items_[base + i], errors[i]);
    for (std::size_t i = 0; i < count; ++i) {
        if (!platform::IsNoSpace(errors[i]))
            continue;
        if (ready_)
            PublishEarly();
        Settle(items_[base + i],
               Stage(items_[base + i], requests[done + i].content, requests[done + i].mode));
    }
}

bool SafeWriteBatch::PublishEarly() {
    if (!ready_())
        return false;
    Publish();
    return true;
}

void SafeWriteBatch::FlushItem(Item& item, ErrorCode syncError) {
    if (item.state != State::Open)
        return;
    if (syncError != 0)
        return Fail(item, syncError);
    --openCount_;
    ErrorCode err = 0;
    if (!item.file.Close(err))
        return Fail(item, err);
    item.state = State::Flushed;
}

void SafeWriteBatch::Flush() {
    std::vector<Item*> open;
    for (Item& item : items_)
        if (item.state == State::Open)
            open.push_back(&item);
    // The journal's later names are flushed beside the temporaries, as one more of the flushes, so
    // that it costs no wait of its own; a journal that cannot be flushed fails them all.
    const bool journal = journal_ && !open.empty();
    std::vector<ErrorCode> errors(open.size() + (journal ? 1 : 0), 0);
    ForEachIndex(
        errors.size(),
        [&](std::size_t i) {
            if (i == open.size()) {
                journal_->Sync(errors[i]);
                return;
            }
            if (!open[i]->file.Flush(errors[i]) && errors[i] == 0)
                errors[i] = platform::CancelledError();
        },
        2);
    for (std::size_t i = 0; i < open.size(); ++i)
        FlushItem(*open[i], journal && errors.back() != 0 ? errors.back() : errors[i]);
}

// The flushed items by the folder of their target, in the order added; a folder is known by its
// identity, so that two spellings of it are one.
SafeWriteBatch::Folders SafeWriteBatch::FoldersOfFlushed() const {
    Folders folders;
    std::map<std::string, std::size_t> byName;
    std::map<platform::FileIdentity, std::size_t> byId;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].state != State::Flushed)
            continue;
        std::string dir = DirectoryOf(items_[i].target);
        auto named = byName.find(dir);
        std::size_t group;
        if (named != byName.end()) {
            group = named->second;
        } else {
            const std::optional<platform::FileIdentity> id = platform::IdentityOf(dir);
            auto same = id ? byId.find(*id) : byId.end();
            if (same != byId.end()) {
                group = same->second;
            } else {
                group = folders.items.size();
                folders.items.emplace_back();
                folders.paths.push_back(dir);
                if (id)
                    byId[*id] = group;
            }
            byName[dir] = group;
        }
        folders.items[group].push_back(i);
    }
    return folders;
}

void SafeWriteBatch::Publish() {
    Flush();
    // The renames of one folder go in the order added; those of different folders, which share
    // nothing, side by side (a rename over a file also frees the old one, which takes its time).
    const Folders folders = FoldersOfFlushed();
    std::vector<ErrorCode> errors(items_.size(), 0);
    ForEachIndex(
        folders.items.size(),
        [&](std::size_t g) {
            for (std::size_t i : folders.items[g]) {
                Item& item = items_[i];
                ErrorCode err = 0;
                // A backup never replaces what may have appeared under its name since it was staged.
                if (item.kind == WriteTarget::New && platform::AnythingAt(item.target, err))
                    errors[i] = platform::ExistsError();
                else if (!platform::Rename(item.temp, item.target, item.kind != WriteTarget::New, err))
                    errors[i] = err;
            }
        },
        1);
    for (std::size_t g = 0; g < folders.items.size(); ++g) {
        bool renamed = false;
        for (std::size_t i : folders.items[g]) {
            Item& item = items_[i];
            if (errors[i] != 0) {
                Fail(item, errors[i]);
                continue;
            }
            item.temp.clear();
            item.state = State::Published;
            ++published_;
            renamed = true;
        }
        if (renamed)
            platform::FlushFolder(folders.paths[g]);
    }
}

void SafeWriteBatch::Abort() {
    for (Item& item : items_)
        if (item.state == State::Open || item.state == State::Flushed)
            Fail(item, platform::CancelledError());
}

bool SafeWriteBatch::AllOk() const {
    return FirstFailure() == items_.size();
}

std::size_t SafeWriteBatch::FirstFailure() const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (!items_[i].result)
            return i;
    return items_.size();
}

std::optional<unsigned> PermissionsOf(const std::string& path) {
    platform::PathInfo info;
    ErrorCode err = 0;
    if (!platform::Inspect(path, info, err))
        return std::nullopt;
    return info.keep;
}

std::optional<unsigned> WritableCopyPermissionsOf(const std::string& path) {
    std::optional<unsigned> mode = PermissionsOf(path);
    if (mode)
        *mode |= platform::kOwnerWrite;
    return mode;
}

bool PathExists(const std::string& path) {
    ErrorCode err = 0;
    return platform::AnythingAt(path, err);
}

FileResult MakeFolders(const std::string& root, std::string_view relativeFolder,
                       std::vector<std::string>& made) {
    std::string current = root;
    std::size_t start = 0;
    while (start <= relativeFolder.size()) {
        std::size_t end = relativeFolder.find_first_of(platform::kSeparators, start);
        if (end == std::string_view::npos)
            end = relativeFolder.size();
        std::string_view part = relativeFolder.substr(start, end - start);
        start = end + 1;
        if (part.empty())
            continue;
        current += platform::kSeparator;
        current += part;
        if (part == "." || part == "..")
            return Failure(platform::InvalidNameError(), current);
        platform::PathInfo info;
        ErrorCode err = 0;
        if (platform::Inspect(current, info, err)) {
            if (info.kind != platform::PathKind::Directory)
                return Failure(platform::NotAFolderError(), current);
            continue;
        }
        if (!platform::IsMissing(err))
            return Failure(err, current);
        if (!platform::MakeFolder(current, err))
            return Failure(err, current);
        made.push_back(current);
        platform::FlushFolder(DirectoryOf(current));
    }
    return {};
}

void RemoveFolders(const std::vector<std::string>& made) {
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        platform::RemoveFolder(*it);
}

} // namespace zarn
