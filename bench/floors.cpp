/*
 * Times the bare system calls for reading and writing a set of files, as a lower bound for
 * comparison. Callers hand over the paths and the finished contents, so no data is computed inside
 * the timed part. The durable variant differs from the plain one in its order: temporaries first,
 * one sync, the renames, then the folder flushes. When a file cannot be opened, read, written or
 * renamed, an exception replaces the time.
 */
#include "floors.h"

#include <chrono>
#include <fcntl.h>
#include <set>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace zarn::bench {
namespace {

using Clock = std::chrono::steady_clock;

// Loops because write may take only part of the bytes; done counts what has gone out. Empty input
// makes no call.
void WriteFd(int fd, const std::string& bytes, const std::string& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            throw std::runtime_error("cannot write " + path);
        done += static_cast<std::size_t>(n);
    }
}

// Expects a path with a slash: "a/b/c.c" gives "a/b", while a bare name comes back whole.
std::string Folder(const std::string& path) {
    return path.substr(0, path.find_last_of('/'));
}

} // namespace

double ReadFiles(const std::vector<std::string>& paths) {
    // One buffer for each file; its growth to the file's size falls inside the timed part.
    std::vector<std::string> contents(paths.size());
    const auto start = Clock::now();
    for (std::size_t i = 0; i < paths.size(); ++i) {
        int fd = ::open(paths[i].c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throw std::runtime_error("cannot read " + paths[i]);
        struct stat st {};
        ::fstat(fd, &st);
        contents[i].resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (got < contents[i].size()) {
            ssize_t n = ::read(fd, contents[i].data() + got, contents[i].size() - got);
            if (n <= 0)
                throw std::runtime_error("cannot read " + paths[i]);
            got += static_cast<std::size_t>(n);
        }
        ::close(fd);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double WritePlain(const std::vector<Output>& outputs) {
    const auto start = Clock::now();
    for (const Output& o : outputs) {
        int fd = ::open(o.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            throw std::runtime_error("cannot write " + o.path);
        WriteFd(fd, *o.bytes, o.path);
        ::close(fd);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double WriteDurable(const std::vector<Output>& outputs) {
    const auto start = Clock::now();
    std::vector<std::string> temps;
    temps.reserve(outputs.size());
    // The first temporary stays open, since syncfs needs a descriptor to tell it which file system
    // to flush. One call covers the batch only if the outputs share that file system. With no
    // outputs this stays -1 and the sync is skipped.
    int anyFd = -1;
    for (const Output& o : outputs) {
        temps.push_back(o.path + ".floortmp");
        int fd = ::open(temps.back().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            throw std::runtime_error("cannot write " + temps.back());
        WriteFd(fd, *o.bytes, temps.back());
        if (anyFd < 0)
            anyFd = fd;
        else
            ::close(fd);
    }
    if (anyFd >= 0) {
        ::syncfs(anyFd);
        ::close(anyFd);
    }
    // Renaming waits for the sync, so that contents are flushed before a target name points at
    // them. The set holds a folder once, however many of its files were renamed.
    std::set<std::string> folders;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (::rename(temps[i].c_str(), outputs[i].path.c_str()) != 0)
            throw std::runtime_error("cannot rename " + temps[i]);
        folders.insert(Folder(outputs[i].path));
    }
    for (const std::string& folder : folders) {
        int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace zarn::bench
