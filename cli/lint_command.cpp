#include "cli/lint_command.h"

#include "cli/json_writer.h"
#include "common/code_page.h"
#include "common/text_file.h"
#include "core/game_detect.h"
#include "core/game_paths.h"
#include "core/lint.h"

namespace zarn {
namespace {

const char* SeverityName(Severity s) {
    return s == Severity::Error ? "error" : "warning";
}

std::string Counted(std::size_t n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

} // namespace

int LintCommand(const std::string& patchPath, const std::optional<std::string>& game, std::ostream& out,
                Report& report, SettingsStore& settings) {
    std::optional<std::string> gamePath = game;
    if (!gamePath) {
        const std::string stored = GamePathSetting(settings);
        if (FileExists(JoinGamePath(stored, "ENGINE.exe")))
            gamePath = stored;
        else
            report.Say("\"" + stored +
                           "\" holds no ENGINE.exe, so only the mod-patch itself was checked (name the game "
                           "directory with --game)",
                       Icon::None);
    }

    std::string patch;
    std::vector<Finding> findings;
    if (FileResult read = TryReadFile(patchPath, patch); !read)
        findings.push_back({Severity::Error, "patch", "The mod-patch cannot be read: " + read.error});
    else
        findings = LintModPatch(patch, patchPath, gamePath);

    std::size_t errors = 0;
    for (const Finding& f : findings)
        errors += f.severity == Severity::Error;
    if (report.Json()) {
        out << "{" << report.JsonHead() << ",\"findings\":[";
        for (std::size_t i = 0; i < findings.size(); ++i) {
            const Finding& f = findings[i];
            out << (i ? "," : "") << "{\"severity\":\"" << SeverityName(f.severity)
                << "\",\"subject\":" << JsonNativeString(f.subject)
                << ",\"text\":" << JsonNativeString(f.text) << "}";
        }
        out << "],\"errors\":" << errors << ",\"warnings\":" << findings.size() - errors << "}\n";
    } else {
        // Findings are native text, written in the terminal's encoding.
        const TerminalEncoder terminal(1);
        for (const Finding& f : findings)
            out << SeverityName(f.severity) << ": " << terminal(f.subject + ": " + f.text) << "\n";
        if (findings.empty())
            out << "No findings.\n";
        else
            out << Counted(errors, "error") << ", " << Counted(findings.size() - errors, "warning") << "\n";
    }
    return errors == 0 ? 0 : 1;
}

} // namespace zarn
