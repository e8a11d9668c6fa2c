/*
 * Builds the user messages for two outcomes: an install or un-install that stopped, and an
 * un-install that leaves deletions in place. StopNote only returns text; TellDeletions shows its
 * box itself.
 */
#include "core/install_notes.h"

#include "core/load_mod.h"

#include <algorithm>

namespace zarn {

std::string StopNote(bool install, bool someEdited) {
    const std::string what = install ? "The install" : "The un-install";
    if (someEdited)
        return what +
               " was stopped after some game files were edited; the status shows which operations are in "
               "place.";
    return what + " was stopped; no game file was edited.";
}

void TellDeletions(std::vector<long> deletions, MessagePort& port) {
    if (deletions.empty())
        return;
    // The list came by value, so sorting leaves the caller's order alone.
    std::sort(deletions.begin(), deletions.end());
    std::string numbers;
    // The separator depends on whether the text is still empty: 3 and 7 give "#3, #7".
    for (long n : deletions)
        numbers += (numbers.empty() ? "#" : ", #") + std::to_string(n);
    const bool one = deletions.size() == 1;
    port.Show(std::string(one ? "Search & Replace operation " : "Search & Replace operations ") + numbers +
                  (one ? " deletes" : " delete") +
                  " text. The un-install cannot know where that text stood, so it "
                  "leaves " +
                  (one ? "that change" : "those changes") + " in place.",
              kInstallerTitle, Icon::None, Buttons::Ok);
}

} // namespace zarn
