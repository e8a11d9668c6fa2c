#pragma once

#include "patcher/ui/frm_main.h"
#include "qt/qt_work_port.h"
#include "window_fakes.h"

#include <QApplication>
#include <QScreen>
#include <filesystem>
#include <memory>
#include <semaphore>
#include <thread>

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
    // The window shown, with `gamePath` stored as the game directory before it starts.
    FrmMain& ShowOn(const std::string& gamePath) {
        settings.Set("GamePath", gamePath);
        FrmMain& w = Make();
        w.show();
        return w;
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

// Runs each action on a thread of its own, as the window does, but holds it at two gates the test
// opens: before it starts, and where it tells the holdAt-th file it writes.
class GatedWork : public WorkPort {
public:
    void Start(std::function<void()> work, std::function<void()> done) override {
        real_.Start(
            [this, work = std::move(work)] {
                start.acquire();
                thread = std::this_thread::get_id();
                work();
            },
            std::move(done));
    }
    void Progress(const std::string& file) override {
        files.push_back(file);
        if (files.size() == holdAt) {
            told.release();
            go.acquire();
        }
    }
    std::size_t holdAt = 1;
    std::binary_semaphore start{0}, told{0}, go{0};
    std::thread::id thread;
    std::vector<std::string> files; // the work's own; read once it has ended

private:
    QObject context_;
    QtWorkPort real_{&context_};
};

inline QSize ScreenSize() {
    return QGuiApplication::primaryScreen()->geometry().size();
}

} // namespace zarn::test
