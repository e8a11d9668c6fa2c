#include "cli/lint_command.h"

#include "cli/json_writer.h"
#include "common/code_page.h"
#include "common/text_file.h"
#include "core/game_detect.h"
#include "core/game_paths.h"
#include "core/lint.h"
#include "core/load_mod.h"
#include "core/mod_patch.h"

namespace zarn {
namespace {

const char* SeverityName(Severity s) {
    return s == Severity::Error ? "error" : "warning";
}

std::string Counted(std::size_t n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// The installer's messages while it works out the state: the findings tell the same.
class Unshown : public MessagePort {
public:
    Answer Show(const std::string&, const std::string&, Icon, Buttons) override { return Answer::Ok; }
};

// The JSON's "state": with a game directory, the install state as status works it out, from the
// reading the checker checked; without one, "error" when a finding makes the installer stop, and
// null (not known) otherwise.
std::string StateMember(const std::string& patchPath, const std::optional<std::string>& gamePath,
                        std::shared_ptr<const PatchReading> reading, bool installerStops) {
    if (!gamePath)
        return installerStops ? "\"error\"" : "null";
    Unshown port;
    LoadedMod mod;
    InstallerView view;
    LoadMod(patchPath, *gamePath, port, mod, view, std::move(reading));
    return std::string("\"") + InstallState(view) + "\"";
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

    // Read once, for the checker and for the state alike.
    std::shared_ptr<const PatchReading> reading = ReadModPatch(patchPath);
    LintResult lint;
    if (!reading->read) {
        // The installer then reads nothing and has no files to patch.
        lint.findings.push_back(
            {Severity::Error, "patch", "The mod-patch cannot be read: " + reading->read.error});
        lint.installerStops = true;
    } else {
        lint = CheckModPatch(reading->Text(), patchPath, gamePath);
    }
    const std::vector<Finding>& findings = lint.findings;

    std::size_t errors = 0;
    for (const Finding& f : findings)
        errors += f.severity == Severity::Error;
    if (report.Json()) {
        out << "{" << report.JsonHead()
            << ",\"state\":" << StateMember(patchPath, gamePath, std::move(reading), lint.installerStops)
            << ",\"findings\":[";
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
