#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn {

enum class Severity { Error, Warning };

// One thing the patch checker found.
struct Finding {
    Severity severity;
    std::string subject; // what it concerns: "operation 2", "create 1", a key ("FileName2", "CopyPath"),
                         // a block header as written ("[Search3]"), "patch" or "game directory"
    std::string text;    // one plain sentence in native text (code_page.h): the mod-patch's names and
                         // texts in it as the code page reads them, paths as the file system spells them
    bool operator==(const Finding&) const = default;
};

// Checks a mod-patch for what makes the installer read or apply it otherwise than its author meant.
// - patch: the whole text of the mod-patch.
// - modFileName: where it lies, for a relative CopyPath; empty for a patch not saved yet, whose
//   support directory is then not looked for.
// - gamePath: when given, every operation is also checked against its file in that game directory
//   (names looked up as the installer looks them up); nothing is written.
// Findings from the mod-patch alone come first, in the order of the patch: the file as a whole, each
// operation, each create operation, blocks the installer ignores; then those against the game files.
// An error is something the installer refuses, misreads or cannot apply; a warning something that
// works otherwise than it may seem.
std::vector<Finding> LintModPatch(std::string_view patch, const std::string& modFileName,
                                  const std::optional<std::string>& gamePath);

// The findings of LintModPatch, and whether one of them makes the installer stop: refuse the file,
// stop loading, or end in an error status that offers no action. Without a game directory that is
// known only of what the mod-patch itself shows; a mod-patch that the installer would still stop on
// for its game files then reads as not stopping.
struct LintResult {
    std::vector<Finding> findings;
    bool installerStops = false;
};
LintResult CheckModPatch(std::string_view patch, const std::string& modFileName,
                         const std::optional<std::string>& gamePath);

// True when no finding is an error.
bool NoErrors(const std::vector<Finding>& findings);

} // namespace zarn
