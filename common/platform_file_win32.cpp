// The file layer of platform_file.h on Windows, through the ANSI calls: paths are bytes of the system's
// code page.
#include "common/platform_file.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>

namespace zarn::platform {
namespace {

HANDLE AsHandle(std::intptr_t h) {
    return reinterpret_cast<HANDLE>(h);
}
std::intptr_t FromHandle(HANDLE h) {
    return reinterpret_cast<std::intptr_t>(h);
}

// Closes the handle and marks it closed, also when closing reports a failure.
bool CloseHandleOf(std::intptr_t& handle, std::intptr_t closed, ErrorCode& err) {
    HANDLE h = AsHandle(handle);
    handle = closed;
    if (!::CloseHandle(h)) {
        err = ::GetLastError();
        return false;
    }
    return true;
}

// WriteFile and ReadFile take at most a DWORD per call; stay well below it.
constexpr std::size_t kChunk = 1u << 30;

// Attributes a replacement or a copy keeps; read-only is refused before, directory and the rest are
// not ours.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// A handle for reading what a path names (a link: the file it names) without any access right;
// backup semantics let a directory open too.
HANDLE OpenForInformation(const std::string& path) {
    return ::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// What the system says when a file is looked up by a name that belongs to a directory.
ErrorCode ForAFile(ErrorCode err, const std::string& path) {
    return err == ERROR_ACCESS_DENIED && KindOf(path) == PathKind::Directory ? NotAFileError() : err;
}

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
ErrorCode NotAFileError() {
    return ERROR_FILE_NOT_FOUND;
}
ErrorCode MissingPathError() {
    return ERROR_PATH_NOT_FOUND;
}
ErrorCode LinkLoopError() {
    return ERROR_CANT_RESOLVE_FILENAME;
}
ErrorCode ExistsError() {
    return ERROR_FILE_EXISTS;
}
ErrorCode NotAFolderError() {
    return ERROR_DIRECTORY;
}
ErrorCode InvalidNameError() {
    return ERROR_INVALID_NAME;
}
ErrorCode CancelledError() {
    return ERROR_CANCELLED;
}

bool IsMissing(ErrorCode err) {
    return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND;
}
bool IsExisting(ErrorCode err) {
    return err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS;
}
bool IsNoSpace(ErrorCode err) {
    return err == ERROR_DISK_FULL || err == ERROR_HANDLE_DISK_FULL;
}

namespace {

// What the system keeps of the file a path names (a link: the file it names).
bool InformationOf(const std::string& path, BY_HANDLE_FILE_INFORMATION& info, ErrorCode& err) {
    HANDLE h = OpenForInformation(path);
    if (h == INVALID_HANDLE_VALUE) {
        err = ::GetLastError();
        return false;
    }
    const BOOL ok = ::GetFileInformationByHandle(h, &info);
    err = ok ? 0 : ::GetLastError();
    ::CloseHandle(h);
    return ok;
}

FileIdentity IdentityFrom(const BY_HANDLE_FILE_INFORMATION& fi) {
    return {fi.dwVolumeSerialNumber, (std::uint64_t{fi.nFileIndexHigh} << 32) | fi.nFileIndexLow};
}

} // namespace

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    BY_HANDLE_FILE_INFORMATION fi{};
    ErrorCode err = 0;
    if (!InformationOf(path, fi, err))
        return std::nullopt;
    return IdentityFrom(fi);
}

std::optional<FileStamp> StampOf(const std::string& path) {
    BY_HANDLE_FILE_INFORMATION fi{};
    ErrorCode err = 0;
    if (!InformationOf(path, fi, err))
        return std::nullopt;
    FileStamp stamp;
    stamp.id = IdentityFrom(fi);
    stamp.size = (std::uint64_t{fi.nFileSizeHigh} << 32) | fi.nFileSizeLow;
    stamp.changed = static_cast<std::int64_t>((std::uint64_t{fi.ftLastWriteTime.dwHighDateTime} << 32) |
                                              fi.ftLastWriteTime.dwLowDateTime);
    return stamp;
}

// GetFileAttributesA, which tells of a link itself; the attributes of the file it names follow.
bool Inspect(const std::string& path, PathInfo& info, ErrorCode& err) {
    info = {};
    DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        err = ::GetLastError();
        return false;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        BY_HANDLE_FILE_INFORMATION fi{};
        if (!InformationOf(path, fi, err))
            return false;
        attributes = fi.dwFileAttributes;
    }
    info.kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Directory : PathKind::File;
    info.readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    info.keep = attributes & kKeptAttributes;
    return true;
}

bool AnythingAt(const std::string& path, ErrorCode& err) {
    if (::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES)
        return true;
    err = ::GetLastError();
    return false;
}

std::string LinkTarget(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return path;
    HANDLE h = OpenForInformation(path);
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

// Not denied to the user, nor held by another program that shares no writing.
bool MayWrite(const std::string& path, ErrorCode& err) {
    HANDLE h =
        ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        err = ::GetLastError();
        return false;
    }
    ::CloseHandle(h);
    return true;
}

InputFile::~InputFile() {
    if (handle_ != kNoHandle)
        ::CloseHandle(AsHandle(handle_));
}

bool InputFile::Open(const std::string& path, ErrorCode& err) {
    // Other programs may go on reading and writing the file meanwhile, as a text editor's open does.
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        err = ForAFile(::GetLastError(), path);
        return false;
    }
    handle_ = FromHandle(h);
    return true;
}

