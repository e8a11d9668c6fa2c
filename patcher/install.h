#pragma once

#include "load_mod.h"
#include "message_port.h"

#include <string>

namespace zarn {

// The action button's handler (cmdMOD_Click) as plain logic: copies the support directory, makes the
// backups when `backup` is set, installs when view.Action is exactly "Install" and un-installs
// otherwise, reports the outcome through the port, and runs LoadMod again so that mod and view show
// the new status.
void cmdMOD_Click(const std::string& modFileName, const std::string& gamePath, bool backup, MessagePort& port,
                  LoadedMod& mod, InstallerView& view);

} // namespace zarn
