#include "cli/cli.h"

#include "cli/json_writer.h"
#include "cli/lint_command.h"
#include "cli/make_command.h"
#include "common/code_page.h"
#include "core/game_detect.h"
#include "core/install.h"
#include "core/load_mod.h"
#include "core/mod_preview.h"

#include <functional>
#include <map>

namespace zarn {
namespace {

constexpr const char* kUsage = "usage: zarnmod status PATCH [--game DIR] [--json]\n"
                               "       zarnmod install PATCH [--game DIR] [--no-backup] [--json]\n"
                               "       zarnmod uninstall PATCH [--game DIR] [--no-backup] [--json]\n"
                               "       zarnmod make MANIFEST.json -o OUT.zarn [--force]\n"
                               "       zarnmod lint PATCH [--game DIR] [--json]\n"
                               "       zarnmod diff PATCH [--game DIR] [--uninstall]\n";

struct Message {
    std::string title, text;
    Icon icon;
};

// Collects every message box the installer would show; without --json each one is printed as it
// comes, as "TITLE: TEXT" on stderr, in the terminal's encoding.
class CliPort : public MessagePort {
public:
    CliPort(std::ostream& err, bool quiet) : err_(err), quiet_(quiet), terminal_(2) {}
    Answer Show(const std::string& text, const std::string& title, Icon icon, Buttons buttons) override {
        const std::string shown = title.empty() ? kInstallerTitle : title;
        messages.push_back({shown, text, icon});
        if (!quiet_)
            err_ << terminal_(shown + ": " + text) << "\n";
        return buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
    }
    std::vector<Message> messages; // native text, as the installer shows them

private:
    std::ostream& err_;
    bool quiet_;
    TerminalEncoder terminal_;
};

struct Options {
    std::string command, patch, game;
    bool hasGame = false, json = false, noBackup = false, uninstall = false;
    std::string output; // make: -o OUT.zarn
    bool force = false; // make: replace an existing OUT
};

bool Parse(const std::vector<std::string>& args, Options& options, std::string& problem) {
    if (args.empty()) {
        problem = "no command given";
        return false;
    }
    options.command = args[0];
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--json") {
            options.json = true;
        } else if (a == "--no-backup") {
            options.noBackup = true;
        } else if (a == "--uninstall") {
            options.uninstall = true;
        } else if (a == "--game") {
            if (i + 1 >= args.size()) {
                problem = "--game needs a directory";
                return false;
            }
            options.game = args[++i];
            options.hasGame = true;
        } else if (a == "--force") {
            options.force = true;
        } else if (a == "-o" || a == "--output") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                problem = a + " needs a file";
                return false;
            }
            options.output = args[++i];
        } else if (a.size() > 2 && a.rfind("--", 0) == 0) {
            problem = "unknown option " + a;
            return false;
        } else if (options.patch.empty()) {
            options.patch = a;
        } else {
            problem = "unexpected argument " + a;
            return false;
        }
    }
    if (options.patch.empty()) {
        problem = options.command == "make" ? "no manifest given" : "no mod-patch given";
        return false;
    }
    return true;
}

