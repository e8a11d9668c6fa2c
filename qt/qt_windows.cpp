/*
 * Brings windows to the front and picks the window that a dialog goes over.
 */
#include "qt/qt_windows.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

namespace zarn {

bool CanPlaceWindows() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void ShowInFront(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

QWidget* DialogOwner(QWidget* fallback) {
    // A modal dialog goes first, as it blocks input to the program's other windows.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return fallback;
}

} // namespace zarn
