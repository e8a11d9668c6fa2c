#include "core/game_folder.h"

#include "common/ascii.h"
#include "common/code_page.h"
#include "common/settings_store.h"
#include "core/game_paths.h"

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>

#ifndef _WIN32
#include <dirent.h>
#include <pwd.h>
#include <unistd.h>
#endif

namespace zarn {
namespace {

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

#ifndef _WIN32
// Exists, telling also whether the path itself is a link: one look for a path that is none.
bool ExistsAsWhat(const std::string& path, bool& maybeLink) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return false;
    maybeLink = S_ISLNK(st.st_mode);
    return !maybeLink || Exists(path);
}

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return {};
}

// The parts of a name, split at "\" and "/"; empty parts (doubled separators) are left out.
std::vector<std::string> Parts(std::string_view name) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '\\' || name[i] == '/') {
            if (i > start)
                parts.emplace_back(name.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

std::string QuotedList(const std::vector<std::string>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            out += i + 1 == names.size() ? " and " : ", ";
        out += "\"" + names[i] + "\"";
    }
    return out;
}
#endif

} // namespace

GamePathLookup::GamePathLookup(std::string gamePath)
    : gamePath_(std::move(gamePath)), codePage_(SystemCodePage()) {}

std::string SpeltGamePath(const std::string& gamePath, std::string_view name) {
    return JoinGamePath(gamePath, NativeFromPatch(name));
}

std::string DefaultGamePath() {
#ifdef _WIN32
    return kDefaultGamePath;
#else
    return HomeFolder() + "/.wine/drive_c/Program Files/Veltharn/Zarnholt";
#endif
}

#ifdef _WIN32

GamePathMatch GamePathLookup::Find(std::string_view name) {
    GamePathMatch match;
    match.path = JoinGamePath(gamePath_, name);
    match.exists = Exists(match.path);
    return match;
}

#else

GamePathLookup::Listing& GamePathLookup::ListingOf(const std::string& folder) {
    auto [it, added] = listings_.try_emplace(folder);
    if (added) {
        if (DIR* dir = ::opendir(folder.c_str())) {
            while (const dirent* entry = ::readdir(dir)) {
                std::string_view n = entry->d_name;
                if (n != "." && n != "..")
                    it->second.emplace(ToLowerAscii(n), std::make_pair(it->second.size(), std::string(n)));
            }
            ::closedir(dir);
        }
    }
    return it->second;
}

namespace {

// True when an entry of the listing is spelt exactly so; otherwise the entries equal to the spelling
// ignoring case are added to `found`, each once.
using Entries = std::unordered_multimap<std::string, std::pair<std::size_t, std::string>>;

bool Matches(const Entries& listing, const std::string& spelling,
             std::vector<std::pair<std::size_t, std::string>>& found) {
    for (auto [it, end] = listing.equal_range(ToLowerAscii(spelling)); it != end; ++it) {
        if (it->second.second == spelling)
            return true;
        if (std::find(found.begin(), found.end(), it->second) == found.end())
            found.push_back(it->second);
    }
    return false;
}

} // namespace

GamePathMatch GamePathLookup::Find(std::string_view name) {
    GamePathMatch match;
    match.path = JoinGamePath(gamePath_, name);
    if (ExistsAsWhat(match.path, match.maybeLink)) {
        match.exists = true;
        return match;
    }
    std::string path = gamePath_;
    bool onDisk = true; // every part so far exists
    for (const std::string& part : Parts(name)) {
        const std::string folder = path;
        Listing& listing = ListingOf(folder);
        std::vector<std::pair<std::size_t, std::string>> found;
        if (Matches(listing, part, found)) {
            path += "/" + part;
            continue;
        }
        // Only a part beyond ASCII that is not there as written costs a conversion.
        std::string spelt = part;
        if (HasNonAscii(part)) {
            spelt = Local8ToUtf8(part, codePage_);
            if (spelt.find("\xEF\xBF\xBD") != std::string::npos)
                spelt = part; // bytes the code page does not define: no name of its own to spell
            if (spelt != part && Matches(listing, spelt, found)) {
                path += "/" + spelt;
                continue;
            }
        }
        // In the order of the listing, as a walk over it would meet them.
        std::sort(found.begin(), found.end());
        if (found.size() > 1) {
            std::vector<std::string> matches;
            for (auto& f : found)
                matches.push_back(std::move(f.second));
            match.path.clear();
            match.ambiguity =
                "In \"" + folder + "\", \"" + spelt +
                "\" matches more than one name when letter case is ignored: " + QuotedList(matches) + ".";
            return match;
        }
        if (found.empty()) {
            // Still to be made: the name's own spelling, found by later names of this lookup.
            listing.emplace(ToLowerAscii(spelt), std::make_pair(listing.size(), spelt));
            onDisk = false;
            path += "/" + spelt;
        } else {
            path += "/" + found.front().second;
        }
    }
    match.path = path;
    match.exists = onDisk && Exists(path);
    return match;
}

#endif

} // namespace zarn
