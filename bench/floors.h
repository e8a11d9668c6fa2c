#pragma once

#include <string>
#include <vector>

namespace zarn::bench {

// A file to write with its new content.
struct Output {
    std::string path;
    const std::string* bytes;
};

// The least any program can do for a step, in a tight loop. Each returns its seconds.
// Reading: every file opened, read whole into a buffer of its own, closed.
double ReadFiles(const std::vector<std::string>& paths);
// Plain writing: every file opened (created or emptied), written in one piece, closed.
double WritePlain(const std::vector<Output>& outputs);
// Durable writing: every file written in one piece to a temporary beside it, all flushed to disk
// together with one file-system sync, then each renamed over its target, then every folder that got
// a rename flushed.
double WriteDurable(const std::vector<Output>& outputs);

} // namespace zarn::bench
