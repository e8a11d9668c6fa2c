#include "safe_write.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace zarn {
namespace {

// Every system call of the batch writer is in this block, so that another system needs only it anew.
namespace os {

struct Info {
    bool isDir = false;
    unsigned mode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    FileId id;
};

// 0, or the errno of the failure (ENOENT when nothing is there). Links are followed.
int Stat(const std::string& path, Info& info) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return errno;
    info.isDir = S_ISDIR(st.st_mode);
    info.mode = st.st_mode & 07777;
    info.uid = st.st_uid;
    info.gid = st.st_gid;
    info.id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return 0;
}

// 0 when anything (a link included) is there, else the errno (ENOENT when nothing is there).
int Lstat(const std::string& path) {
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

bool MayWrite(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

int CreateExclusive(const std::string& path, unsigned mode, int& fd) {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    return fd < 0 ? errno : 0;
}

int WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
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
int TakeOwnerAndMode(int fd, const Info& info) {
    if (::fchown(fd, info.uid, info.gid) != 0) {
        // Not allowed for an ordinary user whose file belongs to another group: the bits still count.
    }
    return ::fchmod(fd, static_cast<mode_t>(info.mode)) != 0 ? errno : 0;
}

int Sync(int fd) {
    return ::fsync(fd) != 0 ? errno : 0;
}
int Close(int fd) {
    return ::close(fd) != 0 ? errno : 0;
}
int Rename(const std::string& from, const std::string& to) {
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

int MakeDirectory(const std::string& path) {
    return ::mkdir(path.c_str(), 0777) != 0 ? errno : 0;
}
void RemoveDirectory(const std::string& path) {
    ::rmdir(path.c_str());
}

constexpr std::size_t kMaxName = NAME_MAX;
constexpr char kSeparator = '/';

} // namespace os

// Temporaries are kept open until they are flushed together; past this many, the open ones are
// flushed at once so that a large batch never runs out of file handles.
constexpr std::size_t kMaxOpen = 128;

FileResult Failure(int err, const std::string& path) {
    return FileResult{false, std::string(std::strerror(err)) + ": " + path};
}

std::string DirectoryOf(const std::string& path) {
    auto slash = path.find_last_of(os::kSeparator);
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

std::string RandomSuffix() {
    static std::mt19937_64 generator(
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
    const std::size_t slash = target.find_last_of(os::kSeparator);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string name = base + ".zarntmp." + RandomSuffix();
    if (name.size() > os::kMaxName)
        name = ".zarntmp." + RandomSuffix();
    return (dir == "/" ? dir : dir + os::kSeparator) + name;
}

} // namespace

SafeWriteBatch::~SafeWriteBatch() {
    Abort();
}

void SafeWriteBatch::Fail(Item& item, int err) {
    if (item.fd >= 0) {
        os::Close(item.fd);
        item.fd = -1;
        --openCount_;
    }
    if (!item.temp.empty()) {
        os::Remove(item.temp);
        item.temp.clear();
    }
    item.state = State::Failed;
    item.result = Failure(err, item.path);
}

std::size_t SafeWriteBatch::Add(const std::string& path, std::string_view content, WriteTarget target,
                                std::optional<unsigned> mode) {
    items_.emplace_back();
    Item& item = items_.back();
    const std::size_t index = items_.size() - 1;
    item.path = path;
    item.target = path;
    item.kind = target;

    os::Info info;
    int err = 0;
    bool exists = false;
    if (target == WriteTarget::New) {
        err = os::Lstat(path);
        if (err != ENOENT) {
            Fail(item, err == 0 ? EEXIST : err);
            return index;
        }
    } else {
        err = os::Stat(path, info);
        exists = err == 0;
        if (err != 0 && !(err == ENOENT && target == WriteTarget::CreateOrReplace)) {
            Fail(item, err);
            return index;
        }
        if (exists && info.isDir) {
            Fail(item, EISDIR);
            return index;
        }
        // A file without any write bit counts as read-only, also for a user (such as root) whom the
        // system would let write it; a rename over it would get round that.
        if (exists && (info.mode & 0222) == 0) {
            Fail(item, EACCES);
            return index;
        }
        // The rename needs only a writable folder, so the file's own permission is checked too.
        if (exists && !os::MayWrite(path)) {
            Fail(item, EACCES);
            return index;
        }
        if (exists)
            item.target = os::Resolve(path);
    }

    for (int attempt = 0;; ++attempt) {
        item.temp = TempName(item.target);
        err = os::CreateExclusive(item.temp, exists ? 0600 : mode.value_or(0666), item.fd);
        if (err != EEXIST || attempt == 100)
            break;
    }
    if (err != 0) {
        item.temp.clear();
        Fail(item, err);
        return index;
    }
    ++openCount_;
    if (exists)
        err = os::TakeOwnerAndMode(item.fd, info);
    if (err == 0)
        err = os::WriteAll(item.fd, content);
    if (err != 0) {
        Fail(item, err);
        return index;
    }
    item.state = State::Open;
    if (openCount_ >= kMaxOpen)
        Flush();
    return index;
}

void SafeWriteBatch::FlushItem(Item& item) {
    if (item.state != State::Open)
        return;
    if (int err = os::Sync(item.fd); err != 0)
        return Fail(item, err);
    int fd = item.fd;
    item.fd = -1;
    --openCount_;
    if (int err = os::Close(fd); err != 0)
        return Fail(item, err);
    item.state = State::Flushed;
}

void SafeWriteBatch::Flush() {
    for (Item& item : items_)
        FlushItem(item);
}

void SafeWriteBatch::Publish() {
    Flush();
    std::vector<std::string> dirs;
    std::set<std::string> seen;
    for (Item& item : items_) {
        if (item.state != State::Flushed)
            continue;
        // A backup never replaces what may have appeared under its name since it was staged.
        if (item.kind == WriteTarget::New && os::Lstat(item.target) == 0) {
            Fail(item, EEXIST);
            continue;
        }
        if (int err = os::Rename(item.temp, item.target); err != 0) {
            Fail(item, err);
            continue;
        }
        item.temp.clear();
        item.state = State::Published;
        std::string dir = DirectoryOf(item.target);
        if (seen.insert(dir).second)
            dirs.push_back(std::move(dir));
    }
    for (const std::string& dir : dirs)
        os::SyncDirectory(dir);
}

void SafeWriteBatch::Abort() {
    for (Item& item : items_)
        if (item.state == State::Open || item.state == State::Flushed)
            Fail(item, ECANCELED);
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
    os::Info info;
    if (os::Stat(path, info) != 0)
        return std::nullopt;
    return info.id;
}

std::optional<unsigned> PermissionsOf(const std::string& path) {
    os::Info info;
    if (os::Stat(path, info) != 0)
        return std::nullopt;
    return info.mode;
}

bool PathExists(const std::string& path) {
    return os::Lstat(path) == 0;
}

FileResult MakeFolders(const std::string& root, std::string_view relativeFolder,
                       std::vector<std::string>& made) {
    std::string current = root;
    std::size_t start = 0;
    while (start <= relativeFolder.size()) {
        std::size_t end = relativeFolder.find(os::kSeparator, start);
        if (end == std::string_view::npos)
            end = relativeFolder.size();
        std::string_view part = relativeFolder.substr(start, end - start);
        start = end + 1;
        if (part.empty())
            continue;
        current += os::kSeparator;
        current += part;
        if (part == "." || part == "..")
            return Failure(EINVAL, current);
        os::Info info;
        int err = os::Stat(current, info);
        if (err == 0) {
            if (!info.isDir)
                return Failure(ENOTDIR, current);
            continue;
        }
        if (err != ENOENT)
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
