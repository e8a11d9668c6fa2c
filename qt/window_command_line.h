#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <ostream>
#include <string>

namespace zarn {

// What a window program takes on its command line besides -h/--help and --version.
struct WindowProgram {
    const char* name;    // "ZarnModPatcher"
    const char* operand; // "MOD-PATCH" for one optional file, nullptr for none
    const char* about;   // the paragraph of its help
};

extern const WindowProgram kPatcherProgram;
extern const WindowProgram kMakerProgram;

struct WindowCommandLine {
    // Set when the program is to end at once, before any window or setting: 0 after the help or the
    // version, 2 after a usage error.
    std::optional<int> exitStatus;
    QString operand;      // the file given; empty for none
    int operandIndex = 0; // its place among the arguments; 0 for none
};

// Reads the program's arguments (the first is the program itself). -h or --help prints the help and
// --version the version to out; an unknown option or a word too many prints the problem and the usage
// lines to err. Qt's own options (-platform, -style, -reverse, ...) are left for QApplication, which
// takes them out of the arguments it is given; "--" ends the options.
WindowCommandLine ReadWindowCommandLine(const QStringList& args, const WindowProgram& program,
                                        std::ostream& out, std::ostream& err);

// The arguments as main() has them, for reading them before QApplication exists.
QStringList ArgumentsOf(int argc, char** argv);

// "ZarnModPatcher 1.0.9".
std::string WindowVersionText(const WindowProgram& program);

} // namespace zarn
