/*
 * Settles the command line first, then builds the Qt application, the ports and the main window,
 * and runs the event loop. The window needs its ports at construction, so the message and dialog
 * ports start without a parent and are tied to the window before it is shown.
 */
#include "maker/main_layout.h"
#include "maker/ui/frm_main.h"
#include "qt/qt_ports.h"
#include "qt/qt_settings_store.h"
#include "qt/window_command_line.h"

#include <QApplication>
#include <QIcon>
#include <QScreen>

#include <iostream>

namespace {

// The save dialog, shown over the main window once that exists.
class OwnedFileDialogPort : public zarn::FileDialogPort {
public:
    std::optional<std::string> ShowOpen(const zarn::FileDialogRequest& request) override {
        return zarn::QtFileDialogPort(owner).ShowOpen(request);
    }
    std::optional<std::string> ShowSave(const zarn::FileDialogRequest& request) override {
        return zarn::QtFileDialogPort(owner).ShowSave(request);
    }
    // Null until main has built the window; each dialog reads it anew, so setting it later is
    // enough.
    QWidget* owner = nullptr;
};

} // namespace

int main(int argc, char** argv) {
    // --help, --version and a wrong command line end here, before any window or setting.
    if (const auto commandLine = zarn::ReadWindowCommandLine(zarn::ArgumentsOf(argc, argv),
                                                             zarn::kMakerProgram, std::cout, std::cerr);
        commandLine.exitStatus)
        return *commandLine.exitStatus;
    QApplication app(argc, argv);
    QApplication::setApplicationName("ZarnModMaker");
    QGuiApplication::setDesktopFileName("zarnmodmaker");
    QApplication::setWindowIcon(QIcon(":/icons/zarnmodmaker.png"));
    zarn::QtMessagePort messages(nullptr, "ZarnModMaker");
    OwnedFileDialogPort dialogs;
    zarn::QtSettingsStore settings;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The window keeps references to the ports, so they are declared before it and destroyed after
    // it. A screen 1024 pixels wide is passed as 1024 * 15 = 15360 twips.
    zarn::FrmMain window({messages, dialogs, settings, zarn::ToPath8(QCoreApplication::applicationDirPath()),
                          screen->geometry().width() * zarn::kTwipsPerPixel});
    messages.SetParent(&window);
    dialogs.owner = &window;
    window.move(screen->availableGeometry().center() - window.rect().center());
    window.show();
    return app.exec();
}
