#include "common/version.h"
#include "patcher/ui/frm_main.h"
#include "qt/qt_settings_store.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QStringList>
#include <QTimer>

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
    const QStringList args = QApplication::arguments();
    if (args.size() > 1) {
        const QString patch = QFileInfo(args.at(1)).absoluteFilePath();
        QTimer::singleShot(0, &window, [&window, patch] { window.OpenAtStart(patch); });
    }
    return QApplication::exec();
}
