#include "common/text_file.h"

#include "common/safe_write.h"

// The POSIX versions of reading and appending; the Windows ones are in text_file_win32.cpp.
#ifndef _WIN32
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zarn {

#ifndef _WIN32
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
#endif

// One batch of one write on every system: a temporary beside the file, flushed, then renamed over it.
FileResult TryReplaceFile(const std::string& path, std::string_view text) {
    SafeWriteBatch batch;
    const std::size_t write = batch.Add(path, text, WriteTarget::Existing);
    batch.Publish();
    return batch.Result(write);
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
