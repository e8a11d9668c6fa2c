#pragma once

#include "common/settings_store.h"

#include <optional>
#include <ostream>
#include <string>

namespace zarn {

// zarnmod lint PATCH [--game DIR] [--json]: the patch checker. Checks the mod-patch alone and, against
// the game directory given or stored (the stored one only when it holds ENGINE.exe), its operations
// against the game files. Prints one finding a line ("error: operation 2: ..."), then a count; with
// json, the findings as one JSON list. Returns 0 when no finding is an error, 1 otherwise.
int LintCommand(const std::string& patchPath, const std::optional<std::string>& game, bool json,
                std::ostream& out, std::ostream& err, SettingsStore& settings);

} // namespace zarn
