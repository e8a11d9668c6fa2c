#include "common/safe_write.h"

#include "common/platform_file.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zarn {
namespace {

// Every system call of the batch writer is in this block, so that another system needs only it anew.
namespace os {

// 0 for success, else the system's code (errno, GetLastError()).
using Error = platform::ErrorCode;
// A file descriptor, or a Windows handle.
using Handle = std::intptr_t;

#ifndef _WIN32

constexpr Error kExists = EEXIST;
constexpr Error kIsDirectory = EISDIR;
constexpr Error kNotDirectory = ENOTDIR;
constexpr Error kAccessDenied = EACCES;
constexpr Error kInvalidName = EINVAL;
constexpr Error kCancelled = ECANCELED;
bool IsMissing(Error err) {
    return err == ENOENT;
}
bool IsExisting(Error err) {
    return err == EEXIST;
}
bool IsNoSpace(Error err) {
    return err == ENOSPC || err == EDQUOT;
}

// The mode of a temporary that replaces a file, until it takes the file's own; of a new file.
constexpr unsigned kPrivateMode = 0600;
constexpr unsigned kDefaultMode = 0666;
constexpr unsigned kOwnerWrite = 0200;

struct Info {
    bool isDir = false;
    // No write bit at all, also for a user (such as root) whom the system would let write it.
    bool readOnly = false;
    unsigned mode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    FileId id;
};

// 0, or the errno of the failure (ENOENT when nothing is there). Links are followed.
Error Stat(const std::string& path, Info& info) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return errno;
    info.isDir = S_ISDIR(st.st_mode);
    info.mode = st.st_mode & 07777;
    info.readOnly = (info.mode & 0222) == 0;
    info.uid = st.st_uid;
    info.gid = st.st_gid;
    info.id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return 0;
}

std::optional<FileId> Identity(const std::string& path) {
    Info info;
    if (Stat(path, info) != 0)
        return std::nullopt;
    return info.id;
}

// 0 when anything (a link included) is there, else the errno (ENOENT when nothing is there).
Error Lstat(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? 0 : errno;
}

// The path with every link resolved; the path itself when that fails.
std::string Resolve(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return path;
    std::string out(resolved);
    std::free(resolved);
    return out;
}

// 0 when the user may write the file itself.
Error MayWrite(const std::string& path) {
    return ::access(path.c_str(), W_OK) == 0 ? 0 : EACCES;
}

Error CreateExclusive(const std::string& path, unsigned mode, Handle& fd) {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    return fd < 0 ? errno : 0;
}

Error WriteAll(Handle fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(static_cast<int>(fd), data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

// The owner is kept where the system allows it (a user may not give a file away); the bits always.
Error TakeOwnerAndMode(Handle fd, const Info& info) {
    if (::fchown(static_cast<int>(fd), info.uid, info.gid) != 0) {
        // Not allowed for an ordinary user whose file belongs to another group: the bits still count.
    }
    return ::fchmod(static_cast<int>(fd), static_cast<mode_t>(info.mode)) != 0 ? errno : 0;
}

Error Sync(Handle fd) {
    return ::fsync(static_cast<int>(fd)) != 0 ? errno : 0;
}
// Starts writing the data to disk without waiting for it, so that the flush later finds it on its way.
void StartWriteback(Handle fd) {
#ifdef __linux__
    ::sync_file_range(static_cast<int>(fd), 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    (void)fd;
#endif
}
Error Close(Handle fd) {
    return ::close(static_cast<int>(fd)) != 0 ? errno : 0;
}
// rename always replaces: Publish makes sure first that a new file's name is still free.
Error Rename(const std::string& from, const std::string& to, bool /*replace*/) {
    return ::rename(from.c_str(), to.c_str()) != 0 ? errno : 0;
}
void Remove(const std::string& path) {
    ::unlink(path.c_str());
}

// A rename lasts only once the directory entry is on disk.
void SyncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

Error MakeDirectory(const std::string& path) {
    return ::mkdir(path.c_str(), 0777) != 0 ? errno : 0;
}
void RemoveDirectory(const std::string& path) {
    ::rmdir(path.c_str());
}

constexpr std::size_t kMaxName = NAME_MAX;
// No limit of its own for a whole path: the system says when one is too long.
constexpr std::size_t kMaxPath = static_cast<std::size_t>(-1);
// The separator that joins names, and those that parts are split at.
constexpr char kSeparator = '/';
constexpr const char* kSeparators = "/";

#else // Windows, through the ANSI calls: paths are bytes of the system's code page.

constexpr Error kExists = ERROR_FILE_EXISTS;
constexpr Error kIsDirectory = ERROR_FILE_NOT_FOUND; // as platform::NotAFileError
constexpr Error kNotDirectory = ERROR_DIRECTORY;
constexpr Error kAccessDenied = ERROR_ACCESS_DENIED;
constexpr Error kInvalidName = ERROR_INVALID_NAME;
constexpr Error kCancelled = ERROR_CANCELLED;
bool IsMissing(Error err) {
    return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND;
}
bool IsExisting(Error err) {
    return err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS;
}
bool IsNoSpace(Error err) {
    return err == ERROR_DISK_FULL || err == ERROR_HANDLE_DISK_FULL;
}

// Attributes a replacement or a copy keeps; read-only is refused before, directory and the rest are
// not ours. 0 stands for none of them.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
constexpr unsigned kPrivateMode = 0;
constexpr unsigned kDefaultMode = 0;
constexpr unsigned kOwnerWrite = 0; // read-only is never among the kept attributes

// WriteFile takes at most a DWORD per call; stay well below it.
constexpr std::size_t kChunk = 1u << 30;

HANDLE AsHandle(Handle h) {
    return reinterpret_cast<HANDLE>(h);
}

struct Info {
    bool isDir = false;
    // The read-only attribute, which Windows (but not Wine running as root) enforces itself.
    bool readOnly = false;
    unsigned mode = 0; // the kept attributes
};

// GetFileAttributesA, which tells of a link itself; the attributes of the file it names follow.
Error Stat(const std::string& path, Info& info) {
    DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return ::GetLastError();
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        HANDLE h = ::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return ::GetLastError();
        BY_HANDLE_FILE_INFORMATION fi{};
        const BOOL ok = ::GetFileInformationByHandle(h, &fi);
        const Error err = ok ? 0 : ::GetLastError();
        ::CloseHandle(h);
        if (!ok)
            return err;
        attributes = fi.dwFileAttributes;
    }
    info.isDir = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    info.readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    info.mode = attributes & kKeptAttributes;
    return 0;
}

std::optional<FileId> Identity(const std::string& path) {
    std::optional<platform::FileIdentity> id = platform::IdentityOf(path);
    if (!id)
        return std::nullopt;
    return FileId{id->volume, id->index};
}

Error Lstat(const std::string& path) {
    return ::GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES ? ::GetLastError() : 0;
}

// The file a link names, so that the link stays; any other path as it is.
std::string Resolve(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return path;
    HANDLE h = ::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return path;
    std::string out(MAX_PATH, '\0');
    DWORD n =
        ::GetFinalPathNameByHandleA(h, out.data(), static_cast<DWORD>(out.size()), FILE_NAME_NORMALIZED);
    if (n >= out.size()) {
        out.resize(n);
        n = ::GetFinalPathNameByHandleA(h, out.data(), static_cast<DWORD>(out.size()), FILE_NAME_NORMALIZED);
    }
    ::CloseHandle(h);
    if (n == 0 || n >= out.size())
        return path;
    out.resize(n);
    // The system's answer starts with \\?\ (\\?\UNC\ for a share), which the ANSI calls need not.
    if (out.rfind("\\\\?\\UNC\\", 0) == 0)
        return "\\" + out.substr(7);
    if (out.rfind("\\\\?\\", 0) == 0)
        return out.substr(4);
    return out;
}

// 0 when the file may be opened for writing: not denied to the user, nor held by another program
// that shares no writing.
Error MayWrite(const std::string& path) {
    HANDLE h =
        ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return ::GetLastError();
    ::CloseHandle(h);
    return 0;
}

// `mode`: the kept attributes of the new file.
Error CreateExclusive(const std::string& path, unsigned mode, Handle& fd) {
    DWORD attributes = static_cast<DWORD>(mode) & kKeptAttributes;
    // No sharing: nobody else writes or renames the temporary file while it is being filled.
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             attributes ? attributes : FILE_ATTRIBUTE_NORMAL, nullptr);
    fd = reinterpret_cast<Handle>(h);
    return h == INVALID_HANDLE_VALUE ? ::GetLastError() : 0;
}

Error WriteAll(Handle fd, std::string_view data) {
    while (!data.empty()) {
        DWORD n = 0;
        const DWORD want = static_cast<DWORD>(std::min(data.size(), kChunk));
        if (!::WriteFile(AsHandle(fd), data.data(), want, &n, nullptr))
            return ::GetLastError();
        if (n == 0)
            return ERROR_WRITE_FAULT;
        data.remove_prefix(n);
    }
    return 0;
}

// The attributes of the replaced file. Its owner and access rights are not copied: the new file gets
// those that its folder gives, as every file made there does.
Error TakeOwnerAndMode(Handle fd, const Info& info) {
    if (info.mode == 0)
        return 0;
    FILE_BASIC_INFO basic{}; // times of 0 stay as they are
    basic.FileAttributes = info.mode;
    return ::SetFileInformationByHandle(AsHandle(fd), FileBasicInfo, &basic, sizeof basic) ? 0
                                                                                           : ::GetLastError();
}

Error Sync(Handle fd) {
    return ::FlushFileBuffers(AsHandle(fd)) ? 0 : ::GetLastError();
}
// The flush does all the writing on Windows.
void StartWriteback(Handle) {}
Error Close(Handle fd) {
    return ::CloseHandle(AsHandle(fd)) ? 0 : ::GetLastError();
}
// Returns once the move is on the disk. Refused while another program holds the target open without
// sharing delete access: the target then stays as it was. A new file never replaces what came since.
Error Rename(const std::string& from, const std::string& to, bool replace) {
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    return ::MoveFileExA(from.c_str(), to.c_str(), flags) ? 0 : ::GetLastError();
}
void Remove(const std::string& path) {
    ::DeleteFileA(path.c_str());
}

// The moves were written through.
void SyncDirectory(const std::string&) {}

Error MakeDirectory(const std::string& path) {
    return ::CreateDirectoryA(path.c_str(), nullptr) ? 0 : ::GetLastError();
}
void RemoveDirectory(const std::string& path) {
    ::RemoveDirectoryA(path.c_str());
}

constexpr std::size_t kMaxName = 255;
// The ANSI calls take paths of fewer than MAX_PATH characters.
constexpr std::size_t kMaxPath = MAX_PATH - 1;
constexpr char kSeparator = '\\';
constexpr const char* kSeparators = "\\/";

#endif

} // namespace os

// Temporaries are kept open until they are flushed together; past this many, the open ones are
// flushed at once so that a large batch never runs out of file handles.
constexpr std::size_t kMaxOpen = 512;
// Flushes wait on the disk, and the file system joins flushes that wait at the same time into one
// commit: a few threads flushing side by side cost little more than one flush. Staging many small
// files gains from the same.
constexpr std::size_t kThreads = 16;

// Calls work(i) for every i below count on a few threads, and returns when all calls returned. The
// calls must not throw.
void SideBySide(std::size_t count, const std::function<void(std::size_t)>& work) {
    std::atomic<std::size_t> next{0};
    auto run = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < count;)
            work(i);
    };
    std::vector<std::thread> helpers;
    const std::size_t threads = std::min(kThreads, count / 2);
    try {
        for (std::size_t t = 1; t < threads; ++t)
            helpers.emplace_back(run);
    } catch (const std::system_error&) {
        // No more threads: the ones there do the rest.
    }
    run();
    for (auto& helper : helpers)
        helper.join();
}

