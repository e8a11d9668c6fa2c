#include "core/containment.h"

#include "common/code_page.h"
#include "common/platform_file.h"

#include <filesystem>
#include <string_view>

namespace zarn {
namespace fs = std::filesystem;

namespace {

std::string WithoutTrailingSeparators(std::string path) {
    while (path.size() > 1 &&
           std::string_view(platform::kSeparators).find(path.back()) != std::string_view::npos)
        path.pop_back();
    return path;
}

bool IsWithin(const fs::path& inner, const fs::path& outer) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty() && std::next(o) == outer.end())
            break; // a trailing separator
        if (i == inner.end() || !platform::SameName(*i, *o))
            return false;
    }
    return true;
}

} // namespace

Containment::Containment(const std::string& root) : root_(WithoutTrailingSeparators(root)) {
    std::error_code ec;
    const fs::path real = fs::canonical(platform::ToFsPath(root_), ec);
    if (!ec)
        real_ = platform::FromFsPath(real);
}

bool Containment::Outside(const std::string& link) const {
    std::error_code ec;
    const fs::path resolved = fs::canonical(platform::ToFsPath(link), ec);
    // A link that leads nowhere is not followed: a rename over it replaces the link itself, and no
    // folder can be made through it.
    return !ec && !IsWithin(resolved, platform::ToFsPath(real_));
}

std::string Containment::LinkOutside(const std::string& path) {
    if (real_.empty() || path.size() <= root_.size() || path.compare(0, root_.size(), root_) != 0 ||
        std::string_view(platform::kSeparators).find(path[root_.size()]) == std::string_view::npos)
        return {};
    std::string current = root_;
    std::size_t start = root_.size() + 1;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of(platform::kSeparators, start);
        if (end == std::string::npos)
            end = path.size();
        const bool last = end == path.size();
        current = path.substr(0, end);
        start = end + 1;
        if (!last && inside_.count(current))
            continue;
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(platform::ToFsPath(current), ec);
        if (ec || status.type() == fs::file_type::not_found)
            return {}; // the rest is made anew below what exists
        if (fs::is_symlink(status) && Outside(current))
            return current;
        if (!last)
            inside_.insert(current);
    }
    return {};
}

std::string LinkOutOfGame(const std::string& link, const std::string& name) {
    return "This mod-patch names a path that leads outside the game directory through the link \"" + link +
           "\": " + NativeFromPatch(name);
}

std::string LinkOutOfModFolder(const std::string& link, const std::string& dir) {
    return "This mod-patch names a support directory that leads outside its own folder through the link \"" +
           link + "\": " + NativeFromPatch(dir);
}

std::string ModFolderOf(const std::string& modFileName) {
    const fs::path folder = platform::ToFsPath(modFileName).parent_path();
    return folder.empty() ? "." : platform::FromFsPath(folder);
}

} // namespace zarn
