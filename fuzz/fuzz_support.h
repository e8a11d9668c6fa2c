#pragma once

#include "common/message_port.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::fuzz {

// A broken property: prints what failed and aborts, which libFuzzer reports with the input.
[[noreturn]] void Fail(const char* what, const char* file, int line);
#define ZARN_CHECK(cond) ((cond) ? void(0) : ::zarn::fuzz::Fail(#cond, __FILE__, __LINE__))

// The input split at its first `count` line feeds: `count` short fields, then the rest as it is.
// Missing fields are empty.
std::vector<std::string> SplitFields(std::string_view input, std::size_t count, std::string& rest);

// Records every message box and answers OK (Yes for a question).
class RecordingPort : public MessagePort {
public:
    struct Shown {
        std::string text, title;
        Icon icon;
        Buttons buttons;
    };
    Answer Show(const std::string& text, const std::string& title, Icon icon, Buttons buttons) override;
    std::vector<Shown> shown;
};

// A directory tree as bytes: relative path -> content; directories end with "/" and hold "".
using Tree = std::map<std::string, std::string>;

Tree Snapshot(const std::filesystem::path& root);
// Makes the tree below root exactly `tree` again: removes what is not in it, rewrites what differs.
void Restore(const std::filesystem::path& root, const Tree& tree);
// Writes the tree below root (making folders).
void Populate(const std::filesystem::path& root, const Tree& tree);

// A fresh directory below the system's temporary folder, removed when the process ends.
std::filesystem::path ProcessTempDir(const char* name);

std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, std::string_view content);

// True when `path`, taken lexically, is `dir` or lies below it.
bool LexicallyInside(const std::filesystem::path& path, const std::filesystem::path& dir);

} // namespace zarn::fuzz
