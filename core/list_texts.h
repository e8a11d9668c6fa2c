#pragma once

#include "core/load_mod.h"

namespace zarn {

// The texts of LoadedMod's lists are copies of the plan's, which the action works from: their memory
// is free for the action's own work while it runs. The LoadMod after it fills them anew; only when the
// mod-patch changed meanwhile, so that LoadMod may stop before, are they first put back as they were.
void ReleaseListTexts(LoadedMod& mod);
// Exactly as LoadMod left them: the action runs only on a plan that got through.
void RestoreListTexts(LoadedMod& mod);

} // namespace zarn
