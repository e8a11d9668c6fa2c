#pragma once

#include <string>
#include <vector>

namespace zarn {

// What the install record of the game directory knows of the mod-patch file, as lines of native text
// for the details window: when it was installed, what changed since, what it depends on and what
// depends on it; one line saying so when the record does not know it or cannot be read.
std::vector<std::string> RecordLinesFor(const std::string& gamePath, const std::string& modFileName);

} // namespace zarn
