#pragma once

#include "common/platform_file.h"

#include <string>

namespace zarn {

// The folder inside the game directory where the programs keep what they know of the game: the
// install record, the lock, the temporaries a run is about to make. Hidden on Windows; its name
// starts with a dot elsewhere.
inline constexpr const char* kRecordDirName = ".zarnmod";

// The folder's path in a game directory; nothing on the disk is looked at.
std::string RecordDirPath(const std::string& gamePath);

// The folder's path in `path`, made (and hidden) when it is not there yet. False with the system's
// error code when it cannot be made, or when something else than a folder has its name.
bool EnsureRecordDir(const std::string& gamePath, std::string& path, platform::ErrorCode& err);

} // namespace zarn
