#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zarn {

// What the words of a zarnmod command line ask for.
struct CliOptions {
    std::string command; // "status", "install", ..., "help"; empty for a line of options only
    std::string operand; // PATCH, MANIFEST.json, or for help the command asked about; empty when none
    std::optional<std::string> game;
    std::string output; // make: -o OUT.zarn
    bool json = false, noBackup = false, uninstall = false, force = false, all = false;
    bool help = false, version = false;
};

// Reads the words after the program name. Options may stand anywhere, before or after the command,
// as "--game DIR" or "--game=DIR"; "--" ends them. Returns false with a one-line problem ("unknown
// command frobnicate", "--force does not belong to status", "no mod-patch given") for a line that
// asks for nothing or for something the command does not take. With --help or --version, a
// missing operand is no problem.
bool ParseCommandLine(const std::vector<std::string>& args, CliOptions& options, std::string& problem);

// "zarnmod --help": the usage lines, what the commands do, the options and the exit status.
std::string HelpText();
// "zarnmod help COMMAND", "zarnmod COMMAND --help": its usage, what it does and its options; empty for
// a word that is no command.
std::string CommandHelp(const std::string& command);
// The usage lines, printed after a usage error.
std::string UsageText();
// "zarnmod 1.0.9".
std::string VersionText();

} // namespace zarn
