#include "install.h"

namespace zarn {

void cmdMOD_Click(const std::string& modFileName, const std::string& gamePath, bool /*backup*/, MessagePort& port,
                  LoadedMod& mod, InstallerView& view) {
    // Not built yet: only the status is worked out anew.
    LoadMod(modFileName, gamePath, port, mod, view);
}

} // namespace zarn