FileResult Failure(os::Error err, const std::string& path) {
    return FileResult{false, platform::DescribeError(err) + ": " + path};
}

std::string DirectoryOf(const std::string& path) {
    auto slash = path.find_last_of(os::kSeparators);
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
    const std::size_t slash = target.find_last_of(os::kSeparators);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    const std::string prefix = slash == 0 || dir == "/" ? dir : dir + os::kSeparator;
    std::string name = base + ".zarntmp." + RandomSuffix();
    if (name.size() > os::kMaxName || prefix.size() + name.size() > os::kMaxPath)
        name = ".zarntmp." + RandomSuffix();
    return prefix + name;
}

} // namespace

SafeWriteBatch::~SafeWriteBatch() {
    Abort();
}

void SafeWriteBatch::Fail(Item& item, unsigned long err) {
    if (item.fd != kNoHandle) {
        os::Close(item.fd);
        item.fd = kNoHandle;
        --openCount_;
    }
    if (!item.temp.empty()) {
        os::Remove(item.temp);
        item.temp.clear();
    }
    item.state = State::Failed;
    item.result = Failure(err, item.path);
}

os::Error SafeWriteBatch::Stage(Item& item, std::string_view content, std::optional<unsigned> mode) {
    const std::string& path = item.path;
    os::Info info;
    os::Error err = 0;
    bool exists = false;
    if (item.kind == WriteTarget::New) {
        err = os::Lstat(path);
        if (!os::IsMissing(err))
            return err == 0 ? os::kExists : err;
    } else {
        err = os::Stat(path, info);
        exists = err == 0;
        if (err != 0 && !(os::IsMissing(err) && item.kind == WriteTarget::CreateOrReplace))
            return err;
        if (exists && info.isDir)
            return os::kIsDirectory;
        // A read-only file is refused, also where the system would let this user write it; a rename
        // over it would get round that.
        if (exists && info.readOnly)
            return os::kAccessDenied;
        // The rename needs only a writable folder, so the file's own permission is checked too.
        if (exists) {
            if (err = os::MayWrite(path); err != 0)
                return err;
        }
        if (exists)
            item.target = os::Resolve(path);
    }

    for (int attempt = 0;; ++attempt) {
        item.temp = TempName(item.target);
        err = os::CreateExclusive(item.temp, exists ? os::kPrivateMode : mode.value_or(os::kDefaultMode),
                                  item.fd);
        if (!os::IsExisting(err) || attempt == 100)
            break;
    }
    if (err != 0) {
        item.temp.clear();
        return err;
    }
    if (exists)
        err = os::TakeOwnerAndMode(item.fd, info);
    if (err == 0)
        err = os::WriteAll(item.fd, content);
    if (err != 0) {
        os::Close(item.fd);
        item.fd = kNoHandle;
        os::Remove(item.temp);
        item.temp.clear();
        return err;
    }
    os::StartWriteback(item.fd);
    return 0;
}

