#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The operating system's file calls, all of them, behind one small interface: POSIX calls in
// platform_file_posix.cpp, the Windows ANSI API (CreateFileA, ReadFile, ...) in platform_file_win32.cpp;
// the build compiles the one of its system. Paths are bytes passed to the system unchanged: in the
// system's 8-bit code page on Windows, as they are elsewhere. Every call that can fail returns false
// and leaves the system's error code in `err`; nothing throws.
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
ErrorCode ExistsError();       // EEXIST / ERROR_FILE_EXISTS: a name that must be free is taken
ErrorCode NotAFolderError();   // ENOTDIR / ERROR_DIRECTORY: a file where a folder is expected
ErrorCode InvalidNameError();  // EINVAL / ERROR_INVALID_NAME: "." or ".." where a name is made
ErrorCode CancelledError();    // ECANCELED / ERROR_CANCELLED: a write given up before it was made

// What a code tells.
bool IsMissing(ErrorCode err);  // nothing of that name, or a folder of the path, is there
bool IsExisting(ErrorCode err); // a new file's name is taken
bool IsNoSpace(ErrorCode err);  // the disk (or the user's quota) is full

// The same for every path that names one file (another spelling, another letter case on Windows, a
// link).
struct FileIdentity {
    std::uint64_t volume = 0, index = 0;
    auto operator<=>(const FileIdentity&) const = default;
};
// Empty when the file cannot be inspected.
std::optional<FileIdentity> IdentityOf(const std::string& path);

// When and what a file was: another file, another size or another time of change tells that it changed.
struct FileStamp {
    FileIdentity id;
    std::uint64_t size = 0;
    std::int64_t changed = 0; // the time of the last change, in the system's own unit
    bool operator==(const FileStamp&) const = default;
};
// Empty when the file cannot be inspected.
std::optional<FileStamp> StampOf(const std::string& path);

enum class PathKind { Missing, File, Directory };

// What a path names; links are followed.
struct PathInfo {
    PathKind kind = PathKind::Missing;
    // POSIX: no write bit at all, also for a user (such as root) whom the system would let write it.
    // Windows: the read-only attribute, which Windows (but not Wine running as root) enforces itself.
    bool readOnly = false;
    // What a file that replaces it, or a copy of it, keeps. POSIX: the permission bits (07777).
    // Windows: the hidden, system, archive and not-indexed attributes (read-only never: it is refused).
    unsigned keep = 0;
    std::uint32_t owner = 0, group = 0; // POSIX only
};

// False when the path cannot be inspected; a missing path is such a failure.
bool Inspect(const std::string& path, PathInfo& info, ErrorCode& err);
// Missing also when the path cannot be inspected.
PathKind KindOf(const std::string& path);
// True when anything (a file, a folder, a link, even a broken one) has that name; false with the
// code (a missing-code when nothing is there) otherwise.
bool AnythingAt(const std::string& path, ErrorCode& err);
// The file that a link names, so that replacing it keeps the link; any other path as it is. Also the
// path as it is when that cannot be worked out.
std::string LinkTarget(const std::string& path);
// The user may open the file for writing: POSIX access rights; on Windows also no other program holds
// it open without sharing writes.
bool MayWrite(const std::string& path, ErrorCode& err);

// The mode of a new file that holds nothing private (POSIX: 0666 less the umask; Windows: normal
// attributes), of a temporary that takes over a file's own bits only once it is written, and what
// makes a copy stay writable (the owner's write bit; nothing on Windows, where read-only is never kept).
#ifdef _WIN32
inline constexpr unsigned kNewFileMode = 0;
inline constexpr unsigned kPrivateMode = 0;
inline constexpr unsigned kOwnerWrite = 0;
#else
inline constexpr unsigned kNewFileMode = 0666;
inline constexpr unsigned kPrivateMode = 0600;
inline constexpr unsigned kOwnerWrite = 0200;
#endif

// The whole content of a file, read in one open; a directory is refused. A failure only when closing
// keeps the content that was read.
bool ReadWholeFile(const std::string& path, std::string& content, ErrorCode& err);

// A file's bytes in one block that is not cleared before it is read into.
struct FileBytes {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    std::string_view View() const { return {data.get(), size}; }
};
// The same as the text read, into one block; a large file is read in a few stretches side by side.
bool ReadWholeFile(const std::string& path, FileBytes& content, ErrorCode& err);

// A file open for reading at any place; several threads may read from it at once.
class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // An existing file that is no directory.
    bool Open(const std::string& path, ErrorCode& err);
    bool Size(std::uint64_t& size, ErrorCode& err) const;
    // Up to `size` bytes from `offset` on; `got` is 0 at the end of the file.
    bool ReadAt(std::uint64_t offset, char* buffer, std::size_t size, std::size_t& got, ErrorCode& err) const;
    bool Close(ErrorCode& err);

