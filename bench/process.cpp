/*
 * Runs work in forked children and measures it, and reads and writes whole files for the callers.
 * Both kinds of child end in one wait that collects exit status and resource usage together. An
 * external program is timed from just before the fork to its end, while a job run in-process sends
 * its own seconds back through a pipe. A child that does not exec leaves through _exit, so output
 * the parent had buffered before the fork is not written twice.
 */
#include "process.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zarn::bench {
namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs in the child. dup2 makes a copy without the close-on-exec flag, so the copy survives execvp
// while fd itself is closed by it. An exception would unwind into the child's copy of the caller,
// so a failure ends the process with 127.
void Redirect(int target, const std::string& file) {
    int fd =
        ::open(file.empty() ? "/dev/null" : file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::dup2(fd, target) < 0)
        ::_exit(127);
}

Sample Wait(pid_t pid, Clock::time_point start) {
    int status = 0;
    rusage usage{};
    // A signal can interrupt the wait; trying again keeps the child from being left unreaped.
    while (::wait4(pid, &status, 0, &usage) < 0)
        if (errno != EINTR)
            throw std::runtime_error(std::string("wait4: ") + std::strerror(errno));
    Sample s;
    s.seconds = Since(start);
    s.peakKiB = usage.ru_maxrss;
    // A child killed by a signal gets 128 plus the signal number: signal 9 gives 137, which cannot
    // pass for success.
    s.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return s;
}

} // namespace

Sample RunProgram(const std::vector<std::string>& argv, const std::string& dir, const std::string& outFile,
                  const std::string& errFile) {
    // The pointers borrow from argv, which must hold at least the program's name. The list ends
    // with the null that execvp requires.
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        // The files are opened before the change of folder, so relative names belong to the
        // caller's folder, not to dir.
        Redirect(1, outFile);
        Redirect(2, errFile);
        if (!dir.empty() && ::chdir(dir.c_str()) != 0)
            ::_exit(127);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    return Wait(pid, start);
}

Sample RunInChild(const std::function<double()>& work) {
    int pipeFd[2];
    if (::pipe(pipeFd) != 0)
        throw std::runtime_error("pipe failed");
    const auto start = Clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFd[0]);
        // Stays -1 when work throws, which the parent takes as a failure.
        double seconds = -1;
        try {
            seconds = work();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "zarn_bench: %s\n", e.what());
        }
        ssize_t written = ::write(pipeFd[1], &seconds, sizeof seconds);
        ::_exit(written == sizeof seconds && seconds >= 0 ? 0 : 1);
    }
    ::close(pipeFd[1]);
    double seconds = -1;
    // The parent's own write end is closed by now, so a child that dies early gives end of file
    // here instead of an endless wait.
    if (::read(pipeFd[0], &seconds, sizeof seconds) != sizeof seconds)
        seconds = -1;
    ::close(pipeFd[0]);
    Sample s = Wait(pid, start);
    // The child's figure replaces the wall time, which also counts the fork and untimed setup.
    // Without a valid figure, a zero exit code becomes 1.
    if (seconds >= 0)
        s.seconds = seconds;
    else if (s.exitCode == 0)
        s.exitCode = 1;
    return s;
}

std::string ReadWhole(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
    struct stat st {};
    ::fstat(fd, &st);
    // Files of /proc tell no size: read on until the end.
    std::string out(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096), '\0');
    // A 10-byte file fills its buffer, which grows to 20 so that one more read can return 0; the
    // final resize cuts it back to 10.
    std::size_t got = 0;
    for (;;) {
        if (got == out.size())
            out.resize(out.size() * 2);
        ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    out.resize(got);
    return out;
}

// Rewrites an existing file in place, so every other hard link to it shows the new content too.
void WriteWhole(const std::string& path, const std::string& text) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            throw std::runtime_error("cannot write " + path);
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

} // namespace zarn::bench
