// A preloaded library (LD_PRELOAD) that makes the n-th file-layer call of one kind fail, for tests
// that run a program as a child process. Only calls on paths below ZARN_FAULT_ROOT, and on the file
// descriptors opened for such paths, are counted.
//   ZARN_FAULT_ROOT    the folder whose files are watched (an absolute path)
//   ZARN_FAULT_KIND    open, read, write, fsync, rename or close
//   ZARN_FAULT_AT      the 1-based number of the call of that kind that fails; 0 or unset: none
//   ZARN_FAULT_REPORT  a file that receives, when the program ends, one line "KIND COUNT" per kind
//                      and a line "hit 1" when the fault was injected
// The failing call does nothing and returns its error value, except close, which closes the
// descriptor (as the system does when a close reports an error) and then fails.
// It holds no sanitizer runtime of its own: it is loaded before a sanitized program's runtime.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// The values index kKindNames, kErrors and State::counts, so a new kind needs an entry at the same
// place in each table, before kKinds, which is the number of kinds.
enum Kind { kOpen, kRead, kWrite, kFsync, kRename, kClose, kKinds };
const char* const kKindNames[kKinds] = {"open", "read", "write", "fsync", "rename", "close"};
// The errno a caller sees for an injected fault, in the order of Kind: access denied for open,
// disk full for write, an I/O error for the others.
const int kErrors[kKinds] = {EACCES, EIO, ENOSPC, EIO, EIO, EIO};

// Descriptors from this number on are not tracked, so calls on them go straight to the real
// function without being counted.
constexpr int kMaxFd = 4096;

struct State {
    bool ready = false;
    char root[4096] = {};
    std::size_t rootLength = 0;
    // Stays -1 when ZARN_FAULT_KIND matches no name, as with the empty string; Fails then injects
    // nothing but goes on counting.
    int kind = -1;
    long at = 0;
    long counts[kKinds] = {};
    bool hit = false;
    bool watched[kMaxFd] = {};
};

// The environment is read on first use, not in a constructor, since a wrapper may be called before
// this library's constructors have run. Later changes to the variables have no effect.
State& S() {
    static State state;
    if (!state.ready) {
        state.ready = true;
        if (const char* root = std::getenv("ZARN_FAULT_ROOT")) {
            // root starts zero-filled and at most 4095 bytes are copied, so the copy is always
            // terminated.
            std::strncpy(state.root, root, sizeof state.root - 1);
            state.rootLength = std::strlen(state.root);
        }
        if (const char* kind = std::getenv("ZARN_FAULT_KIND"))
            for (int k = 0; k < kKinds; ++k)
                if (std::strcmp(kind, kKindNames[k]) == 0)
                    state.kind = k;
        if (const char* at = std::getenv("ZARN_FAULT_AT"))
            state.at = std::strtol(at, nullptr, 10);
    }
    return state;
}

// RTLD_NEXT looks past this library to the next definition in load order. Calling the function by
// its plain name would lead back into the wrapper. The wrappers keep the result in a static, so
// the lookup is done once for each.
template <typename F> F Real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Paths are watched when they name the root or something below it; relative paths are taken from
// the working directory.
bool WatchedPath(const char* path) {
    State& s = S();
    // With an empty root the comparison below would match every absolute path.
    if (s.rootLength == 0 || path == nullptr)
        return false;
    char full[8192];
    if (path[0] != '/') {
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd))
            return false;
        std::snprintf(full, sizeof full, "%s/%s", cwd, path);
        path = full;
    }
    // The character after the prefix must end the path or start a new component: root /tmp/a
    // covers /tmp/a and /tmp/a/f but not /tmp/ab. The comparison is by text alone, so the root
    // must be spelled as the program spells it, without a slash at the end.
    return std::strncmp(path, s.root, s.rootLength) == 0 &&
           (path[s.rootLength] == '\0' || path[s.rootLength] == '/');
}

bool WatchedFd(int fd) {
    // A negative number, such as the result of a failed open, counts as unwatched, so the real
    // function gets to report the error.
    return fd >= 0 && fd < kMaxFd && S().watched[fd];
}

