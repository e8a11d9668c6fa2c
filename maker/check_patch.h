#pragma once

#include "common/code_page.h"
#include "core/lint.h"
#include "maker/patch_draft.h"

#include <string>
#include <string_view>
#include <vector>

namespace zarn {

// The mod-patch that "Save Patch" would write for the draft, as one text: the "Info" keys as the
// save writes them into an empty file, then the blocks.
std::string DraftPatchText(const PatchDraft& draft, std::string_view title, std::string_view description);

// "Check Patch": the patch checker on the draft as it would be saved. modFileName is where the
// patch was saved last (empty before the first save: the support directory is then not looked
// for); the operations are checked against gameDir only when it holds ENGINE.exe.
struct DraftCheck {
    std::vector<Finding> findings;
    std::optional<std::string> game; // the game directory checked against, if any
    // "No findings." or "1 error, 2 warnings.", then what was checked.
    std::string Summary() const;
};
DraftCheck CheckDraft(const PatchDraft& draft, std::string_view title, std::string_view description,
                      const std::string& modFileName, const std::string& gameDir);

// Typed text that the 8-bit code page cannot hold is refused before it goes into the draft or the
// file: one critical box with an OK button, titled kTitleCharacterRefused, whose text names the
// field and the character.
inline constexpr const char* kTitleCharacterRefused = "Character Not Allowed";
std::string CharacterRefused(std::string_view field, const Local8Result& refusal);

} // namespace zarn
