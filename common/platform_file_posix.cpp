// The file layer of platform_file.h on POSIX systems.
#include "common/platform_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarn::platform {
namespace {

// Carries out the file calls with POSIX functions, turning each failure into false plus the errno
// value in `err`. The file classes hold a descriptor widened to intptr_t, which Fd narrows again
// for each system call, with kNoHandle standing for closed. The opening methods store the
// descriptor once their checks have passed, and reading, writing, flushing and closing then work
// on it. Opening an InputFile or OutputFile overwrites the stored descriptor without closing it,
// so an object must be closed before it is opened again, whereas FileLock releases its old one
// itself.
ErrorCode LastError() {
    return static_cast<ErrorCode>(errno);
}

int Fd(std::intptr_t handle) {
    return static_cast<int>(handle);
}

// Closes the descriptor and marks it closed, also when closing reports a failure.
bool CloseDescriptor(std::intptr_t& handle, std::intptr_t closed, ErrorCode& err) {
    const int fd = Fd(handle);
    // Marked closed before the call, so that the destructor never closes the same number a second
    // time: by then the system may have given it to another file.
    handle = closed;
    if (::close(fd) != 0) {
        err = LastError();
        return false;
    }
    return true;
}

} // namespace

std::string DescribeError(ErrorCode code) {
    // Copied into a string at once, because a later strerror call may reuse the buffer it returns.
    std::string text = std::strerror(static_cast<int>(code));
    return text.empty() ? "Error " + std::to_string(code) : text;
}

ErrorCode AccessDeniedError() {
    return EACCES;
}
ErrorCode NotAFileError() {
    return EISDIR;
}
ErrorCode MissingPathError() {
    return ENOENT;
}
ErrorCode LinkLoopError() {
    return ELOOP;
}
ErrorCode ExistsError() {
    return EEXIST;
}
ErrorCode NotAFolderError() {
    return ENOTDIR;
}
ErrorCode InvalidNameError() {
    return EINVAL;
}
ErrorCode CancelledError() {
    return ECANCELED;
}

bool IsMissing(ErrorCode err) {
    return err == ENOENT;
}
bool IsExisting(ErrorCode err) {
    return err == EEXIST;
}
bool IsNoSpace(ErrorCode err) {
    // EDQUOT is the user's quota running out while the disk itself may still have room.
    return err == ENOSPC || err == EDQUOT;
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    // An inode number is unique only within its device, so both are needed to tell two files
    // apart.
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::optional<FileStamp> StampOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    FileStamp stamp;
    stamp.id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    stamp.size = static_cast<std::uint64_t>(st.st_size);
    // Seconds and nanoseconds become one count of nanoseconds: 5 s and 7 ns give 5000000007. Two
    // changes within the same second can thus still differ.
    stamp.changed = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}

bool Inspect(const std::string& path, PathInfo& info, ErrorCode& err) {
    info = {};
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        err = LastError();
        return false;
    }
    info.kind = S_ISDIR(st.st_mode) ? PathKind::Directory : PathKind::File;
    info.keep = st.st_mode & 07777;
    // Read-only means that none of the three write bits is set: 0444 & 0222 is 0, while 0644 &
    // 0222 leaves 0200.
    info.readOnly = (info.keep & 0222) == 0;
    info.owner = st.st_uid;
    info.group = st.st_gid;
    return true;
}

bool AnythingAt(const std::string& path, ErrorCode& err) {
    struct stat st {};
    // lstat looks at the link itself, so a link whose target is gone still counts as taking the
    // name; stat would report it missing.
    if (::lstat(path.c_str(), &st) == 0)
        return true;
    err = LastError();
    return false;
}

std::string LinkTarget(const std::string& path) {
    // With a null buffer realpath allocates the result, which has to be freed here. It fails when
    // the target does not exist, and the path then comes back unchanged.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return path;
    std::string out(resolved);
    std::free(resolved);
    return out;
}

bool MayWrite(const std::string& path, ErrorCode& err) {
    if (::access(path.c_str(), W_OK) == 0)
        return true;
    err = EACCES;
    return false;
}

InputFile::~InputFile() {
    if (handle_ != kNoHandle)
        ::close(Fd(handle_));
}

bool InputFile::Open(const std::string& path, ErrorCode& err) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        err = LastError();
        return false;
    }
    struct stat st {};
    // open accepts a directory for reading, so it is refused here. Checking the descriptor rather
    // than the path makes sure that the file judged is the one opened.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        // `st` starts zeroed, so when fstat itself failed this test is false and errno, not yet
        // touched by close, is reported.
        err = S_ISDIR(st.st_mode) ? NotAFileError() : LastError();
        ::close(fd);
        return false;
    }
    handle_ = fd;
    return true;
}

