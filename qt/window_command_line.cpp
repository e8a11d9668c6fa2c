/*
 * Reads a window program's command line and answers help, version and usage errors as text.
 * ReadWindowCommandLine lets QCommandLineParser check the words, then either sets an exit status,
 * which tells the caller to end, or returns the operand with its index. The table of Qt's options
 * serves twice: the parser accepts them by it, and IndexOfOperand skips their values by it. Before
 * anything is printed, ToTheCallersConsole connects the standard streams on Windows.
 */
#include "qt/window_command_line.h"

#include "common/version.h"
#include "common/word_wrap.h"

#include <QCommandLineParser>

#include <cstdio>
#include <iostream>

#ifdef _WIN32
#include <windows.h>
#endif

namespace zarn {
namespace {

// A window program on Windows has no console of its own: started from a Command Prompt, what it
// prints for the command line (help, version, a usage error) goes to that prompt's console, unless
// its output is redirected anyway. Elsewhere, and for other streams, nothing to do.
void ToTheCallersConsole([[maybe_unused]] const std::ostream& stream) {
#ifdef _WIN32
    // Compares addresses: a caller's own stream, such as a string stream, needs no console.
    if (&stream != &std::cout && &stream != &std::cerr)
        return;
    // A known type means that standard output already leads somewhere, such as a file or a pipe.
    if (::GetFileType(::GetStdHandle(STD_OUTPUT_HANDLE)) != FILE_TYPE_UNKNOWN)
        return;
    // Fails when the parent process has no console to share, as when started from the desktop.
    if (!::AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    FILE* reopened = nullptr;
    (void)::freopen_s(&reopened, "CONOUT$", "w", stdout);
    (void)::freopen_s(&reopened, "CONOUT$", "w", stderr);
    // A write tried before the console was there may have left an error state, in which the
    // streams drop their output.
    std::cout.clear();
    std::cerr.clear();
#endif
}

} // namespace

const WindowProgram kPatcherProgram = {
    "ZarnModPatcher", "MOD-PATCH",
    "Installs and un-installs a Zarnholt mod-patch (\".zarn\" file) in the game directory: shows its "
    "title, description, files and status, and applies or takes out its edits, with backups of the "
    "edited files if asked for. A MOD-PATCH given opens at once, as if chosen with \"Select Mod\"."};

// With a null operand, Usage names no word and ReadWindowCommandLine refuses every positional
// argument.
const WindowProgram kMakerProgram = {
    "ZarnModMaker", nullptr,
    "Builds mod-patches (\".zarn\" files) for the game Zarnholt: a title and a description, then entries "
    "that search and replace a text in a game file, create a file, or copy a support directory into the "
    "game directory; \"Save Patch\" writes the mod-patch."};

namespace {

// The options that QApplication takes itself, with whether they have a value; accepted here so that
// they reach it.
const std::pair<const char*, bool> kQtOptions[] = {
    {"platform", true},      {"platformpluginpath", true},
    {"platformtheme", true}, {"plugin", true},
    {"qmljsdebugger", true}, {"qwindowgeometry", true},
    {"qwindowicon", true},   {"qwindowtitle", true},
    {"reverse", false},      {"session", true},
    {"style", true},         {"stylesheet", true},
    {"widgetcount", false},  {"display", true},
    {"geometry", true},
};

// For the patcher the first line reads "Usage: ZarnModPatcher [MOD-PATCH]"; without an operand it
// ends after the name.
std::string Usage(const WindowProgram& program) {
    const std::string name = program.name;
    return "Usage: " + name + (program.operand ? std::string(" [") + program.operand + "]" : "") +
           "\n  or:  " + name + " --help | --version\n";
}

std::string Wrapped(const std::string& text) {
    return WrapWords(text, 79) + "\n";
}

std::string Help(const WindowProgram& program) {
    return Usage(program) + "\n" + Wrapped(program.about) +
           "\nOptions:\n"
           "  -h, --help     show this help and exit\n"
           "      --version  show the version and exit\n\n" +
           Wrapped(
               "Qt's own options (-platform NAME, -style NAME, -reverse, ...) are passed on to Qt. zarnmod "
               "does the same work from the command line.");
}

// Where the one word that is no option stands: after "--", or the first word that is neither an
// option nor the value of the option before it.
int IndexOfOperand(const QStringList& args) {
    // Starts at 1, past the program's name. For "prog -style fusion a.zarn", index 1 matches a Qt
    // option with a value, so the inner step moves i to 2, the loop moves it to 3, and 3 is
    // returned. In "-style=fusion" the value is part of the word, so the name does not match and
    // nothing is skipped.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == "--")
            return i + 1 < args.size() ? static_cast<int>(i + 1) : 0;
        // A lone "-" counts as a word, as it does for QCommandLineParser.
        if (!arg.startsWith('-') || arg == "-")
            return static_cast<int>(i);
        const QString name = arg.mid(arg.startsWith("--") ? 2 : 1);
        for (const auto& [option, hasValue] : kQtOptions)
            if (hasValue && name == option)
                ++i;
    }
    // 0 can stand for "no operand" because index 0 is the program's name.
    return 0;
}

} // namespace

std::string WindowVersionText(const WindowProgram& program) {
    return std::string(program.name) + " " + std::to_string(kVersionMajor) + "." +
           std::to_string(kVersionMinor) + "." + std::to_string(kVersionRevision) + "\n";
}

// An unset exitStatus means that the program goes on; 0 follows help or version, 2 a refused
// command line. operandIndex counts in args as passed, so it fits argv only while that is
// unchanged: main calls this again after QApplication has removed its own options.
WindowCommandLine ReadWindowCommandLine(const QStringList& args, const WindowProgram& program,
                                        std::ostream& out, std::ostream& err) {
    QCommandLineParser parser;
    // Qt's options are single-dash words (-platform offscreen).
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{"h", "help"}), version("version");
    parser.addOption(help);
    parser.addOption(version);
    for (const auto& [name, hasValue] : kQtOptions)
        parser.addOption(hasValue ? QCommandLineOption(name, {}, "value") : QCommandLineOption(name));

    WindowCommandLine result;
    const auto refuse = [&](const QString& problem) {
        ToTheCallersConsole(err);
        err << program.name << ": " << problem.toStdString() << "\n" << Usage(program);
        result.exitStatus = 2;
        return result;
    };
    // parse() only reports an error, where process() would end the program itself and needs an
    // application object. It comes before the help test, so an unknown option is refused even next
    // to --help.
    if (!parser.parse(args))
        return refuse(parser.errorText());
    if (parser.isSet(help)) {
        ToTheCallersConsole(out);
        out << Help(program);
        result.exitStatus = 0;
        return result;
    }
    if (parser.isSet(version)) {
        ToTheCallersConsole(out);
        out << WindowVersionText(program);
        result.exitStatus = 0;
        return result;
    }
    const QStringList words = parser.positionalArguments();
    // Also the index of the first surplus word: with one operand allowed, words.at(1) is the one
    // named in the message.
    const qsizetype allowed = program.operand ? 1 : 0;
    if (words.size() > allowed)
        return refuse("unexpected argument " + words.at(allowed));
    if (!words.isEmpty()) {
        result.operand = words.front();
        result.operandIndex = IndexOfOperand(args);
    }
    return result;
}

// The strings serve for parsing; a name that is not valid in the local encoding does not survive
// the conversion, which is why main takes such a path from argv by its index outside Windows.
QStringList ArgumentsOf(int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

} // namespace zarn
