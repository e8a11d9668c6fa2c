#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The few file-system calls that differ between the platforms, behind one small interface: POSIX
// calls on Linux, the Windows ANSI API (CreateFileA, ReadFile, ...) on Windows. Paths are bytes
// passed to the system unchanged: in the system's 8-bit code page on Windows, as they are elsewhere.
// Every call that can fail returns false and leaves the system's error code in `err`; nothing throws.
// Files are replaced by the batch writer of safe_write.h, which has its own few calls of each system.
namespace zarn::platform {

// errno on POSIX, GetLastError() on Windows.
using ErrorCode = unsigned long;

// The system's description of an error code (strerror / FormatMessageA in the user's language),
// without a final period or line break; "Error N" when the system has no text for it.
std::string DescribeError(ErrorCode code);

// Codes that callers raise themselves, so that their messages read as the system's own.
ErrorCode AccessDeniedError(); // EACCES / ERROR_ACCESS_DENIED: a read-only file
ErrorCode NotAFileError();     // EISDIR / ERROR_FILE_NOT_FOUND: a directory where a file is expected
ErrorCode MissingPathError();  // ENOENT / ERROR_PATH_NOT_FOUND: a folder that is not there
ErrorCode LinkLoopError();     // ELOOP / ERROR_CANT_RESOLVE_FILENAME: links that lead round in a circle

enum class PathKind { Missing, File, Directory };

struct PathInfo {
    PathKind kind = PathKind::Missing;
    // POSIX: no write bit at all, also for a user (such as root) whom the system would let write it.
    // Windows: the read-only attribute, which Windows (but not Wine running as root) enforces itself.
    bool readOnly = false;
};

// False when the path cannot be inspected; a missing path is such a failure.
bool Inspect(const std::string& path, PathInfo& info, ErrorCode& err);
// Missing also when the path cannot be inspected.
PathKind KindOf(const std::string& path);

// The same for every path that names one file (another spelling, another letter case on Windows, a
// link); empty when the file cannot be inspected.
struct FileIdentity {
    std::uint64_t volume = 0, index = 0;
    auto operator<=>(const FileIdentity&) const = default;
};
std::optional<FileIdentity> IdentityOf(const std::string& path);

// The whole content of a file, read in one open; a directory is refused. A failure only when closing
// keeps the content that was read.
bool ReadWholeFile(const std::string& path, std::string& content, ErrorCode& err);

// A file open for writing. Destroying it without Close closes it and ignores the outcome.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // A new file that must not exist yet (POSIX: mode 0666 less the umask).
    bool CreateNew(const std::string& path, ErrorCode& err);
    // An existing file; every write goes to its end.
    bool OpenForAppend(const std::string& path, ErrorCode& err);

    bool WriteAll(std::string_view data, ErrorCode& err);
    // The data and the size on the disk (fsync / FlushFileBuffers).
    bool Flush(ErrorCode& err);
    bool Close(ErrorCode& err);

    bool IsOpen() const { return handle_ != kNoHandle; }
    const std::string& Path() const { return path_; }

private:
    static constexpr std::intptr_t kNoHandle = -1; // a closed descriptor, INVALID_HANDLE_VALUE
    std::intptr_t handle_ = kNoHandle;
    std::string path_;
};

// std::filesystem paths for and from the bytes of a path in the system's code page. On Windows the
// standard library's own narrow conversions are others (mingw's reads the bytes as Latin-1 and writes
// UTF-8), which would turn an 8-bit name into other bytes; elsewhere the bytes stay as they are.
std::filesystem::path ToFsPath(const std::string& path);
std::string FromFsPath(const std::filesystem::path& path);

// Whether two names of one directory level name the same entry: on Windows letter case is ignored, as
// its file systems do.
bool SameName(const std::filesystem::path& a, const std::filesystem::path& b);

} // namespace zarn::platform