bool InputFile::Size(std::uint64_t& size, ErrorCode& err) const {
    struct stat st {};
    // Asks the open descriptor, so the answer is for the file being read even if its name has
    // since passed to another one.
    if (::fstat(Fd(handle_), &st) != 0) {
        err = LastError();
        return false;
    }
    size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool InputFile::ReadAt(std::uint64_t offset, char* buffer, std::size_t size, std::size_t& got,
                       ErrorCode& err) const {
    for (;;) {
        // pread takes its place as an argument and leaves the descriptor's own offset alone, which
        // lets several threads share one InputFile. It may return fewer bytes than asked for, so
        // callers loop until `got` is 0.
        const ssize_t n = ::pread(Fd(handle_), buffer, size, static_cast<off_t>(offset));
        if (n >= 0) {
            got = static_cast<std::size_t>(n);
            return true;
        }
        // A signal that came before any byte was read is no failure; the same read is simply made
        // again.
        if (errno != EINTR) {
            err = LastError();
            return false;
        }
    }
}

bool InputFile::Close(ErrorCode& err) {
    return CloseDescriptor(handle_, kNoHandle, err);
}

OutputFile::~OutputFile() {
    if (IsOpen())
        ::close(Fd(handle_));
}

OutputFile::OutputFile(OutputFile&& other) noexcept : handle_(other.handle_), path_(std::move(other.path_)) {
    // Leaves the source closed, so that only one of the two objects closes the descriptor.
    other.handle_ = kNoHandle;
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        if (IsOpen())
            ::close(Fd(handle_));
        handle_ = other.handle_;
        path_ = std::move(other.path_);
        other.handle_ = kNoHandle;
    }
    return *this;
}

bool OutputFile::CreateNew(const std::string& path, ErrorCode& err, unsigned mode) {
    // O_EXCL makes the check for the name and the creation one step: of two processes creating the
    // same path, one gets EEXIST. A link of that name is refused too, not followed.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) {
        err = LastError();
        return false;
    }
    handle_ = fd;
    path_ = path;
    return true;
}

bool OutputFile::OpenForAppend(const std::string& path, ErrorCode& err) {
    // Without O_CREAT a missing file is an error. O_APPEND moves to the current end at each write,
    // even if another process has made the file longer meanwhile.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        err = LastError();
        return false;
    }
    handle_ = fd;
    path_ = path;
    return true;
}

bool OutputFile::WriteAll(std::string_view data, ErrorCode& err) {
    while (!data.empty()) {
        const ssize_t n = ::write(Fd(handle_), data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = LastError();
            return false;
        }
        // write may take only part of the data: if 4 of 10 bytes went out, the loop goes on with
        // the remaining 6. Empty data succeeds without a call.
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool OutputFile::TakeAttributesOf(const PathInfo& replaced, ErrorCode& err) {
    // The owner is changed before the bits because a change of owner can clear the set-user-ID and
    // set-group-ID bits, which the fchmod below then puts back.
    if (::fchown(Fd(handle_), replaced.owner, replaced.group) != 0) {
        // Not allowed for an ordinary user whose file belongs to another group: the bits still count.
    }
    if (::fchmod(Fd(handle_), static_cast<mode_t>(replaced.keep)) != 0) {
        err = LastError();
        return false;
    }
    return true;
}

// Offset 0 with length 0 covers the file from its start to its end. This only starts the writing
// and promises nothing about what is on the disk; Flush is still needed for that.
void OutputFile::StartWriteback() {
#ifdef __linux__
    ::sync_file_range(Fd(handle_), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

bool OutputFile::Flush(ErrorCode& err) {
    if (::fsync(Fd(handle_)) != 0) {
        err = LastError();
        return false;
    }
    return true;
}

bool OutputFile::Close(ErrorCode& err) {
    return CloseDescriptor(handle_, kNoHandle, err);
}

bool Rename(const std::string& from, const std::string& to, bool /*replace*/, ErrorCode& err) {
    if (::rename(from.c_str(), to.c_str()) == 0)
        return true;
    err = LastError();
    return false;
}

void Remove(const std::string& path) {
    ::unlink(path.c_str());
}

void FlushFolder(const std::string& path) {
    // A rename changes the folder, not the file, so the folder needs an fsync of its own, through
    // a descriptor opened on it for reading.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool MakeFolder(const std::string& path, ErrorCode& err) {
    if (::mkdir(path.c_str(), 0777) == 0)
        return true;
    err = LastError();
    return false;
}

void MarkHidden(const std::string&) {}

void RemoveFolder(const std::string& path) {
    ::rmdir(path.c_str());
}

FileLock::Outcome FileLock::TryTake(const std::string& path, ErrorCode& err) {
    // Dropped first, because flock belongs to the open file: a lock this object still held on the
    // same path would make its own new attempt come out Busy.
    Release();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        err = LastError();
        return Outcome::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved before close, which may overwrite errno.
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK || error == EAGAIN)
            return Outcome::Busy;
        err = static_cast<ErrorCode>(error);
        return Outcome::Failed;
    }
    // The holder before may have removed the file while this one waited for it: a lock on a file that
    // no longer has the name holds nothing, so it counts as busy and is tried again.
    struct stat held {
    }, named{};
    // Compares the locked file with the one the path names now. If the lock was won on inode 11
    // but the name has since been given to a new file, inode 12, another process could lock that
    // one, and both would believe they hold the lock.
    if (::fstat(fd, &held) != 0 || ::stat(path.c_str(), &named) != 0 || held.st_ino != named.st_ino ||
        held.st_dev != named.st_dev) {
        ::close(fd);
        return Outcome::Busy;
    }
    handle_ = fd;
    return Outcome::Taken;
}

// Closing the descriptor drops the lock.
void FileLock::Release() {
    if (handle_ != kNoHandle)
        ::close(Fd(handle_));
    handle_ = kNoHandle;
}

std::filesystem::path ToFsPath(const std::string& path) {
    return std::filesystem::path(path);
}

std::string FromFsPath(const std::filesystem::path& path) {
    return path.string();
}

bool SameName(const std::filesystem::path& a, const std::filesystem::path& b) {
    // Compares element by element, so letter case counts, but a doubled separator within a path
    // does not.
    return a == b;
}

} // namespace zarn::platform
