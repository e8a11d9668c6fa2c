#include "common/version.h"
#include "patcher/ui/frm_main.h"
#include "qt/qt_ports.h"
#include "qt/qt_settings_store.h"
#include "qt/window_command_line.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QStringList>
#include <QTimer>

#include <filesystem>
#include <iostream>

#ifdef __GLIBC__
#include <malloc.h>
#endif

int main(int argc, char** argv) {
    // --help, --version and a wrong command line end here, before any window or setting.
    if (const auto commandLine = zarn::ReadWindowCommandLine(zarn::ArgumentsOf(argc, argv),
                                                             zarn::kPatcherProgram, std::cout, std::cerr);
        commandLine.exitStatus)
        return *commandLine.exitStatus;
#ifdef __GLIBC__
    // LoadMod and the install share their work out over up to 16 threads. Half as many heaps keep
    // the memory that the threads free at hand for each other, where a heap for each one would hold
    // on to its own; fewer heaps would have the threads wait on each other.
    mallopt(M_ARENA_MAX, 8);
#endif
    QApplication app(argc, argv);
    QApplication::setApplicationName("ZarnModPatcher");
    QApplication::setApplicationVersion(
        QString("%1.%2.%3").arg(zarn::kVersionMajor).arg(zarn::kVersionMinor).arg(zarn::kVersionRevision));
    QGuiApplication::setDesktopFileName("zarnmodpatcher");
    QApplication::setWindowIcon(QIcon(":/icons/zarnmodpatcher.png"));

    zarn::QtSettingsStore settings;
    zarn::FrmMain window(settings);
    window.show();

    // A mod-patch given (as a file manager does) opens as if chosen: the word that is no option, once
    // QApplication has taken out its own options.
    const int at = zarn::ReadWindowCommandLine(zarn::ArgumentsOf(argc, argv), zarn::kPatcherProgram,
                                               std::cout, std::cerr)
                       .operandIndex;
#ifdef _WIN32
    const QStringList args = QApplication::arguments();
    const std::string given =
        at > 0 && at < args.size()
            ? zarn::ToPath8(QDir::toNativeSeparators(QFileInfo(args.at(at)).absoluteFilePath()))
            : "";
#else
    // The bytes the system passed, which a QString of the path could not hold when the name is not
    // valid UTF-8.
    std::string given;
    if (at > 0) {
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(argv[at], ec);
        given = ec ? std::string(argv[at]) : absolute.lexically_normal().string();
    }
#endif
    if (!given.empty())
        QTimer::singleShot(0, &window, [&window, given] { window.OpenAtStart(given); });
    return QApplication::exec();
}
