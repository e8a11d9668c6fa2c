#pragma once

#include "common/settings_store.h"

#include <ostream>
#include <string>
#include <vector>

namespace zarn {

// The command line front end, run in-process: args are the words after the program name.
// Returns the exit status: 0 when the final state has the action enabled (for install and uninstall:
// and every step succeeded), 1 otherwise, 2 for a usage error; for make, 0 when the mod-patch was
// written and 1 when it was refused or failed (make_command.h).
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           SettingsStore& settings);

} // namespace zarn
