#pragma once

#include "common/message_port.h"
#include "core/load_mod.h"

#include <functional>
#include <string>
#include <vector>

namespace zarn {

// Told of each file as the action comes to write it (native text: a game file, a backup's original,
// or the support directory), on the thread that runs the action.
struct ApplyProgress {
    std::function<void(const std::string& file)> writing;
};

// The action button's handler (cmdMOD_Click) as plain logic: applies the plan of the open mod-patch
// (mod.Plan, as LoadMod left it) to its game directory, checking every file anew: copies the support
// directory, makes the backups when `backup` is set, installs or un-installs as view.Action tells
// (ActionOf), reports the outcome through the port, and runs LoadMod again (on the same reading of
// the mod-patch while the file is unchanged) so that mod and view show the new status. Does nothing
// while the action is disabled.
void cmdMOD_Click(const std::string& modFileName, const std::string& gamePath, bool backup, MessagePort& port,
                  LoadedMod& mod, InstallerView& view);

// How one click went.
struct ActionOutcome {
    bool ran = false;     // false when the action was disabled and nothing was done
    bool stopped = false; // the support directory or a backup failed, and no game file was edited
    std::vector<std::string> failures; // the operations and files that failed, one line each
    // The edited files whose bytes or identity were no longer what LoadMod read when the action read
    // them (by their first spelling): the action spliced what it found.
    std::vector<std::string> changedSinceLoad;
    bool Succeeded() const { return ran && !stopped && failures.empty(); }
};

// cmdMOD_Click, telling the caller how it went.
ActionOutcome RunModAction(const std::string& modFileName, const std::string& gamePath, bool backup,
                           MessagePort& port, LoadedMod& mod, InstallerView& view,
                           const ApplyProgress& progress = {});

// The name for the next backup of the file at `path`: the first of path.bak, path.ba1, path.ba2, ...
// path.ba9, path.ba10, ... under which nothing exists yet.
std::string NextBackupName(const std::string& path);

} // namespace zarn