void SafeWriteBatch::Settle(Item& item, unsigned long err) {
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
        // No more at once than may stay open; each round is staged side by side, then settled in order.
        const std::size_t count =
            std::min(requests.size() - done, kMaxOpen - std::min(kMaxOpen - 1, openCount_));
        const std::size_t base = items_.size();
        for (std::size_t i = 0; i < count; ++i) {
            const WriteRequest& r = requests[done + i];
            items_.emplace_back();
            items_.back().path = r.path;
            items_.back().target = r.path;
            items_.back().kind = r.target;
        }
        std::vector<os::Error> errors(count, 0);
        SideBySide(count, [&](std::size_t i) {
            const WriteRequest& r = requests[done + i];
            errors[i] = Stage(items_[base + i], r.content, r.mode);
        });
        // Side by side, writes that would fit one after the other can all run out of room together;
        // those are tried again one by one, in order, in the room the failed ones left.
        for (std::size_t i = 0; i < count; ++i)
            if (os::IsNoSpace(errors[i]))
                errors[i] = Stage(items_[base + i], requests[done + i].content, requests[done + i].mode);
        for (std::size_t i = 0; i < count; ++i)
            Settle(items_[base + i], errors[i]);
        done += count;
        if (openCount_ >= kMaxOpen)
            Flush();
    }
    return first;
}

