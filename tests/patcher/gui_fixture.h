#pragma once

#include "patcher/ui/frm_main.h"
#include "window_fakes.h"

#include <QApplication>
#include <QScreen>
#include <filesystem>
#include <memory>

namespace zarn::test {

// The installer's main window on scripted ports and a settings store in memory.
struct Installer {
    RecordingSettings settings;
    WatchingPort port;
    ScriptedFileDialog dialogs;
    ScriptedPlaces places{{"/"}};
    std::unique_ptr<FrmMain> window;

    FrmMain& Make(const std::string& gamePathDialogStart = {}) {
        window = std::make_unique<FrmMain>(settings, &port, &dialogs, &places);
        if (!gamePathDialogStart.empty())
            window->SetGamePathDialogStart(gamePathDialogStart);
        return *window;
    }
    template <typename T> T* Find(const char* name) const { return window->findChild<T*>(name); }
};

// A copy of the bundled example: examples/game and examples/LongerNights.
struct ExampleCopy {
    TempDir dir;
    std::string game = (dir.path() / "game").string();
    std::string patch = (dir.path() / "LongerNights" / "LongerNights.zarn").string();
    ExampleCopy() {
        std::filesystem::copy(ZARN_EXAMPLES_DIR, dir.path(), std::filesystem::copy_options::recursive);
    }
};

inline QSize ScreenSize() {
    return QGuiApplication::primaryScreen()->geometry().size();
}

} // namespace zarn::test
