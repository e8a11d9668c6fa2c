#pragma once

#include "cli/command_line.h"
#include "cli/report.h"

#include <ostream>
#include <string>

namespace zarn {

// zarnmod list: the install record of the game directory, entry by entry, as lines or as JSON.
int ListCommand(const std::string& gamePath, std::ostream& out, Report& report);

// zarnmod restore PATCH / restore --all.
int RestoreCommand(const CliOptions& options, const std::string& gamePath, std::ostream& out, Report& report);

} // namespace zarn
