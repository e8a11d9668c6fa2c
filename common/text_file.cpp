#include "text_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace zarn {
namespace {

FileResult Failure(int err, const std::string& path) {
    return FileResult{false, std::string(std::strerror(err)) + ": " + path};
}

// The file must exist and be a regular file; none of the operations creates one.
FileResult StatExistingFile(const std::string& path, struct stat& st) {
    if (::stat(path.c_str(), &st) != 0)
        return Failure(errno, path);
    if (S_ISDIR(st.st_mode))
        return Failure(EISDIR, path);
    return {};
}

// A file without any write bit counts as read-only, also for a user (such as root) whom the
// system would let write it.
bool IsReadOnly(const struct stat& st) {
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string DirectoryOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

FileResult TryReadFile(const std::string& path, std::string& content) {
    content.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Failure(errno, path);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        return Failure(err, path);
    }
    if (st.st_size > 0)
        content.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int err = errno;
            ::close(fd);
            content.clear();
            return Failure(err, path);
        }
        if (n == 0)
            break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    // A failure only when closing keeps the text that was read.
    if (::close(fd) != 0)
        return Failure(errno, path);
    return {};
}

FileResult TryReplaceFile(const std::string& path, std::string_view text) {
    struct stat st {};
    if (auto r = StatExistingFile(path, st); !r)
        return r;
    // The rename needs only a writable folder, so the file's own permission is checked here.
    if (IsReadOnly(st) || ::access(path.c_str(), W_OK) != 0)
        return Failure(EACCES, path);

    // A symbolic link is written through, as an ordinary write would: the file it names gets the
    // new content and the link stays.
    std::string target = path;
    if (struct stat link{}; ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        char* resolved = ::realpath(path.c_str(), nullptr);
        if (!resolved)
            return Failure(errno, path);
        target = resolved;
        std::free(resolved);
    }

    std::string temp = target + ".zarntmp.XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return Failure(errno, path);
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        return Failure(err, path);
    };
    // Owner and group stay those of the file as far as the system allows (a user may give a file only
    // to himself, and only to his own groups); the permission bits stay always.
    const bool ownerKept =
        ::fchown(fd, st.st_uid, st.st_gid) == 0 || ::fchown(fd, static_cast<uid_t>(-1), st.st_gid) == 0;
    (void)ownerKept;
    if (::fchmod(fd, st.st_mode & 07777) != 0)
        return fail(errno);
    if (!WriteAll(fd, text))
        return fail(errno);
    if (::fsync(fd) != 0)
        return fail(errno);
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return Failure(err, path);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return Failure(err, path);
    }
    // The rename itself lasts only once the directory entry is on disk.
    int dirFd = ::open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {};
}

FileResult TryAppendFile(const std::string& path, std::string_view text) {
    struct stat st {};
    if (auto r = StatExistingFile(path, st); !r)
        return r;
    if (IsReadOnly(st))
        return Failure(EACCES, path);
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return Failure(errno, path);
    if (!WriteAll(fd, text)) {
        int err = errno;
        ::close(fd);
        return Failure(err, path);
    }
    if (::close(fd) != 0)
        return Failure(errno, path);
    return {};
}

void ReportFileError(const FileResult& result, MessagePort& port) {
    if (!result)
        port.Show(result.error, "Error!", Icon::Critical, Buttons::Ok);
}

std::string ReadFileText(const std::string& path, MessagePort& port) {
    std::string content;
    ReportFileError(TryReadFile(path, content), port);
    return content;
}

void WriteFileText(const std::string& path, std::string_view text, MessagePort& port) {
    ReportFileError(TryReplaceFile(path, text), port);
}

void AppendFileText(const std::string& path, std::string_view text, MessagePort& port) {
    ReportFileError(TryAppendFile(path, text), port);
}

} // namespace zarn
