#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zarn::bench {

// Wall time and peak memory of one measured step.
struct Sample {
    double seconds = 0;
    long peakKiB = 0; // the maximum resident set size of the process that did the step
    int exitCode = 0;
};

// Runs a program as a child process (fork and exec; the caller must hold little memory, since the
// child's peak counts what it inherits), with stdout and stderr going to the given files ("" for
// /dev/null), in `dir` when not empty. Wall time from fork to the end of wait4.
Sample RunProgram(const std::vector<std::string>& argv, const std::string& dir = "",
                  const std::string& outFile = "", const std::string& errFile = "");

// Runs work() in a forked child; work returns the seconds of the part to be measured (or a negative
// number for a failure, which becomes exit code 1). The peak memory is the child's.
Sample RunInChild(const std::function<double()>& work);

// The text of a file; throws when it cannot be read.
std::string ReadWhole(const std::string& path);
void WriteWhole(const std::string& path, const std::string& text);

} // namespace zarn::bench
