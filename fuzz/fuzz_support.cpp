/*
 * Gives the fuzz targets their file system helpers, a recording message port and the abort behind
 * ZARN_CHECK. A tree travels as a map: Populate writes it to disk, Snapshot reads it back for
 * comparison, and Restore uses a snapshot to undo changes. Temporary directories are kept in one
 * process-wide list, which is emptied from disk at normal exit through atexit and by Fail before
 * it aborts.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zarn::fuzz {
namespace fs = std::filesystem;

namespace {
std::vector<fs::path>& DirsToRemove() {
    static std::vector<fs::path> dirs;
    return dirs;
}

void RemoveTempDirs() {
    for (const auto& dir : DirsToRemove()) {
        // With an error code remove_all does not throw on a file system error, so one stubborn
        // directory does not keep the others from being tried.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
}
} // namespace

void Fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "property broken: %s (%s:%d)\n", what, file, line);
    RemoveTempDirs(); // abort skips the handlers of atexit
    std::abort();
}

std::vector<std::string> SplitFields(std::string_view input, std::size_t count, std::string& rest) {
    std::vector<std::string> fields;
    while (fields.size() < count) {
        std::size_t lf = input.find('\n');
        // Without a further LF the remainder becomes this field and the input is emptied, so
        // "a\nb" with count 3 gives "a", "b", "" and an empty rest.
        if (lf == std::string_view::npos) {
            fields.emplace_back(input);
            input = {};
            continue;
        }
        fields.emplace_back(input.substr(0, lf));
        input.remove_prefix(lf + 1);
    }
    rest.assign(input);
    return fields;
}

Answer RecordingPort::Show(const std::string& text, const std::string& title, Icon icon, Buttons buttons) {
    shown.push_back({text, title, icon, buttons});
    return buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
}

// A file that cannot be opened reads as an empty string, without an error.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

Tree Snapshot(const fs::path& root) {
    Tree tree;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        std::string rel = fs::relative(it->path(), root).generic_string();
        if (it->is_directory())
            tree[rel + "/"] = "";
        else
            tree[rel] = ReadBytes(it->path());
    }
    return tree;
}

void Populate(const fs::path& root, const Tree& tree) {
    for (const auto& [rel, content] : tree) {
        fs::path full = root / rel;
        if (rel.back() == '/') {
            fs::create_directories(full);
            continue;
        }
        fs::create_directories(full.parent_path());
        WriteBytes(full, content);
    }
}

// The tree must list its folders too, as Snapshot does: a folder missing from it is removed with
// all it holds.
void Restore(const fs::path& root, const Tree& tree) {
    Tree now = Snapshot(root);
    // Deepest first, so that a folder is empty by the time it is removed.
    for (auto it = now.rbegin(); it != now.rend(); ++it) {
        if (!tree.count(it->first)) {
            std::error_code ec;
            fs::permissions(root / it->first, fs::perms::owner_all, fs::perm_options::add, ec);
            fs::remove_all(root / it->first, ec);
        }
    }
    for (const auto& [rel, content] : tree) {
        auto found = now.find(rel);
        if (found != now.end() && found->second == content)
            continue;
        fs::path full = root / rel;
        if (rel.back() == '/') {
            fs::create_directories(full);
            continue;
        }
        fs::create_directories(full.parent_path());
        WriteBytes(full, content);
    }
}

fs::path ProcessTempDir(const char* name) {
    std::string pattern = (fs::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    // This call constructs the static list before the handler is registered, so at exit the
    // handler runs before the list is destroyed.
    if (DirsToRemove().empty())
        std::atexit(RemoveTempDirs);
    // mkdtemp has replaced the X's in place, so pattern now holds the real path.
    DirsToRemove().push_back(pattern);
    return pattern;
}

bool LexicallyInside(const fs::path& path, const fs::path& dir) {
    fs::path p = path.lexically_normal(), d = dir.lexically_normal();
    auto pi = p.begin();
    for (auto di = d.begin(); di != d.end(); ++di, ++pi) {
        // A trailing slash leaves an empty last component in dir, which must not count: "/t/game/"
        // still contains "/t/game/a". Comparing whole components keeps "/t/game2" outside
        // "/t/game".
        if (di->empty() && std::next(di) == d.end())
            break;
        if (pi == p.end() || *pi != *di)
            return false;
    }
    return true;
}

} // namespace zarn::fuzz
