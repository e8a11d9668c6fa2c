#include "common/platform_file.h"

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
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>

namespace zarn::platform {

#ifdef _WIN32

namespace {

HANDLE AsHandle(std::intptr_t h) {
    return reinterpret_cast<HANDLE>(h);
}
std::intptr_t FromHandle(HANDLE h) {
    return reinterpret_cast<std::intptr_t>(h);
}

// WriteFile and ReadFile take at most a DWORD per call; stay well below it.
constexpr std::size_t kChunk = 1u << 30;

} // namespace

std::string DescribeError(ErrorCode code) {
    char* buffer = nullptr;
    DWORD n = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(code), 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
    std::string text = n > 0 && buffer ? std::string(buffer, n) : std::string();
    if (buffer)
        ::LocalFree(buffer);
    while (!text.empty() &&
           (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text.empty() ? "Error " + std::to_string(code) : text;
}

ErrorCode AccessDeniedError() {
    return ERROR_ACCESS_DENIED;
}
// What the system says when a file is looked up by a name that belongs to a directory.
ErrorCode NotAFileError() {
    return ERROR_FILE_NOT_FOUND;
}
ErrorCode MissingPathError() {
    return ERROR_PATH_NOT_FOUND;
}
ErrorCode LinkLoopError() {
    return ERROR_CANT_RESOLVE_FILENAME;
}

bool Inspect(const std::string& path, PathInfo& info, ErrorCode& err) {
    info = {};
    DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        err = ::GetLastError();
        return false;
    }
    info.kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Directory : PathKind::File;
    info.readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    return true;
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    // No access rights are needed to read the identity; backup semantics let a directory open too.
    HANDLE h = ::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION fi{};
    BOOL ok = ::GetFileInformationByHandle(h, &fi);
    ::CloseHandle(h);
    if (!ok)
        return std::nullopt;
    return FileIdentity{fi.dwVolumeSerialNumber, (std::uint64_t{fi.nFileIndexHigh} << 32) | fi.nFileIndexLow};
}

bool ReadWholeFile(const std::string& path, std::string& content, ErrorCode& err) {
    content.clear();
    // Other programs may go on reading and writing the file meanwhile, as a text editor's open does.
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        err = ::GetLastError();
        if (err == ERROR_ACCESS_DENIED && KindOf(path) == PathKind::Directory)
            err = NotAFileError();
        return false;
    }
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(h, &size) && size.QuadPart > 0)
        content.reserve(static_cast<std::size_t>(size.QuadPart));
    char buffer[1 << 16];
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(h, buffer, sizeof buffer, &n, nullptr)) {
            err = ::GetLastError();
            ::CloseHandle(h);
            content.clear();
            return false;
        }
        if (n == 0)
            break;
        content.append(buffer, n);
    }
    if (!::CloseHandle(h)) {
        err = ::GetLastError();
        return false;
    }
    return true;
}

OutputFile::~OutputFile() {
    if (IsOpen())
        ::CloseHandle(AsHandle(handle_));
}

bool OutputFile::CreateNew(const std::string& path, ErrorCode& err) {
    HANDLE h =
        ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        err = ::GetLastError();
        return false;
    }
    handle_ = FromHandle(h);
    path_ = path;
    return true;
}

bool OutputFile::OpenForAppend(const std::string& path, ErrorCode& err) {
    // Append access alone: the system puts every write at the end of the file.
    HANDLE h = ::CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        err = ::GetLastError();
        if (err == ERROR_ACCESS_DENIED && KindOf(path) == PathKind::Directory)
            err = NotAFileError();
        return false;
    }
    handle_ = FromHandle(h);
    path_ = path;
    return true;
}

bool OutputFile::WriteAll(std::string_view data, ErrorCode& err) {
    while (!data.empty()) {
        DWORD n = 0;
        DWORD want = static_cast<DWORD>(std::min(data.size(), kChunk));
        if (!::WriteFile(AsHandle(handle_), data.data(), want, &n, nullptr)) {
            err = ::GetLastError();
            return false;
        }
        if (n == 0) {
            err = ERROR_WRITE_FAULT;
            return false;
        }
        data.remove_prefix(n);
    }
    return true;
}

