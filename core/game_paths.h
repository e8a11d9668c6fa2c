#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zarn {

// True when `inner` is `outer` or lies below it, part by part, each compared as the file system
// compares names (letter case ignored on Windows); a trailing separator of `outer` counts for nothing.
bool IsWithin(const std::filesystem::path& inner, const std::filesystem::path& outer);

// Names in a mod-patch are relative paths with "\" between their parts. On Windows they are joined
// to the base with "\" exactly as written; elsewhere every "\" becomes "/" and the join is "/".
std::string JoinGamePath(const std::string& base, std::string_view relative);

// The name of a FileName or CreateFileName key with one leading "\" removed: a part of the value.
std::string_view EntryName(std::string_view keyValue);

// False for a name that could reach outside the game directory: an absolute path, one with a drive
// letter, or one with a ".." part (with either separator).
bool IsInsideGameDirectory(std::string_view name);

// The support directory of a CopyPath value (one trailing "\" already removed), taken relative to the
// folder that holds the mod-patch.
std::string SupportDirPath(const std::string& modFileName, const std::string& supportDir);

// False when the support directory could copy something other than what lies beside the mod-patch:
// an absolute path, a drive letter, a path that climbs out of the mod-patch's folder, or a folder
// that holds the game directory itself.
bool IsSafeSupportDir(const std::string& modFileName, const std::string& supportDir,
                      const std::string& gamePath);

bool FileExists(const std::string& path);   // a file (not a directory) of that path exists
bool FolderExists(const std::string& path); // a directory of that path exists

} // namespace zarn
