/*
 * Turns the words of a command line into CliOptions and produces the help, usage and version
 * texts, with both jobs driven by the same two tables. kOptions describes the options and
 * Commands() says which command takes which, so the parser, the checks and the help stay in step
 * when a table row changes. ParseCommandLine lets CLI11 accept the options on the whole line,
 * records which command was parsed, then hands the result to Check, which applies the rules of
 * that command. Problems come back as one line of text and a false result; nothing here prints or
 * touches the game directory.
 */
#include "cli/command_line.h"

#include "common/version.h"
#include "common/word_wrap.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <map>
#include <memory>

namespace zarn {
namespace {

// The values index kOptions and the `given` vector in ParseCommandLine, so their order must be
// that of the kOptions rows. kOptionCount has to stay last: it sizes both and ends the loops over
// the ids.
enum OptionId { kGame, kNoBackup, kUninstall, kAll, kOutput, kForce, kJson, kHelp, kVersion, kOptionCount };

// A null value marks an option without an argument, and a null shortName leaves blanks in the help
// list. longName must start with two dashes, because ProblemOf cuts off two characters to match a
// CLI11 message.
struct OptionSpec {
    const char* shortName; // "-o", or nullptr
    const char* longName;  // "--output"
    const char* value;     // "OUT.zarn", or nullptr for a flag
    const char* purpose;
};

// In the order of the help's option list.
constexpr OptionSpec kOptions[kOptionCount] = {
    {nullptr, "--game", "DIR",
     "the game directory, the folder that holds ENGINE.exe (without it, the one that the installer "
     "stored)"},
    {nullptr, "--no-backup", nullptr, "make no backup copies of the edited game files"},
    {nullptr, "--uninstall", nullptr, "show what uninstall would write, instead of install"},
    {nullptr, "--all", nullptr, "restore every installed mod-patch, the newest first"},
    {"-o", "--output", "OUT.zarn", "the mod-patch to write"},
    {nullptr, "--force", nullptr, "replace OUT.zarn when it exists (never the manifest itself)"},
    {nullptr, "--json", nullptr, "print the result as one JSON object on stdout, the messages included"},
    {"-h", "--help", nullptr, "show this help and exit"},
    {nullptr, "--version", nullptr, "show the version and exit"},
};

// A row needs `missing` whenever operand is set and operandOptional is false, since Check copies
// it into the problem text without testing for null. Options listed in `required` must stand in
// `options` too: UsageLine walks only `options`, and Check refuses an option that is not in it.
struct CommandSpec {
    const char* name;
    const char* operand;  // "PATCH"; nullptr for none
    bool operandOptional; // shown as "[COMMAND]"
    const char* missing;  // the problem when the operand is left out
    // The order here is the order in the usage line and in the command's own option list. --help
    // and --version are left out because Takes accepts them for every command.
    std::vector<OptionId> options;
    std::vector<OptionId> required;
    const char* summary; // one line in the list of commands
    const char* about;   // the paragraph of its own help
    const char* exit;    // its exit status, one sentence
};

// The table is built on the first call and lives until the program ends, so pointers into it, as
// FindCommand and AllCommands return them, stay valid. A new command needs a row here, and its
// name may have at most 11 characters, because HelpText pads names to that width by subtracting
// their length.
const std::vector<CommandSpec>& Commands() {
    static const std::vector<CommandSpec> commands = {
        {"status",
         "PATCH",
         false,
         "no mod-patch given",
         {kGame, kJson},
         {},
         "show the mod-patch's title, files and status against the game directory",
         "Shows the title, the description and the files of the mod-patch, and its status against the "
         "game directory, as the installer shows them once it has opened the mod-patch. Nothing is "
         "written.",
         "0 when the mod-patch can be installed or un-installed, 1 when loading ended in an error "
         "state, 2 for a usage error."},
        {"install",
         "PATCH",
         false,
         "no mod-patch given",
         {kGame, kNoBackup, kJson},
         {},
         "install the mod-patch, as the installer's \"Install\" button does",
         "Installs the mod-patch as the installer's \"Install\" button does: copies its support "
         "directory, backs up the game files it edits (unless --no-backup), makes its edits and "
         "creates its files, notes all of it in the game's install record, then shows the new status "
         "as status does. Nothing is changed when the "
         "mod-patch cannot be installed or is installed already, or when the game directory holds no "
         "ENGINE.exe.",
         "0 when every step succeeded and the mod-patch can still be installed or un-installed, 1 "
         "otherwise, 2 for a usage error."},
        {"uninstall",
         "PATCH",
         false,
         "no mod-patch given",
         {kGame, kNoBackup, kJson},
         {},
         "take the mod-patch out again, as the installer's \"Un-Install\" button does",
         "Takes the mod-patch out again as the installer's \"Un-Install\" button does: copies its "
         "support directory, backs up the game files it edits (unless --no-backup) and turns its edits "
         "back (at the places where the install made them, while the install record says the files "
         "are unchanged since); created files and support files stay. Then shows the new status as status "
         "does. "
         "Nothing is changed unless the mod-patch is installed completely, or when the game directory "
         "holds no ENGINE.exe.",
         "0 when every step succeeded and the mod-patch can still be installed or un-installed, 1 "
         "otherwise, 2 for a usage error."},
        {"list",
         nullptr,
         false,
         nullptr,
         {kGame, kJson},
         {},
         "list the mod-patches installed into the game, from its install record",
         "Lists the mod-patches installed into the game directory, as its install record "
         "(.zarnmod/record.txt) holds them, in the order of their installation: each with its title, "
         "its mod-patch file, the time of its install, what it depends on, and the files it touched, "
         "each unchanged, changed by hand or changed by a later mod-patch. Nothing is written.",
         "0 when the record was read (an empty list included), 1 when it cannot be read, 2 for a "
         "usage error."},
        {"restore",
         "PATCH",
         true,
         nullptr,
         {kAll, kGame, kJson},
         {},
         "take the game back to how it was before the mod-patch was installed",
         "Takes the game back to how it was before the mod-patch was installed, from the install "
         "record: its edits are turned back at their recorded places, the files it created or copied "
         "are removed where unchanged since (changed ones are kept and named), the files they had "
         "replaced come back from their backups, and its entry leaves the record. Refused, with "
         "nothing changed, while a later mod-patch depends on it. With --all, every recorded mod-patch "
         "is restored, the newest first, and the backups they made are removed.",
         "0 when the restore changed the game back completely, 1 when it was refused, failed, or "
         "kept files, 2 for a usage error."},
        {"lint",
         "PATCH",
         false,
         "no mod-patch given",
         {kGame, kJson},
         {},
         "check the mod-patch for what the installer would read otherwise than meant",
         "Checks the mod-patch for what would make the installer stop, or read or apply it otherwise "
         "than meant, and against the game directory (given, or the stored one when it holds "
         "ENGINE.exe) every operation against its file. Prints one finding a line, then the count.",
         "0 when no finding is an error, 1 otherwise, 2 for a usage error."},
        {"diff",
         "PATCH",
         false,
         "no mod-patch given",
         {kGame, kUninstall, kJson},
         {},
         "print the unified diff of every file that install would write",
         "Prints the unified diff of every file that install (with --uninstall: uninstall) would "
         "write, as GNU diff writes it, names relative to the game directory: GNU patch applies it in "
         "the game directory (patch -p0). Nothing is written.",
         "0 when the diff was printed, 1 when the action could not run, 2 for a usage error."},
        {"make",
         "MANIFEST.json",
         false,
         "no manifest given",
         {kOutput, kForce, kJson},
         {kOutput},
         "build a mod-patch from a JSON manifest, as the maker's \"Save Patch\" writes it",
         "Builds a mod-patch from a JSON manifest exactly as the maker's \"Save Patch\" writes it. An "
         "existing OUT.zarn is kept unless --force is given; the manifest itself is never written "
         "over.",
         "0 when the mod-patch was written, 1 when it was refused or failed, 2 for a usage error."},
        {"help",
         "COMMAND",
         true,
         nullptr,
         {},
         {},
         "show this help, or the help of one command",
         "Shows the help of zarnmod, or of one command.",
         "0, or 2 for a word that is no command."},
    };
    return commands;
}

// The match is exact and case-sensitive. Null also results for the empty name, which is how Check
// notices that the line held no command.
const CommandSpec* FindCommand(const std::string& name) {
    for (const CommandSpec& c : Commands())
        if (name == c.name)
            return &c;
    return nullptr;
}

// Decides from the table alone; whether the option was really given is for the caller to test.
bool Takes(const CommandSpec& c, OptionId id) {
    return id == kHelp || id == kVersion || std::count(c.options.begin(), c.options.end(), id) > 0;
}

constexpr std::size_t kWidth = 79;

// `column` is where the text starts on its first line, behind whatever the caller has already put
// there, and `indent` is for the lines that follow. The two differ when an option's names run past
// the purpose column.
std::string Wrapped(const std::string& text, std::size_t indent, std::size_t column) {
    return WrapWords(text, kWidth, indent, column);
}

std::string Paragraph(const std::string& text) {
    return Wrapped(text, 0, 0) + "\n";
}

// Brackets mark what may be left out, and the short option name is preferred. For make this gives
// "zarnmod make MANIFEST.json -o OUT.zarn [--force] [--json]", with -o bare because it is in
// `required`; for help it gives "zarnmod help [COMMAND]".
std::string UsageLine(const CommandSpec& c) {
    std::string line = std::string("zarnmod ") + c.name;
    if (c.operand)
        line += c.operandOptional ? std::string(" [") + c.operand + "]" : std::string(" ") + c.operand;
    for (OptionId id : c.options) {
        const OptionSpec& o = kOptions[id];
        const bool required = std::count(c.required.begin(), c.required.end(), id) > 0;
        std::string word = o.shortName ? o.shortName : o.longName;
        if (o.value)
            word += std::string(" ") + o.value;
        line += required ? " " + word : " [" + word + "]";
    }
    return line;
}

std::string Usage(const std::vector<const CommandSpec*>& commands) {
    std::string out;
    // "Usage: " and "  or:  " are both seven characters wide, so the command lines stand under
    // each other. An empty `out` marks the first one.
    for (const CommandSpec* c : commands)
        out += (out.empty() ? "Usage: " : "  or:  ") + UsageLine(*c) + "\n";
    return out;
}

// With `which`, an option that only one or two commands take names them.
std::string OptionList(const std::vector<OptionId>& ids, bool which) {
    constexpr std::size_t kColumn = 26;
    std::string out = "Options:\n";
    for (OptionId id : ids) {
        const OptionSpec& o = kOptions[id];
        // Without a short name four blanks take the place of "-o, ", which keeps the long names in
        // one column.
        std::string names = std::string("  ") + (o.shortName ? std::string(o.shortName) + ", " : "    ") +
                            o.longName + (o.value ? std::string("=") + o.value : "");
        // Purposes start at column 26 with at least two blanks before them. "  -o,
        // --output=OUT.zarn" has 23 characters and gets 3 blanks; names longer than 24 get just
        // two, and their purpose starts further right.
        names += names.size() + 2 > kColumn ? "  " : std::string(kColumn - names.size(), ' ');
        std::string purpose = o.purpose;
        std::vector<std::string> takers;
        for (const CommandSpec& c : Commands())
            if (std::count(c.options.begin(), c.options.end(), id) > 0)
                takers.push_back(c.name);
        // --no-backup, for instance, is taken by two commands and so reads "install, uninstall:
        // make no backup copies...". --help and --version have no takers in the table and get no
        // prefix.
        if (which && !takers.empty() && takers.size() <= 2)
            purpose = takers.front() + (takers.size() == 2 ? ", " + takers.back() : "") + ": " + purpose;
        out += names + Wrapped(purpose, kColumn, names.size()) + "\n";
    }
    return out;
}

// Gathers pointers because Usage also serves CommandHelp, which passes a single command.
std::vector<const CommandSpec*> AllCommands() {
    std::vector<const CommandSpec*> all;
    for (const CommandSpec& c : Commands())
        all.push_back(&c);
    return all;
}

// The words of CLI11's errors are its own; the few that a user meets get the tool's own.
std::string ProblemOf(const CLI::ParseError& e) {
    // The tests below depend on the wording of CLI11's messages. If that wording changes, they no
    // longer match and the library's own text is returned, so a message gets less friendly but is
    // not lost.
    std::string what = e.what();
    for (const OptionSpec& o : kOptions) {
        const std::string name = o.longName;
        // rfind with position 0 can match only at the start, so it is a prefix test. A missing
        // value for --output becomes "-o (--output) needs a file", and one for --game becomes
        // "--game needs a directory".
        if (what.rfind(name + ":", 0) == 0 && what.find("missing") != std::string::npos)
            return (o.shortName ? std::string(o.shortName) + " (" + name + ")" : name) + " needs " +
                   (o.value == std::string("DIR") ? "a directory" : "a file");
        // The message names the flag without its dashes, hence the substr: "json was given a
        // disallowed flag override" is reported as "--json takes no value".
        if (what.rfind(name.substr(2) + " was given a disallowed flag override", 0) == 0)
            return name + " takes no value";
    }
    return what;
}

// After parsing: what is left over, what the command does not take, what it lacks.
bool Check(const std::vector<std::string>& extras, const std::vector<CLI::Option*>& given,
           CliOptions& options, std::string& problem) {
    // Null when no command was parsed. The leftover words are examined first because they tell an
    // unknown command from a missing one.
    const CommandSpec* command = FindCommand(options.command);
    if (!extras.empty()) {
        const std::string& word = extras.front();
        // A lone "-" counts as an argument, not as an option. Only the first leftover word is
        // reported.
        if (word.size() > 1 && word[0] == '-')
            problem = "unknown option " + word;
        else if (!command)
            problem = "unknown command " + word;
        else
            problem = "unexpected argument " + word;
        return false;
    }
    // Must come after the leftover test and before the others: "--help" needs no command and "make
    // --help" no manifest, while an unknown word beside --help is still a usage error.
    if (options.help || options.version)
        return true;
    if (!command) {
        problem = "no command given";
        return false;
    }
    // `given` is indexed by OptionId, and count() tells whether the option stood on the line,
    // whatever its value. From here on `command` is not null.
    for (int id = 0; id < kOptionCount; ++id)
        if (given[id]->count() > 0 && !Takes(*command, static_cast<OptionId>(id))) {
            problem = std::string(kOptions[id].longName) + " does not belong to " + command->name;
            return false;
        }
    // An operand given as an empty string counts as left out.
    if (command->operand && !command->operandOptional && options.operand.empty()) {
        problem = command->missing;
        return false;
    }
    // An empty output name is treated like a missing -o, so make does not get past this point
    // without a name to write to. The problem then reads "make needs -o OUT.zarn".
    for (OptionId id : command->required)
        if (given[id]->count() == 0 || (id == kOutput && options.output.empty())) {
            problem = std::string(command->name) + " needs " +
                      (kOptions[id].shortName ? kOptions[id].shortName : kOptions[id].longName) + " " +
                      kOptions[id].value;
            return false;
        }
    // restore needs exactly one of PATCH and --all. The two sides are equal in the bad cases: no
    // operand and no --all gives true == true, both together give false == false.
    if (command->name == std::string("restore") && options.operand.empty() == !options.all) {
        problem = options.all ? "restore takes PATCH or --all, not both" : "no mod-patch given (or --all)";
        return false;
    }
    // Only a word that FindCommand knows may follow help, so CommandHelp has a text for it.
    if (command->name == std::string("help") && !options.operand.empty() && !FindCommand(options.operand)) {
        problem = "unknown command " + options.operand;
        return false;
    }
    return true;
}

} // namespace

bool ParseCommandLine(const std::vector<std::string>& args, CliOptions& options, std::string& problem) {
    // Every option belongs to the whole line, so that it may stand before or after the command; which
    // command takes which is checked afterwards, to name the option that does not belong.
    CLI::App app("", "zarnmod");
    // Called without arguments this removes CLI11's built-in help flag. --help is then an ordinary
    // flag stored in options.help, instead of ending the parse with an exception.
    app.set_help_flag();
    // The same words on every system: CLI11 on Windows would take "/x" for an option, while a path such
    // as /Games/Mod.zarn (the current drive's root) is a path there as well.
    app.allow_windows_style_options(false);
    // Goes through a local so that options.game is set only when --game was given, which keeps
    // "not given" apart from an empty value.
    std::string game;
    // The Option objects belong to `app`, so these pointers are good only inside this function.
    // Every slot must be filled before the policy loop, which dereferences each: two options with
    // a value and seven flags make up the nine ids.
    std::vector<CLI::Option*> given(kOptionCount);
    auto name = [](OptionId id) {
        const OptionSpec& o = kOptions[id];
        return o.shortName ? std::string(o.shortName) + "," + o.longName : std::string(o.longName);
    };
    given[kGame] = app.add_option(name(kGame), game);
    given[kOutput] = app.add_option(name(kOutput), options.output);
    // Runs parallel to flagIds: position i in both must mean the same option, or a flag would set
    // another one's field.
    bool* flags[] = {&options.noBackup, &options.uninstall, &options.all,    &options.force,
                     &options.json,     &options.help,      &options.version};
    const OptionId flagIds[] = {kNoBackup, kUninstall, kAll, kForce, kJson, kHelp, kVersion};
    // With the override disabled, a form such as "--json=false" is an error, which ProblemOf
    // rewords.
    for (std::size_t i = 0; i < std::size(flagIds); ++i)
        given[flagIds[i]] = app.add_flag(name(flagIds[i]), *flags[i])->disable_flag_override();
    // A repeated option is accepted and the last one counts: "--game A --game B" uses B.
    for (CLI::Option* option : given)
        option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

    std::map<std::string, CLI::App*> commands;
    for (const CommandSpec& c : Commands()) {
        CLI::App* sub = app.add_subcommand(c.name);
        // Without its own help flag, and with fallthrough, a subcommand passes options it does not
        // know up to `app`. That makes "status --json" work like "--json status".
        sub->set_help_flag();
        sub->fallthrough();
        // The subcommands share options.operand; since at most one of them may be parsed, they do
        // not overwrite each other.
        if (c.operand)
            sub->add_option(c.operand, options.operand);
        commands[c.name] = sub;
    }
    // Zero commands are allowed so that "--version" alone parses, and leftover words are collected
    // instead of thrown. Check turns both cases into the tool's own messages.
    app.require_subcommand(0, 1);
    app.allow_extras();

    // CLI11 takes the words last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        // The options are bound straight to the fields of `options`, so some may already be set
        // when parsing fails. A caller should not use them after a false result.
        problem = ProblemOf(e);
        return false;
    }
    // With at most one subcommand parsed, at most one name is stored; otherwise options.command
    // keeps the value it came in with.
    for (const auto& [commandName, sub] : commands)
        if (sub->parsed())
            options.command = commandName;
    if (given[kGame]->count() > 0)
        options.game = game;
    return Check(app.remaining(), given, options, problem);
}