// The texts of the mod-patch are read in the code page, the messages as native text; plain output
// is in the terminal's encoding, JSON in ASCII.
void PrintState(std::ostream& out, const InstallerView& view, const CliPort& port, bool json) {
    if (!json) {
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
    out << "{\"messages\":[";
    for (std::size_t i = 0; i < port.messages.size(); ++i) {
        const auto& m = port.messages[i];
        out << (i ? "," : "") << "{\"title\":" << JsonNativeString(m.title)
            << ",\"text\":" << JsonNativeString(m.text) << ",\"icon\":\""
            << (m.icon == Icon::Critical ? "critical" : "none") << "\"}";
    }
    out << "],\"title\":" << JsonString(view.Title) << ",\"description\":" << JsonString(view.Description)
        << ",\"files\":[";
    for (std::size_t i = 0; i < view.Files.size(); ++i)
        out << (i ? "," : "") << JsonString(view.Files[i]);
    out << "],\"status\":" << JsonString(view.Status) << ",\"action\":" << JsonString(view.Action)
        << ",\"enabled\":" << (view.Enabled ? "true" : "false") << "}\n";
}

std::string GamePathOf(const Options& options, SettingsStore& settings) {
    return options.hasGame ? options.game : GamePathSetting(settings);
}

int Status(const Options& options, std::ostream& out, std::ostream& err, SettingsStore& settings) {
    const std::string gamePath = GamePathOf(options, settings);
    CliPort port(err, options.json);
    LoadedMod mod;
    InstallerView view;
    LoadMod(options.patch, gamePath, port, mod, view);
    PrintState(out, view, port, options.json);
    return view.Enabled ? 0 : 1;
}

// The action button, clicked once: only when LoadMod leaves it enabled with the caption the command
// asks for; otherwise nothing is changed.
int Action(const Options& options, std::ostream& out, std::ostream& err, SettingsStore& settings,
           const std::string& caption) {
    const std::string gamePath = GamePathOf(options, settings);
    CliPort port(err, options.json);
    LoadedMod mod;
    InstallerView view;
    LoadMod(options.patch, gamePath, port, mod, view);
    bool succeeded = false;
    if (!view.Enabled) {
        err << "zarnmod: the mod cannot be " << (caption == "Install" ? "installed" : "un-installed")
            << "; nothing was changed\n";
    } else if (view.Action != caption) {
        err << "zarnmod: the mod is " << (caption == "Install" ? "already installed" : "not installed")
            << "; nothing was changed\n";
    } else {
        succeeded = RunModAction(options.patch, gamePath, !options.noBackup, port, mod, view).Succeeded();
    }
    PrintState(out, view, port, options.json);
    return succeeded && view.Enabled ? 0 : 1;
}

// The dry run of install (or un-install): the unified diff of every file the action would write, on
// stdout; nothing is written. Only when the action could run, as for install and uninstall.
int Diff(const Options& options, std::ostream& out, std::ostream& err, SettingsStore& settings) {
    const std::string gamePath = GamePathOf(options, settings);
    const std::string caption = options.uninstall ? "Un-Install" : "Install";
    CliPort port(err, false);
    LoadedMod mod;
    InstallerView view;
    LoadMod(options.patch, gamePath, port, mod, view);
    if (!view.Enabled) {
        err << "zarnmod: the mod cannot be " << (options.uninstall ? "un-installed" : "installed") << "\n";
        return 1;
    }
    if (view.Action != caption) {
        err << "zarnmod: the mod is " << (options.uninstall ? "not installed" : "already installed") << "\n";
        return 1;
    }
    const ModPreview preview = PreviewModAction(options.patch, gamePath, mod, !options.uninstall);
    out << PreviewDiff(preview);
    if (!preview.problem.empty()) {
        err << TerminalEncoder(2)("zarnmod: the support directory cannot be copied: " + preview.problem)
            << "\n";
        return 1;
    }
    return 0;
}

int Install(const Options& options, std::ostream& out, std::ostream& err, SettingsStore& settings) {
    return Action(options, out, err, settings, "Install");
}

int Uninstall(const Options& options, std::ostream& out, std::ostream& err, SettingsStore& settings) {
    return Action(options, out, err, settings, "Un-Install");
}

int Make(const Options& options, std::ostream& out, std::ostream& err, SettingsStore&) {
    if (options.output.empty()) {
        err << "zarnmod: make needs -o OUT.zarn\n" << kUsage;
        return 2;
    }
    return MakePatch(options.patch, options.output, options.force, out, err);
}

} // namespace

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           SettingsStore& settings) {
    Options options;
    std::string problem;
    if (!Parse(args, options, problem)) {
        err << "zarnmod: " << problem << "\n" << kUsage;
        return 2;
    }
    using Command = std::function<int(const Options&, std::ostream&, std::ostream&, SettingsStore&)>;
    const std::map<std::string, Command> commands = {
        {"status", Status},
        {"install", Install},
        {"uninstall", Uninstall},
        {"make", Make},
        {"lint",
         [](const Options& o, std::ostream& out, std::ostream& err, SettingsStore& settings) {
             return LintCommand(o.patch, o.hasGame ? std::optional(o.game) : std::nullopt, o.json, out, err,
                                settings);
         }},
        {"diff", Diff},
    };
    auto it = commands.find(options.command);
    if (it == commands.end()) {
        err << "zarnmod: unknown command " << options.command << "\n" << kUsage;
        return 2;
    }
    return it->second(options, out, err, settings);
}

} // namespace zarn