bool OutputFile::Flush(ErrorCode& err) {
    if (!::FlushFileBuffers(AsHandle(handle_))) {
        err = ::GetLastError();
        return false;
    }
    return true;
}

bool OutputFile::Close(ErrorCode& err) {
    HANDLE h = AsHandle(handle_);
    handle_ = kNoHandle;
    if (!::CloseHandle(h)) {
        err = ::GetLastError();
        return false;
    }
    return true;
}

std::filesystem::path ToFsPath(const std::string& path) {
    if (path.empty())
        return {};
    const int size = static_cast<int>(path.size());
    int n = ::MultiByteToWideChar(CP_ACP, 0, path.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, path.data(), size, wide.data(), n);
    return std::filesystem::path(wide);
}

std::string FromFsPath(const std::filesystem::path& path) {
    const std::wstring& wide = path.native();
    if (wide.empty())
        return {};
    const int size = static_cast<int>(wide.size());
    int n = ::WideCharToMultiByte(CP_ACP, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, wide.data(), size, narrow.data(), n, nullptr, nullptr);
    return narrow;
}

bool SameName(const std::filesystem::path& a, const std::filesystem::path& b) {
    return ::CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

#else // POSIX

std::string DescribeError(ErrorCode code) {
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

bool Inspect(const std::string& path, PathInfo& info, ErrorCode& err) {
    info = {};
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        err = static_cast<ErrorCode>(errno);
        return false;
    }
    info.kind = S_ISDIR(st.st_mode) ? PathKind::Directory : PathKind::File;
    info.readOnly = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    return true;
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

bool ReadWholeFile(const std::string& path, std::string& content, ErrorCode& err) {
    content.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        err = static_cast<ErrorCode>(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        err = S_ISDIR(st.st_mode) ? NotAFileError() : static_cast<ErrorCode>(errno);
        ::close(fd);
        return false;
    }
    if (st.st_size > 0)
        content.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = static_cast<ErrorCode>(errno);
            ::close(fd);
            content.clear();
            return false;
        }
        if (n == 0)
            break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    if (::close(fd) != 0) {
        err = static_cast<ErrorCode>(errno);
        return false;
    }
    return true;
}

OutputFile::~OutputFile() {
    if (IsOpen())
        ::close(static_cast<int>(handle_));
}

bool OutputFile::CreateNew(const std::string& path, ErrorCode& err) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        err = static_cast<ErrorCode>(errno);
        return false;
    }
    handle_ = fd;
    path_ = path;
    return true;
}

bool OutputFile::OpenForAppend(const std::string& path, ErrorCode& err) {
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        err = static_cast<ErrorCode>(errno);
        return false;
    }
    handle_ = fd;
    path_ = path;
    return true;
}

bool OutputFile::WriteAll(std::string_view data, ErrorCode& err) {
    while (!data.empty()) {
        ssize_t n = ::write(static_cast<int>(handle_), data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = static_cast<ErrorCode>(errno);
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool OutputFile::Flush(ErrorCode& err) {
    if (::fsync(static_cast<int>(handle_)) != 0) {
        err = static_cast<ErrorCode>(errno);
        return false;
    }
    return true;
}

bool OutputFile::Close(ErrorCode& err) {
    int fd = static_cast<int>(handle_);
    handle_ = kNoHandle;
    if (::close(fd) != 0) {
        err = static_cast<ErrorCode>(errno);
        return false;
    }
    return true;
}

std::filesystem::path ToFsPath(const std::string& path) {
    return std::filesystem::path(path);
}

std::string FromFsPath(const std::filesystem::path& path) {
    return path.string();
}

bool SameName(const std::filesystem::path& a, const std::filesystem::path& b) {
    return a == b;
}

#endif

PathKind KindOf(const std::string& path) {
    PathInfo info;
    ErrorCode err = 0;
    return Inspect(path, info, err) ? info.kind : PathKind::Missing;
}

} // namespace zarn::platform
