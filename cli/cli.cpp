#include "cli/cli.h"

#include "cli/command_line.h"
#include "cli/json_writer.h"
#include "cli/lint_command.h"
#include "cli/make_command.h"
#include "cli/record_command.h"
#include "cli/report.h"
#include "common/code_page.h"
#include "common/platform_file.h"
#include "core/game_detect.h"
#include "core/game_lock.h"
#include "core/game_paths.h"
#include "core/install.h"
#include "core/load_mod.h"
#include "core/mod_plan.h"
#include "core/mod_preview.h"

namespace zarn {
namespace {

// What the main window shows, as lines or as one JSON object; `more` holds further members of the
// object (",\"diff\":..."). The texts of the mod-patch are read in the code page; plain output is in
// the terminal's encoding, JSON in ASCII.
void PrintState(std::ostream& out, const InstallerView& view, const Report& report,
                const std::string& more = "") {
    if (!report.Json()) {
        const TerminalEncoder terminal(1);
        auto patchText = [&](const std::string& text) { return terminal(NativeFromPatch(text)); };
        out << "Title: " << patchText(view.Title) << "\n";
        out << "Description: " << patchText(view.Description) << "\n";
        out << "Files:\n";
        for (const auto& f : view.Files)
            out << "  " << patchText(f) << "\n";
        out << view.Status << "\n";
        out << "Action: " << view.Action << (view.Enabled ? " (enabled)" : " (disabled)") << "\n";
        return;
    }
    out << "{" << report.JsonHead() << ",\"state\":\"" << InstallState(view)
        << "\",\"title\":" << JsonString(view.Title) << ",\"description\":" << JsonString(view.Description)
        << ",\"files\":[";
    for (std::size_t i = 0; i < view.Files.size(); ++i)
        out << (i ? "," : "") << JsonString(view.Files[i]);
    out << "],\"status\":" << JsonString(view.Status) << ",\"action\":" << JsonString(view.Action)
        << ",\"enabled\":" << (view.Enabled ? "true" : "false") << more << "}\n";
}

std::string GamePathOf(const CliOptions& options, SettingsStore& settings) {
    return options.game ? *options.game : GamePathSetting(settings);
}

// Why the folder is not the game directory; empty when it holds ENGINE.exe.
std::string NotAGame(const std::string& gamePath, bool refused) {
    switch (platform::KindOf(gamePath)) {
    case platform::PathKind::Missing:
        return "the game directory \"" + gamePath + "\" does not exist";
    case platform::PathKind::File:
        return "the game directory \"" + gamePath + "\" is a file, not a folder";
    case platform::PathKind::Directory:
        break;
    }
    if (FileExists(JoinGamePath(gamePath, "ENGINE.exe")))
        return {};
    return "\"" + gamePath + "\" holds no ENGINE.exe, so it " + (refused ? "is" : "may") + " not" +
           (refused ? "" : " be") + " the game directory";
}

// A command that only reads says what it thinks of the game directory and goes on.
void WarnUnlessGame(const std::string& gamePath, Report& report) {
    if (const std::string why = NotAGame(gamePath, false); !why.empty())
        report.Say(why, Icon::None);
}

// A command that writes there goes on only in the game directory.
bool RefuseUnlessGame(const std::string& gamePath, Report& report) {
    const std::string why = NotAGame(gamePath, true);
    if (!why.empty())
        report.Say(why + "; nothing was changed (name the game directory with --game)");
    return why.empty();
}

// Why the action button does not offer the command's action, as the status says it; empty when it does.
std::string Refusal(const InstallerView& view, bool install) {
    if (!view.Enabled)
        return std::string("the mod cannot be ") + (install ? "installed" : "un-installed");
    if (ActionOf(view.Action) == (install ? ModAction::Install : ModAction::Uninstall))
        return {};
    if (install)
        return "the mod is already installed";
    if (view.Status == kStatusPartial)
        return "the mod is partially installed, and only a mod installed completely can be "
               "un-installed (install completes it)";
    return "the mod is not installed";
}

int Status(const CliOptions& options, std::ostream& out, std::ostream& err, SettingsStore& settings) {
    const std::string gamePath = GamePathOf(options, settings);
    Report report(err, options.json);
    WarnUnlessGame(gamePath, report);
    LoadedMod mod;
    InstallerView view;
    LoadMod(options.operand, gamePath, report, mod, view);
    if (const std::string left = LeftoverTemporariesNotice(gamePath); !left.empty())
        report.Say(left, Icon::None);
    PrintState(out, view, report);
    return view.Enabled ? 0 : 1;
}

// The action button, clicked once: only in the game directory, and only when LoadMod leaves it
// enabled with the caption the command asks for; otherwise nothing is changed.
int Action(const CliOptions& options, std::ostream& out, std::ostream& err, SettingsStore& settings,
           bool install) {
    const std::string gamePath = GamePathOf(options, settings);
    Report report(err, options.json);
    LoadedMod mod;
    InstallerView view;
    if (!RefuseUnlessGame(gamePath, report)) {
        if (report.Json())
            PrintState(out, view, report);
        return 1;
    }
    // Held from the loading that plans the run to its last rename.
    std::string busy;
    const std::optional<GameLock> lock = GameLock::Acquire(gamePath, GameLock::kWaitSeconds, busy);
    if (!lock) {
        report.Say(busy);
        if (report.Json())
            PrintState(out, view, report);
        return 1;
    }
    if (const std::string removed = RemovedTemporariesNotice(lock->RemovedTemporaries()); !removed.empty())
        report.Say(removed, Icon::None);
    LoadMod(options.operand, gamePath, report, mod, view);
    bool succeeded = false;
    if (const std::string refusal = Refusal(view, install); !refusal.empty())
        report.Say(refusal + "; nothing was changed");
    else
        succeeded = RunModAction(options.operand, gamePath, !options.noBackup, report, mod, view).Succeeded();
    PrintState(out, view, report);
    return succeeded && view.Enabled ? 0 : 1;
}

// The dry run of install (or un-install): the unified diff of every file the action would write, on
// stdout; nothing is written. Only when the action could run, as for install and uninstall.
int Diff(const CliOptions& options, std::ostream& out, std::ostream& err, SettingsStore& settings) {
    const std::string gamePath = GamePathOf(options, settings);
    const bool install = !options.uninstall;
    Report report(err, options.json);
    WarnUnlessGame(gamePath, report);
    LoadedMod mod;
    InstallerView view;
    LoadMod(options.operand, gamePath, report, mod, view);
    std::string diff;
    bool printed = false;
    if (const std::string refusal = Refusal(view, install); !refusal.empty()) {
        report.Say(refusal);
    } else {
        const ModPreview preview = PreviewModAction(options.operand, gamePath, mod, install);
        diff = PreviewDiff(preview, DiffHeaders::Gnu);
        printed = preview.problem.empty();
        if (!printed)
            report.Say("the support directory cannot be copied: " + preview.problem);
    }
    if (report.Json())
        PrintState(out, view, report, ",\"diff\":" + JsonString(diff));
    else
        out << diff;
    return printed ? 0 : 1;
}

int Make(const CliOptions& options, std::ostream& out, std::ostream& err) {
    if (!options.json)
        return MakePatch(options.operand, options.output, options.force, out, err);
    Report report(err, true);
    const MakeOutcome made = BuildPatch(options.operand, options.output, options.force, report);
    out << "{" << report.JsonHead() << ",\"output\":" << JsonNativeString(options.output)
        << ",\"written\":" << (made.written ? "true" : "false") << ",\"entries\":" << made.entries << "}\n";
    return made.written ? 0 : 1;
}

int List(const CliOptions& options, std::ostream& out, std::ostream& err, SettingsStore& settings) {
    const std::string gamePath = GamePathOf(options, settings);
    Report report(err, options.json);
    WarnUnlessGame(gamePath, report);
    return ListCommand(gamePath, out, report);
}

int Restore(const CliOptions& options, std::ostream& out, std::ostream& err, SettingsStore& settings) {
    const std::string gamePath = GamePathOf(options, settings);
    Report report(err, options.json);
    // Held from reading the record to its last rename, as an install's.
    std::string busy;
    std::optional<GameLock> lock;
    if (RefuseUnlessGame(gamePath, report)) {
        lock = GameLock::Acquire(gamePath, GameLock::kWaitSeconds, busy);
        if (!lock)
            report.Say(busy);
    }
    if (!lock) {
        if (report.Json())
            out << "{" << report.JsonHead() << ",\"state\":\"refused\",\"restored\":[],\"kept\":[]}\n";
        return 1;
    }
    if (const std::string removed = RemovedTemporariesNotice(lock->RemovedTemporaries()); !removed.empty())
        report.Say(removed, Icon::None);
    return RestoreCommand(options, gamePath, out, report);
}

int Lint(const CliOptions& options, std::ostream& out, std::ostream& err, SettingsStore& settings) {
    Report report(err, options.json);
    return LintCommand(options.operand, options.game, out, report, settings);
}

} // namespace

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           SettingsStore& settings) {
    CliOptions options;
    std::string problem;
    if (!ParseCommandLine(args, options, problem)) {
        err << "zarnmod: " << problem << "\n" << UsageText();
        return 2;
    }
    if (options.version) {
        out << VersionText();
        return 0;
    }
    if (options.command == "help" || options.help) {
        const std::string about = options.command == "help" ? options.operand : options.command;
        out << (about.empty() ? HelpText() : CommandHelp(about));
        return 0;
    }
    if (options.command == "status")
        return Status(options, out, err, settings);
    if (options.command == "install" || options.command == "uninstall")
        return Action(options, out, err, settings, options.command == "install");
    if (options.command == "diff")
        return Diff(options, out, err, settings);
    if (options.command == "make")
        return Make(options, out, err);
    if (options.command == "list")
        return List(options, out, err, settings);
    if (options.command == "restore")
        return Restore(options, out, err, settings);
    return Lint(options, out, err, settings);
}

} // namespace zarn