// The mark has to be cleared on close, because the system hands out the same number again, perhaps
// for a file outside the root.
void Watch(int fd, bool on) {
    if (fd >= 0 && fd < kMaxFd)
        S().watched[fd] = on;
}

// Counts one call of the kind; true when this is the call that fails (errno is then set).
bool Fails(Kind kind) {
    State& s = S();
    // The count rises before the comparison, which makes the numbering 1-based. With kind write
    // and at 3, writes 1 and 2 pass, the third fails, and the fourth passes again because only
    // equality counts.
    long n = ++s.counts[kind];
    if (s.kind != kind || s.at <= 0 || n != s.at)
        return false;
    s.hit = true;
    errno = kErrors[kind];
    return true;
}

// Runs on a normal exit. A process ended by a signal or by _exit skips it and leaves no report.
__attribute__((destructor)) void Report() {
    const char* report = std::getenv("ZARN_FAULT_REPORT");
    if (!report)
        return;
    State& s = S();
    char text[512];
    int length = 0;
    // Each line is appended at the current length; six short names with their numbers stay well
    // within the 512 bytes.
    for (int k = 0; k < kKinds; ++k)
        length += std::snprintf(text + length, sizeof text - length, "%s %ld\n", kKindNames[k], s.counts[k]);
    // Written in either case, so a run without a fault reports "hit 0".
    length += std::snprintf(text + length, sizeof text - length, "hit %d\n", s.hit ? 1 : 0);
    // The real functions are used so that writing the report can neither be counted nor made to
    // fail.
    static auto realOpen = Real<int (*)(const char*, int, ...)>("open");
    static auto realWrite = Real<ssize_t (*)(int, const void*, size_t)>("write");
    static auto realClose = Real<int (*)(int)>("close");
    int fd = realOpen(report, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        realWrite(fd, text, static_cast<size_t>(length));
        realClose(fd);
    }
}

mode_t ModeArg(int flags, va_list args) {
    return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

// Passes the real result through unchanged; a failed open is -1, which Watch ignores.
int AfterOpen(int fd, bool watched) {
    if (watched)
        Watch(fd, fd >= 0);
    return fd;
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = ModeArg(flags, args);
    va_end(args);
    static auto real = Real<int (*)(const char*, int, ...)>("open");
    bool watched = WatchedPath(path);
    // Decided before the real call, so an injected failure neither creates nor truncates the file.
    if (watched && Fails(kOpen))
        return -1;
    return AfterOpen(real(path, flags, mode), watched);
}

// Programs built for 64-bit file offsets may call this symbol instead of open. The 64 variants
// share the counts of their plain forms.
int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = ModeArg(flags, args);
    va_end(args);
    static auto real = Real<int (*)(const char*, int, ...)>("open64");
    bool watched = WatchedPath(path);
    if (watched && Fails(kOpen))
        return -1;
    return AfterOpen(real(path, flags, mode), watched);
}

int openat(int dirFd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = ModeArg(flags, args);
    va_end(args);
    static auto real = Real<int (*)(int, const char*, int, ...)>("openat");
    // An absolute path makes dirFd irrelevant. A relative one is resolved from the working
    // directory for AT_FDCWD; otherwise it is watched when the directory descriptor itself was
    // opened below the root.
    bool watched =
        path[0] == '/' ? WatchedPath(path) : (dirFd == AT_FDCWD ? WatchedPath(path) : WatchedFd(dirFd));
    if (watched && Fails(kOpen))
        return -1;
    return AfterOpen(real(dirFd, path, flags, mode), watched);
}

int openat64(int dirFd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = ModeArg(flags, args);
    va_end(args);
    static auto real = Real<int (*)(int, const char*, int, ...)>("openat64");
    bool watched =
        path[0] == '/' ? WatchedPath(path) : (dirFd == AT_FDCWD ? WatchedPath(path) : WatchedFd(dirFd));
    if (watched && Fails(kOpen))
        return -1;
    return AfterOpen(real(dirFd, path, flags, mode), watched);
}

