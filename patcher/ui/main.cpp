#include "common/version.h"
#include "patcher/ui/frm_main.h"
#include "qt/qt_ports.h"
#include "qt/qt_settings_store.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QStringList>
#include <QTimer>

#include <filesystem>

#ifdef __GLIBC__
#include <malloc.h>
#endif

int main(int argc, char** argv) {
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

    // A mod-patch given as the first argument (as a file manager does) opens as if chosen.
#ifdef _WIN32
    const QStringList args = QApplication::arguments();
    const std::string given =
        args.size() > 1 ? zarn::ToPath8(QDir::toNativeSeparators(QFileInfo(args.at(1)).absoluteFilePath()))
                        : "";
#else
    // The bytes the system passed (QApplication took out its own options), which a QString of the
    // path could not hold when the name is not valid UTF-8.
    std::string given;
    if (argc > 1) {
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(argv[1], ec);
        given = ec ? std::string(argv[1]) : absolute.lexically_normal().string();
    }
#endif
    if (!given.empty())
        QTimer::singleShot(0, &window, [&window, given] { window.OpenAtStart(given); });
    return QApplication::exec();
}
