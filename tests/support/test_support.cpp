/*
 * Gives tests surroundings they control: message boxes answered from a script, temporary
 * directories, environment variables and whole folder trees. TempDir and ScopedEnv make their
 * change in the constructor and undo it in the destructor, so they must outlive the code that
 * relies on them. File contents pass through ReadBytes and WriteBytes in binary mode, which keeps
 * line ends as they are on Windows too.
 */
#include "test_support.h"

#include "common/platform_file.h"
#include "common/version.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#endif

namespace zarn::test {

Answer ScriptedPort::Show(const std::string& text, const std::string& title, Icon icon, Buttons buttons) {
    // Recorded before an answer is chosen, so boxes answered by default are listed too. A scripted
    // answer is returned as it is, without a check against the buttons.
    shown.push_back({text, title, icon, buttons});
    if (!answers.empty()) {
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    return buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
}

std::vector<std::string> ScriptedPort::Lines() const {
    std::vector<std::string> lines;
    for (const auto& m : shown)
        lines.push_back(m.title + ": " + m.text);
    return lines;
}

TempDir::TempDir() {
#ifdef _WIN32
    // No mkdtemp on Windows: try random names until a new directory could be made.
    std::random_device random;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        auto candidate = std::filesystem::temp_directory_path() / ("zarn-test-" + std::to_string(random()));
        std::error_code ec;
        // create_directory returns false for a directory that already exists, so path_ is set only
        // to one made here.
        if (std::filesystem::create_directory(candidate, ec))
            path_ = candidate;
    }
    if (path_.empty())
        throw std::runtime_error("no temporary directory could be made");
#else
    std::string pattern = (std::filesystem::temp_directory_path() / "zarn-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, hence the writable buffer.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
#endif
}

TempDir::~TempDir() {
    // Errors go to ec because a destructor must not throw. Each folder gains the owner's rights
    // before the increment enters it, so its content can be reached.
    std::error_code ec;
    // Read-only files and folders made by a test must not stop the clean-up.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& relative, const std::string& content) const {
    auto full = path_ / platform::ToFsPath(relative);
    std::filesystem::create_directories(full.parent_path());
    WriteBytes(full, content);
    return platform::FromFsPath(full);
}

std::string TempDir::str() const {
    return platform::FromFsPath(path_);
}

std::string TempDir::Read(const std::string& relative) const {
    return ReadBytes(path_ / platform::ToFsPath(relative));
}

ScopedEnv::ScopedEnv(std::string name, const char* value) : name_(std::move(name)) {
    const char* old = std::getenv(name_.c_str());
    // had_ tells an unset variable from an empty one. The old value is copied before Set, which
    // may invalidate the pointer from getenv.
    had_ = old != nullptr;
    if (had_)
        old_ = old;
    Set(value);
}

ScopedEnv::~ScopedEnv() {
    Set(had_ ? old_.c_str() : nullptr);
}

void ScopedEnv::Set(const char* value) const {
#ifdef _WIN32
    ::_putenv_s(name_.c_str(), value ? value : ""); // an empty value removes the variable
#else
    if (value)
        ::setenv(name_.c_str(), value, 1);
    else
        ::unsetenv(name_.c_str());
#endif
}

bool RunningUnderWine() {
#ifdef _WIN32
    const HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

std::string JsonEscaped(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        // The text a"b\c becomes a\"b\\c; other characters, control characters among them, pass
        // unchanged.
        if (c == '\\' || c == '"')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::string CaptionVersion() {
    return std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) +
           std::to_string(kVersionRevision);
}

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    // A file that cannot be opened gives an empty string, the same as an empty file.
    s << in.rdbuf();
    return s.str();
}

void WriteBytes(const std::filesystem::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

Tree ReadTree(const std::filesystem::path& root, bool listFolders, bool withRecord) {
    namespace fs = std::filesystem;
    Tree tree;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        // A folder of this name is skipped at any depth with all it holds; a plain file of that
        // name is kept.
        if (!withRecord && it->is_directory() && it->path().filename() == ".zarnmod") {
            it.disable_recursion_pending();
            continue;
        }
        std::string relative = platform::FromFsPath(fs::relative(it->path(), root));
#ifdef _WIN32
        std::replace(relative.begin(), relative.end(), '\\', '/');
#endif
        // With listFolders, a/b.txt gives the keys a/ and a/b.txt; without it an empty folder
        // leaves no trace.
        if (it->is_directory()) {
            if (listFolders)
                tree[relative + "/"] = "";
        } else if (it->is_regular_file()) {
            tree[relative] = ReadBytes(it->path());
        }
    }
    return tree;
}

void WriteTree(const std::filesystem::path& root, const Tree& tree) {
    namespace fs = std::filesystem;
    fs::create_directories(root);
    for (const auto& [relative, bytes] : tree) {
        const fs::path full = root / platform::ToFsPath(relative);
        // The final slash marks a folder, as in ReadTree's keys, so a tree read with listFolders
        // can be written back with its empty folders.
        if (!relative.empty() && relative.back() == '/') {
            fs::create_directories(full);
            continue;
        }
        fs::create_directories(full.parent_path());
        WriteBytes(full, bytes);
    }
}

} // namespace zarn::test