int creat(const char* path, mode_t mode) {
    // The open above does the counting and watching; counting here as well would number one call
    // twice.
    return open(path, O_WRONLY | O_CREAT | O_TRUNC, mode);
}
int creat64(const char* path, mode_t mode) {
    return open(path, O_WRONLY | O_CREAT | O_TRUNC, mode);
}

int mkstemp(char* pattern) {
    static auto real = Real<int (*)(char*)>("mkstemp");
    // The pattern still holds its placeholder characters here, but only its leading folders matter
    // for the comparison.
    bool watched = WatchedPath(pattern);
    if (watched && Fails(kOpen))
        return -1;
    return AfterOpen(real(pattern), watched);
}

int mkostemp(char* pattern, int flags) {
    static auto real = Real<int (*)(char*, int)>("mkostemp");
    bool watched = WatchedPath(pattern);
    if (watched && Fails(kOpen))
        return -1;
    return AfterOpen(real(pattern, flags), watched);
}

FILE* fopen(const char* path, const char* mode) {
    static auto real = Real<FILE* (*)(const char*, const char*)>("fopen");
    bool watched = WatchedPath(path);
    if (watched && Fails(kOpen))
        return nullptr;
    FILE* f = real(path, mode);
    // Marking the stream's descriptor lets fclose, and direct calls on that descriptor, be
    // counted.
    if (watched && f)
        Watch(fileno(f), true);
    return f;
}

FILE* fopen64(const char* path, const char* mode) {
    static auto real = Real<FILE* (*)(const char*, const char*)>("fopen64");
    bool watched = WatchedPath(path);
    if (watched && Fails(kOpen))
        return nullptr;
    FILE* f = real(path, mode);
    if (watched && f)
        Watch(fileno(f), true);
    return f;
}

ssize_t read(int fd, void* buffer, size_t size) {
    static auto real = Real<ssize_t (*)(int, void*, size_t)>("read");
    // Fails counts as a side effect, so the descriptor test must come first; swapped, calls on
    // unrelated files would shift the numbering.
    if (WatchedFd(fd) && Fails(kRead))
        return -1;
    return real(fd, buffer, size);
}

ssize_t pread(int fd, void* buffer, size_t size, off_t offset) {
    static auto real = Real<ssize_t (*)(int, void*, size_t, off_t)>("pread");
    // Shares one sequence with the other reads: a read followed by a pread are numbers 1 and 2.
    if (WatchedFd(fd) && Fails(kRead))
        return -1;
    return real(fd, buffer, size, offset);
}

ssize_t pread64(int fd, void* buffer, size_t size, off_t offset) {
    static auto real = Real<ssize_t (*)(int, void*, size_t, off_t)>("pread64");
    if (WatchedFd(fd) && Fails(kRead))
        return -1;
    return real(fd, buffer, size, offset);
}

ssize_t readv(int fd, const struct iovec* iov, int count) {
    static auto real = Real<ssize_t (*)(int, const struct iovec*, int)>("readv");
    if (WatchedFd(fd) && Fails(kRead))
        return -1;
    return real(fd, iov, count);
}

