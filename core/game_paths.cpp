/*
 * Builds paths from the names in a mod-patch and decides which of them may be used.
 * IsInsideGameDirectory judges a name by its text alone, while IsSafeSupportDir resolves folders
 * against the disk first and then compares them with IsWithin, so that links and ".." parts count
 * by where they lead.
 */
#include "core/game_paths.h"

#include "common/platform_file.h"

#include <filesystem>

namespace zarn {
namespace fs = std::filesystem;

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// Also true for "C:name" without a separator, which is relative to the current folder of that
// drive and not to the base.
bool HasDriveLetter(std::string_view s) {
    return s.size() >= 2 && s[1] == ':' && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
}

bool HasParentPart(std::string_view s) {
    std::size_t start = 0;
    // Runs one step past the end so that the last part is tested too: "a\.." is found, while
    // "a..b" is not.
    for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || IsSeparator(s[i])) {
            if (s.substr(start, i - start) == "..")
                return true;
            start = i + 1;
        }
    }
    return false;
}

std::string ToNative(std::string_view s) {
    std::string out(s);
#ifndef _WIN32
    for (char& c : out)
        if (c == '\\')
            c = '/';
#endif
    return out;
}

fs::path Normal(const fs::path& p) {
    std::error_code ec;
    fs::path absolute = fs::absolute(p, ec);
    if (ec)
        absolute = p;
    // Resolves links in the part of the path that exists and keeps the rest, so a folder not there
    // yet can be compared too.
    fs::path canonical = fs::weakly_canonical(absolute, ec);
    return (ec ? absolute : canonical).lexically_normal();
}

} // namespace

// Compares parts as written, without looking at the disk, so both paths need the same normal form.
// "/g/ab" is not within "/g/a", though its text begins so.
bool IsWithin(const std::filesystem::path& inner, const std::filesystem::path& outer) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty() && std::next(o) == outer.end())
            break; // a trailing separator
        if (i == inner.end() || !platform::SameName(*i, *o))
            return false;
    }
    return true;
}

std::string JoinGamePath(const std::string& base, std::string_view relative) {
#ifdef _WIN32
    return base + "\\" + std::string(relative);
#else
    // An empty `relative` gives the base with a separator at its end, which StageCreates uses as a
    // prefix.
    return base + "/" + ToNative(relative);
#endif
}

std::string_view EntryName(std::string_view keyValue) {
    if (!keyValue.empty() && keyValue.front() == '\\')
        keyValue.remove_prefix(1);
    return keyValue;
}

bool IsInsideGameDirectory(std::string_view name) {
    if (!name.empty() && IsSeparator(name.front()))
        return false;
    return !HasDriveLetter(name) && !HasParentPart(name);
}

std::string SupportDirPath(const std::string& modFileName, const std::string& supportDir) {
    fs::path modDir = platform::ToFsPath(modFileName).parent_path();
    if (modDir.empty())
        modDir = ".";
    return platform::FromFsPath(modDir / platform::ToFsPath(ToNative(supportDir)));
}

bool IsSafeSupportDir(const std::string& modFileName, const std::string& supportDir,
                      const std::string& gamePath) {
    if (supportDir.empty() || IsSeparator(supportDir.front()) || HasDriveLetter(supportDir))
        return false;
    fs::path modDir = platform::ToFsPath(modFileName).parent_path();
    // A bare file name has no parent part; "." makes it the current folder, which Normal can
    // resolve.
    if (modDir.empty())
        modDir = ".";
    fs::path support = Normal(platform::ToFsPath(SupportDirPath(modFileName, supportDir)));
    if (!IsWithin(support, Normal(modDir)))
        return false;
    // The reverse test: with the mod-patch in /m and the game in /m/g, a support directory "."
    // resolves to /m and is refused, since the game directory would be copied into itself.
    return !IsWithin(Normal(platform::ToFsPath(gamePath)), support);
}

bool FileExists(const std::string& path) {
    return platform::KindOf(path) == platform::PathKind::File;
}

bool FolderExists(const std::string& path) {
    return platform::KindOf(path) == platform::PathKind::Directory;
}

} // namespace zarn
