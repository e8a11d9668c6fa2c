/*
 * Checks a draft as if it were already saved: CheckDraft has DraftPatchText build the whole patch
 * text in memory, runs LintModPatch over it and keeps the findings. The game directory that
 * CheckDraft settles on goes to the linter and also decides the closing words of Summary.
 */
#include "maker/check_patch.h"

#include "core/game_paths.h"
#include "maker/profile_builder.h"
#include "maker/save_patch.h"

namespace zarn {

std::string DraftPatchText(const PatchDraft& draft, std::string_view title, std::string_view description) {
    ProfileBuilder info("", "Info");
    for (const auto& [key, value] : InfoKeys(draft, title, description))
        info.Set(key, value);
    // EntriesText brings its own leading line break, so none is added between the keys and the
    // first block.
    return info.Text() + draft.EntriesText;
}

DraftCheck CheckDraft(const PatchDraft& draft, std::string_view title, std::string_view description,
                      const std::string& modFileName, const std::string& gameDir) {
    DraftCheck check;
    // Otherwise check.game stays nullopt, which the linter receives and Summary reports.
    if (!gameDir.empty() && FileExists(JoinGamePath(gameDir, "ENGINE.exe")))
        check.game = gameDir;
    check.findings = LintModPatch(DraftPatchText(draft, title, description), modFileName, check.game);
    return check;
}

std::string DraftCheck::Summary() const {
    std::size_t errors = 0;
    // The comparison adds 1 or 0. Every finding that is not an Error counts as a warning: three
    // findings with one Error give "1 error, 2 warnings."
    for (const Finding& f : findings)
        errors += f.severity == Severity::Error;
    const std::size_t warnings = findings.size() - errors;
    std::string text;
    if (findings.empty())
        text = "No findings.";
    else
        text = std::to_string(errors) + (errors == 1 ? " error, " : " errors, ") + std::to_string(warnings) +
               (warnings == 1 ? " warning." : " warnings.");
    if (game)
        return text + " The entries were checked against the game directory \"" + *game + "\".";
    return text + " The stored game directory holds no ENGINE.exe, so the entries were not checked against "
                  "the game files.";
}

std::string CharacterRefused(std::string_view field, const Local8Result& refusal) {
    return std::string(field) + " " + refusal.message;
}

} // namespace zarn