ssize_t write(int fd, const void* buffer, size_t size) {
    static auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
    // An injected failure writes no bytes at all; a partial write is not simulated.
    if (WatchedFd(fd) && Fails(kWrite))
        return -1;
    return real(fd, buffer, size);
}

ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) {
    static auto real = Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    if (WatchedFd(fd) && Fails(kWrite))
        return -1;
    return real(fd, buffer, size, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t size, off_t offset) {
    static auto real = Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64");
    if (WatchedFd(fd) && Fails(kWrite))
        return -1;
    return real(fd, buffer, size, offset);
}

ssize_t writev(int fd, const struct iovec* iov, int count) {
    static auto real = Real<ssize_t (*)(int, const struct iovec*, int)>("writev");
    if (WatchedFd(fd) && Fails(kWrite))
        return -1;
    return real(fd, iov, count);
}

ssize_t sendfile(int outFd, int inFd, off_t* offset, size_t count) {
    static auto real = Real<ssize_t (*)(int, int, off_t*, size_t)>("sendfile");
    // One call can count as a write on its output and as a read on its input. If the write side
    // fails, the read side is not evaluated and its count stays as it was.
    if ((WatchedFd(outFd) && Fails(kWrite)) || (WatchedFd(inFd) && Fails(kRead)))
        return -1;
    return real(outFd, inFd, offset, count);
}

ssize_t sendfile64(int outFd, int inFd, off_t* offset, size_t count) {
    static auto real = Real<ssize_t (*)(int, int, off_t*, size_t)>("sendfile64");
    if ((WatchedFd(outFd) && Fails(kWrite)) || (WatchedFd(inFd) && Fails(kRead)))
        return -1;
    return real(outFd, inFd, offset, count);
}

ssize_t copy_file_range(int inFd, off_t* inOffset, int outFd, off_t* outOffset, size_t count,
                        unsigned flags) {
    static auto real = Real<ssize_t (*)(int, off_t*, int, off_t*, size_t, unsigned)>("copy_file_range");
    // The input comes first among the arguments here, yet the write side is still tested first, as
    // in sendfile.
    if ((WatchedFd(outFd) && Fails(kWrite)) || (WatchedFd(inFd) && Fails(kRead)))
        return -1;
    return real(inFd, inOffset, outFd, outOffset, count, flags);
}

int fsync(int fd) {
    static auto real = Real<int (*)(int)>("fsync");
    if (WatchedFd(fd) && Fails(kFsync))
        return -1;
    return real(fd);
}

int fdatasync(int fd) {
    static auto real = Real<int (*)(int)>("fdatasync");
    // Numbered together with fsync, so either call can be the one that fails.
    if (WatchedFd(fd) && Fails(kFsync))
        return -1;
    return real(fd);
}

int rename(const char* from, const char* to) {
    static auto real = Real<int (*)(const char*, const char*)>("rename");
    // One watched end is enough, and a rename with both ends below the root still counts once.
    if ((WatchedPath(from) || WatchedPath(to)) && Fails(kRename))
        return -1;
    return real(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    static auto real = Real<int (*)(int, const char*, int, const char*)>("renameat");
    // Paths are compared only for AT_FDCWD; with a real directory descriptor, the mark on that
    // descriptor decides.
    bool watched = (fromDir == AT_FDCWD && WatchedPath(from)) || (toDir == AT_FDCWD && WatchedPath(to)) ||
                   WatchedFd(fromDir) || WatchedFd(toDir);
    if (watched && Fails(kRename))
        return -1;
    return real(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    static auto real = Real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    bool watched = (fromDir == AT_FDCWD && WatchedPath(from)) || (toDir == AT_FDCWD && WatchedPath(to)) ||
                   WatchedFd(fromDir) || WatchedFd(toDir);
    if (watched && Fails(kRename))
        return -1;
    return real(fromDir, from, toDir, to, flags);
}

int close(int fd) {
    static auto real = Real<int (*)(int)>("close");
    if (!WatchedFd(fd))
        return real(fd);
    // Cleared before the real close, since the number is free for reuse as soon as that returns
    // and a later clearing could wipe the mark of a newly opened file.
    Watch(fd, false);
    bool fails = Fails(kClose);
    int result = real(fd);
    if (fails) {
        // Set again because the real close may have changed errno since Fails set it.
        errno = kErrors[kClose];
        return -1;
    }
    return result;
}

int fclose(FILE* f) {
    static auto real = Real<int (*)(FILE*)>("fclose");
    // The descriptor must be fetched now, as the stream may not be used after the real fclose.
    int fd = f ? fileno(f) : -1;
    if (!WatchedFd(fd))
        return real(f);
    // With the mark already gone, a close reached from within the real fclose would not be counted
    // a second time.
    Watch(fd, false);
    bool fails = Fails(kClose);
    int result = real(f);
    if (fails) {
        errno = kErrors[kClose];
        return EOF;
    }
    return result;
}

} // extern "C"