std::string HelpText() {
    std::vector<OptionId> all;
    for (int id = 0; id < kOptionCount; ++id)
        all.push_back(static_cast<OptionId>(id));
    std::string out = Usage(AllCommands()) + "  or:  zarnmod --help | --version\n\n";
    out += Paragraph("Installs and un-installs mod-patches (\".zarn\" files) of the game Zarnholt, checks "
                     "them, shows what they would change, and builds them from a JSON manifest: the work "
                     "of ZarnModPatcher and ZarnModMaker, from the command line.");
    out += "\nCommands:\n";
    // Two blanks and a name padded to 11 make 13 columns, the same 13 given to Wrapped, so
    // continuation lines fall under the summary. "uninstall" has 9 letters and gets 2 blanks.
    for (const CommandSpec& c : Commands())
        out += "  " + std::string(c.name) + std::string(11 - std::string(c.name).size(), ' ') +
               Wrapped(c.summary, 13, 13) + "\n";
    out += "\n" + OptionList(all, true) + "\n";
    out += Paragraph("Without --game the game directory that the installer stored is used. Messages go "
                     "to stderr as \"TITLE: TEXT\"; with --json they are in the JSON's \"messages\" "
                     "instead.");
    // These lines are broken by hand and bypass Wrapped, so edits must keep them within the width
    // themselves.
    out += "\nExit status:\n"
           "  0  status, install, uninstall: the mod-patch can (still) be installed or\n"
           "     un-installed, and every step succeeded; lint: no error; diff: printed;\n"
           "     make: written; list: the record read; restore: restored completely\n"
           "  1  otherwise\n"
           "  2  usage error\n\n"
           "Run \"zarnmod help COMMAND\" for more on one command.\n";
    return out;
}

std::string CommandHelp(const std::string& name) {
    const CommandSpec* c = FindCommand(name);
    if (!c)
        return {};
    // A copy, so that adding --help leaves the shared table untouched. The list omits command
    // names (false) because its options all belong to this one command.
    std::vector<OptionId> ids = c->options;
    ids.push_back(kHelp);
    return Usage({c}) + "\n" + Paragraph(c->about) + "\n" + OptionList(ids, false) + "\n" +
           Paragraph(std::string("Exit status: ") + c->exit);
}

// Shares its usage lines with HelpText, but leaves out the long texts so that an error message is
// not buried.
std::string UsageText() {
    return Usage(AllCommands()) + "Run \"zarnmod --help\" for more.\n";
}

std::string VersionText() {
    return "zarnmod " + std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + "." +
           std::to_string(kVersionRevision) + "\n";
}

} // namespace zarn