bool InputFile::Size(std::uint64_t& size, ErrorCode& err) const {
    LARGE_INTEGER s{};
    if (!::GetFileSizeEx(AsHandle(handle_), &s)) {
        err = ::GetLastError();
        return false;
    }
    size = static_cast<std::uint64_t>(s.QuadPart);
    return true;
}

// A read with its place in an OVERLAPPED structure is a positioned read, also on a handle opened for
// plain (synchronous) reads; the system takes the calls of several threads one after the other.
bool InputFile::ReadAt(std::uint64_t offset, char* buffer, std::size_t size, std::size_t& got,
                       ErrorCode& err) const {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD n = 0;
    if (!::ReadFile(AsHandle(handle_), buffer, static_cast<DWORD>(std::min(size, kChunk)), &n, &at)) {
        const DWORD e = ::GetLastError();
        if (e == ERROR_HANDLE_EOF) {
            got = 0;
            return true;
        }
        err = e;
        return false;
    }
    got = n;
    return true;
}

bool InputFile::Close(ErrorCode& err) {
    return CloseHandleOf(handle_, kNoHandle, err);
}

OutputFile::~OutputFile() {
    if (IsOpen())
        ::CloseHandle(AsHandle(handle_));
}

OutputFile::OutputFile(OutputFile&& other) noexcept : handle_(other.handle_), path_(std::move(other.path_)) {
    other.handle_ = kNoHandle;
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        if (IsOpen())
            ::CloseHandle(AsHandle(handle_));
        handle_ = other.handle_;
        path_ = std::move(other.path_);
        other.handle_ = kNoHandle;
    }
    return *this;
}

bool OutputFile::CreateNew(const std::string& path, ErrorCode& err, unsigned mode) {
    const DWORD attributes = static_cast<DWORD>(mode) & kKeptAttributes;
    // No sharing: nobody else writes or renames the new file while it is being filled.
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             attributes ? attributes : FILE_ATTRIBUTE_NORMAL, nullptr);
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
        err = ForAFile(::GetLastError(), path);
        return false;
    }
    handle_ = FromHandle(h);
    path_ = path;
    return true;
}

bool OutputFile::WriteAll(std::string_view data, ErrorCode& err) {
    while (!data.empty()) {
        DWORD n = 0;
        const DWORD want = static_cast<DWORD>(std::min(data.size(), kChunk));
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

bool OutputFile::TakeAttributesOf(const PathInfo& replaced, ErrorCode& err) {
    if (replaced.keep == 0)
        return true;
    FILE_BASIC_INFO basic{}; // times of 0 stay as they are
    basic.FileAttributes = replaced.keep;
    if (::SetFileInformationByHandle(AsHandle(handle_), FileBasicInfo, &basic, sizeof basic))
        return true;
    err = ::GetLastError();
    return false;
}

// The flush does all the writing on Windows.
void OutputFile::StartWriteback() {}

bool OutputFile::Flush(ErrorCode& err) {
    if (!::FlushFileBuffers(AsHandle(handle_))) {
        err = ::GetLastError();
        return false;
    }
    return true;
}

bool OutputFile::Close(ErrorCode& err) {
    return CloseHandleOf(handle_, kNoHandle, err);
}

// Refused while another program holds the target open without sharing delete access: the target
// then stays as it was. Without `replace` a move never replaces what came under the new name.
bool Rename(const std::string& from, const std::string& to, bool replace, ErrorCode& err) {
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (::MoveFileExA(from.c_str(), to.c_str(), flags))
        return true;
    err = ::GetLastError();
    return false;
}

void Remove(const std::string& path) {
    ::DeleteFileA(path.c_str());
}

// The moves were written through.
void FlushFolder(const std::string&) {}

bool MakeFolder(const std::string& path, ErrorCode& err) {
    if (::CreateDirectoryA(path.c_str(), nullptr))
        return true;
    err = ::GetLastError();
    return false;
}

void MarkHidden(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        ::SetFileAttributesA(path.c_str(), attributes | FILE_ATTRIBUTE_HIDDEN);
}

void RemoveFolder(const std::string& path) {
    ::RemoveDirectoryA(path.c_str());
}

// The file is shared for reading and writing, so that a second run opens it and finds the lock taken.
// The lock is the open itself: nobody else may open the file while it is held, and the system
// removes the file when the last handle goes, also when the process dies. A file whose removal is
// still under way cannot be opened either (access denied): busy too, until it is gone.
FileLock::Outcome FileLock::TryTake(const std::string& path, ErrorCode& err) {
    Release();
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        err = ::GetLastError();
        const bool held =
            err == ERROR_SHARING_VIOLATION ||
            (err == ERROR_ACCESS_DENIED && ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES);
        return held ? Outcome::Busy : Outcome::Failed;
    }
    handle_ = FromHandle(h);
    return Outcome::Taken;
}

// Closing the handle drops the lock.
void FileLock::Release() {
    if (handle_ != kNoHandle)
        ::CloseHandle(AsHandle(handle_));
    handle_ = kNoHandle;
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

} // namespace zarn::platform
