#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarn::bench {

// The size of one benchmark case: F game files of S bytes, N Search & Replace operations spread over
// them and C create operations of kCreateSize bytes each.
struct CaseSize {
    int files = 0;
    std::size_t fileSize = 0;
    int ops = 0;
    int creates = 0;
};

inline constexpr std::size_t kCreateSize = 4096;

// One Search & Replace operation as the mod-patch holds it.
struct Operation {
    int file = 0;         // index into GameTree::files
    std::size_t position; // of the search text in the unpatched file, from 0
    std::string search, replace;
};

struct CreateOperation {
    std::string name; // relative, with "\"
    std::string text;
};

// A game directory in memory: relative names with "\" between the parts and the files' bytes.
struct GameTree {
    std::vector<std::string> names;
    std::vector<std::string> files;
};

// The mod-patch of a case and what installing it must give.
struct Workload {
    std::vector<Operation> ops;
    std::vector<CreateOperation> creates;
    std::string patch;                  // the mod-patch bytes, as the maker writes them
    std::vector<int> entryOrder;        // as the author added them: N - 1 for operation N, -M for create M
    std::vector<std::string> installed; // the game files after the install, by file index
    std::vector<bool> edited;           // by file index: some operation edits it
};

// C-like script files with CR LF line ends. Every statement carries identifiers and numbers of its
// own, so no line that an operation searches for repeats by accident.
GameTree MakeGameTree(int files, std::size_t fileSize, uint64_t seed);

// N operations on whole statement lines (one to three lines each, never overlapping, in random order
// over the files) and C create operations, interleaved as an author would add them.
Workload MakeWorkload(const GameTree& tree, int ops, int creates, uint64_t seed);

// Writes the tree below dir (with an ENGINE.exe), making the folders; "\" becomes "/".
void WriteTree(const std::string& dir, const GameTree& tree);

// The native path of a relative name below dir.
std::string NativePath(const std::string& dir, const std::string& name);

} // namespace zarn::bench
