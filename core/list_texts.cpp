/*
 * Frees and refills the text lists of a LoadedMod in parallel, with operations and creates
 * numbered in one run of indexes so that each index touches only its own strings.
 */
#include "core/list_texts.h"

#include "common/parallel.h"

namespace zarn {

void ReleaseListTexts(LoadedMod& mod) {
    const std::size_t ops = mod.SearchTexts.size(), creates = mod.CreateTexts.size();
    ForEachIndexInChunks(ops + creates, 128, [&](std::size_t i) {
        if (i < ops) {
            // Swapping with a temporary gives the memory back, where clear() may keep it.
            std::string().swap(mod.SearchTexts[i]);
            std::string().swap(mod.ReplaceTexts[i]);
        } else {
            std::string().swap(mod.CreateTexts[i - ops]);
        }
    });
}

void RestoreListTexts(LoadedMod& mod) {
    const ModPlan& plan = mod.Plan;
    // Element 0 is no entry, hence the 1 taken off; both plan lists must therefore hold at least
    // that element.
    const std::size_t ops = plan.ops.size() - 1, creates = plan.creates.size() - 1;
    ForEachIndexInChunks(ops + creates, 128, [&](std::size_t i) {
        if (i < ops) {
            mod.SearchTexts[i + 1] = plan.ops[i + 1].search;
            mod.ReplaceTexts[i + 1] = plan.ops[i + 1].replace;
        } else {
            mod.CreateTexts[i - ops + 1] = plan.creates[i - ops + 1].text;
        }
    });
}

} // namespace zarn
