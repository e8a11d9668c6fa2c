#include "core/containment.h"

#include "common/code_page.h"
#include "common/platform_file.h"
#include "core/game_paths.h"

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

// What a link at `part` (a path of the root's) tells: 0 nothing there, 1 there and inside, 2 it
// leads outside.
int Containment::Look(const std::string& part) const {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(platform::ToFsPath(part), ec);
    if (ec || status.type() == fs::file_type::not_found)
        return 0;
    return fs::is_symlink(status) && Outside(part) ? 2 : 1;
}

std::string Containment::LinkOutside(const std::string& path, bool lastMayBeLink) {
    if (real_.empty() || path.size() <= root_.size() || path.compare(0, root_.size(), root_) != 0 ||
        std::string_view(platform::kSeparators).find(path[root_.size()]) == std::string_view::npos)
        return {};
    // The folders first, each of them looked at once however many paths lie in it; then the last part.
    const std::size_t last = path.find_last_of(platform::kSeparators);
    if (last > root_.size() && inside_.count(path.substr(0, last)) == 0) {
        for (std::size_t end = path.find_first_of(platform::kSeparators, root_.size() + 1);;
             end = path.find_first_of(platform::kSeparators, end + 1)) {
            std::string folder = path.substr(0, end);
            if (inside_.count(folder) == 0) {
                const int seen = Look(folder);
                if (seen == 0)
                    return {}; // the rest is made anew below what exists
                if (seen == 2)
                    return folder;
                inside_.insert(std::move(folder));
            }
            if (end == last)
                break;
        }
    }
    return lastMayBeLink && Look(path) == 2 ? path : std::string();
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