void SafeWriteBatch::FlushItem(Item& item, unsigned long syncError) {
    if (item.state != State::Open)
        return;
    if (syncError != 0)
        return Fail(item, syncError);
    const os::Handle fd = item.fd;
    item.fd = kNoHandle;
    --openCount_;
    if (os::Error err = os::Close(fd); err != 0)
        return Fail(item, err);
    item.state = State::Flushed;
}

void SafeWriteBatch::Flush() {
    std::vector<Item*> open;
    for (Item& item : items_)
        if (item.state == State::Open)
            open.push_back(&item);
    std::vector<os::Error> errors(open.size(), 0);
    SideBySide(open.size(), [&](std::size_t i) { errors[i] = os::Sync(open[i]->fd); });
    for (std::size_t i = 0; i < open.size(); ++i)
        FlushItem(*open[i], errors[i]);
}

void SafeWriteBatch::Publish() {
    Flush();
    // The renames of one folder go in the order added; those of different folders, which share
    // nothing, side by side (a rename over a file also frees the old one, which takes its time).
    // A folder is known by its identity, so that two spellings of it are one.
    std::vector<std::string> dirs;
    std::vector<std::vector<std::size_t>> groups;
    {
        std::map<std::string, std::size_t> byName;
        std::map<FileId, std::size_t> byId;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (items_[i].state != State::Flushed)
                continue;
            std::string dir = DirectoryOf(items_[i].target);
            auto named = byName.find(dir);
            std::size_t group;
            if (named != byName.end()) {
                group = named->second;
            } else {
                const std::optional<FileId> id = IdentityOf(dir);
                auto same = id ? byId.find(*id) : byId.end();
                if (same != byId.end()) {
                    group = same->second;
                } else {
                    group = groups.size();
                    groups.emplace_back();
                    dirs.push_back(dir);
                    if (id)
                        byId[*id] = group;
                }
                byName[dir] = group;
            }
            groups[group].push_back(i);
        }
    }
    std::vector<os::Error> errors(items_.size(), 0);
    SideBySide(groups.size() * 2, [&](std::size_t g) {
        if (g % 2)
            return; // two per group, so that even two folders get a thread each
        for (std::size_t i : groups[g / 2]) {
            Item& item = items_[i];
            // A backup never replaces what may have appeared under its name since it was staged.
            if (item.kind == WriteTarget::New && os::Lstat(item.target) == 0)
                errors[i] = os::kExists;
            else
                errors[i] = os::Rename(item.temp, item.target, item.kind != WriteTarget::New);
        }
    });
    std::vector<bool> renamed(groups.size(), false);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (std::size_t i : groups[g]) {
            Item& item = items_[i];
            if (errors[i] != 0) {
                Fail(item, errors[i]);
                continue;
            }
            item.temp.clear();
            item.state = State::Published;
            renamed[g] = true;
        }
    }
    for (std::size_t g = 0; g < groups.size(); ++g)
        if (renamed[g])
            os::SyncDirectory(dirs[g]);
}

