#pragma once

#include "common/message_port.h"
#include "core/load_mod.h"

#include <string>

namespace zarn::reference {

// The installer's analysis and its action button done the plain way, one step after the other, as
// the oracle of the differential test: every key read anew from the file with ReadINI, every block
// located by a search of the whole lower-cased mod-patch from its start, every game file read for
// every operation, every splice a read, a change in memory and a write of the whole file. It follows
// the rules that the real code follows where those mend the plain steps (a deletion's status, what
// an un-install leaves, how failures are reported), and leaves out the support directory and the
// backups, which the differential test does not use.
void LoadMod(const std::string& modFileName, const std::string& gamePath, MessagePort& port, LoadedMod& mod,
             InstallerView& view);

void cmdMOD_Click(const std::string& modFileName, const std::string& gamePath, MessagePort& port,
                  LoadedMod& mod, InstallerView& view);

} // namespace zarn::reference
