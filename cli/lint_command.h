#pragma once

#include "cli/report.h"
#include "common/settings_store.h"

#include <optional>
#include <ostream>
#include <string>

namespace zarn {

// zarnmod lint PATCH [--game DIR] [--json]: the patch checker. Checks the mod-patch alone and, against
// the game directory given or stored (the stored one only when it holds ENGINE.exe; otherwise the
// report says so), its operations against the game files. Prints one finding a line ("error:
// operation 2: ..."), then a count; with json, one object with the report's messages, the state (the
// install state as status gives it when there is a game directory; without one "error" when a finding
// makes the installer stop, null otherwise), the findings and their counts. Returns 0 when no finding
// is an error, 1 otherwise.
int LintCommand(const std::string& patchPath, const std::optional<std::string>& game, std::ostream& out,
                Report& report, SettingsStore& settings);

} // namespace zarn