void SafeWriteBatch::Abort() {
    for (Item& item : items_)
        if (item.state == State::Open || item.state == State::Flushed)
            Fail(item, os::kCancelled);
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

std::optional<FileId> IdentityOf(const std::string& path) {
    return os::Identity(path);
}

std::optional<unsigned> PermissionsOf(const std::string& path) {
    os::Info info;
    if (os::Stat(path, info) != 0)
        return std::nullopt;
    return info.mode;
}

std::optional<unsigned> WritableCopyPermissionsOf(const std::string& path) {
    std::optional<unsigned> mode = PermissionsOf(path);
    if (mode)
        *mode |= os::kOwnerWrite;
    return mode;
}

bool PathExists(const std::string& path) {
    return os::Lstat(path) == 0;
}

FileResult MakeFolders(const std::string& root, std::string_view relativeFolder,
                       std::vector<std::string>& made) {
    std::string current = root;
    std::size_t start = 0;
    while (start <= relativeFolder.size()) {
        std::size_t end = relativeFolder.find_first_of(os::kSeparators, start);
        if (end == std::string_view::npos)
            end = relativeFolder.size();
        std::string_view part = relativeFolder.substr(start, end - start);
        start = end + 1;
        if (part.empty())
            continue;
        current += os::kSeparator;
        current += part;
        if (part == "." || part == "..")
            return Failure(os::kInvalidName, current);
        os::Info info;
        os::Error err = os::Stat(current, info);
        if (err == 0) {
            if (!info.isDir)
                return Failure(os::kNotDirectory, current);
            continue;
        }
        if (!os::IsMissing(err))
            return Failure(err, current);
        if (err = os::MakeDirectory(current); err != 0)
            return Failure(err, current);
        made.push_back(current);
        os::SyncDirectory(DirectoryOf(current));
    }
    return {};
}

void RemoveFolders(const std::vector<std::string>& made) {
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        os::RemoveDirectory(*it);
}

} // namespace zarn