private:
    static constexpr std::intptr_t kNoHandle = -1; // a closed descriptor, INVALID_HANDLE_VALUE
    std::intptr_t handle_ = kNoHandle;
};

// A file open for writing. Destroying it without Close closes it and ignores the outcome.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;

    // A new file that must not exist yet, opened for nobody else; `mode` as PathInfo::keep tells it
    // (POSIX: less the umask).
    bool CreateNew(const std::string& path, ErrorCode& err, unsigned mode = kNewFileMode);
    // An existing file; every write goes to its end.
    bool OpenForAppend(const std::string& path, ErrorCode& err);

    bool WriteAll(std::string_view data, ErrorCode& err);
    // Takes the kept bits of the file it is to replace; its owner where the system lets the user
    // give the file away (POSIX). On Windows the new file's access rights stay those that its folder
    // gives, as for every file made there.
    bool TakeAttributesOf(const PathInfo& replaced, ErrorCode& err);
    // Starts writing the data to disk without waiting, so that a flush later finds it on its way.
    void StartWriteback();
    // The data and the size on the disk (fsync / FlushFileBuffers).
    bool Flush(ErrorCode& err);
    bool Close(ErrorCode& err);

    bool IsOpen() const { return handle_ != kNoHandle; }
    const std::string& Path() const { return path_; }

private:
    static constexpr std::intptr_t kNoHandle = -1;
    std::intptr_t handle_ = kNoHandle;
    std::string path_;
};

// An exclusive lock on a file, held while the object lives or until Release; the system releases it
// when the process ends, however it ends. POSIX: flock on the open file, so that two objects of one
// process exclude each other too; Windows: the file opened for nobody else and deleted with its last
// handle.
class FileLock {
public:
    enum class Outcome { Taken, Busy, Failed };

    FileLock() = default;
    ~FileLock() { Release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    FileLock(FileLock&& other) noexcept : handle_(other.handle_) { other.handle_ = kNoHandle; }
    FileLock& operator=(FileLock&& other) noexcept;

    // Opens the file (made when missing) and takes the lock without waiting: Busy while another
    // holder has it; Failed with the system's error when the file cannot be opened or locked.
    Outcome TryTake(const std::string& path, ErrorCode& err);
    void Release();
    bool Held() const { return handle_ != kNoHandle; }

private:
    static constexpr std::intptr_t kNoHandle = -1;
    std::intptr_t handle_ = kNoHandle;
};

// Renames a file; `replace` lets it replace a file of the new name (on POSIX a rename always does).
// On Windows the move is on the disk when the call returns.
bool Rename(const std::string& from, const std::string& to, bool replace, ErrorCode& err);
// Removes a file; a failure is passed over.
void Remove(const std::string& path);
// Puts the folder's entries (a rename in it) on the disk; Windows writes its moves through itself.
void FlushFolder(const std::string& path);
bool MakeFolder(const std::string& path, ErrorCode& err);
// Hides a file or folder from the usual listings: the hidden attribute on Windows; elsewhere a name
// that starts with a dot already is, and nothing is done. A failure is passed over.
void MarkHidden(const std::string& path);
// Removes an empty folder; a failure is passed over.
void RemoveFolder(const std::string& path);

// Names and paths as the system takes them.
#ifdef _WIN32
inline constexpr std::size_t kMaxName = 255;
// The ANSI calls take paths of fewer than MAX_PATH (260) characters.
inline constexpr std::size_t kMaxPath = 259;
inline constexpr char kSeparator = '\\';
inline constexpr const char* kSeparators = "\\/";
#else
inline constexpr std::size_t kMaxName = 255;
// No limit of its own for a whole path: the system says when one is too long.
inline constexpr std::size_t kMaxPath = static_cast<std::size_t>(-1);
inline constexpr char kSeparator = '/';
inline constexpr const char* kSeparators = "/";
#endif

// std::filesystem paths for and from the bytes of a path in the system's code page. On Windows the
// standard library's own narrow conversions are others (mingw's reads the bytes as Latin-1 and writes
// UTF-8), which would turn an 8-bit name into other bytes; elsewhere the bytes stay as they are.
std::filesystem::path ToFsPath(const std::string& path);
std::string FromFsPath(const std::filesystem::path& path);

// Whether two names of one directory level name the same entry: on Windows letter case is ignored, as
// its file systems do.
bool SameName(const std::filesystem::path& a, const std::filesystem::path& b);

} // namespace zarn::platform
