#pragma once

#include "common/file_dialog_port.h"
#include "common/message_port.h"
#include "common/settings_store.h"
#include "common/work_port.h"
#include "core/install.h"
#include "core/load_mod.h"
#include "core/mod_preview.h"

#include <functional>
#include <string>

namespace zarn {

// "Zarnholt MOD-Patcher v" + major + "." + minor + revision, with nothing between minor and
// revision: version 1.0.9 reads v1.09.
std::string InstallerCaption(int major, int minor, int revision);
// The caption for the program's own version.
std::string InstallerCaption();

// Window placement, one axis at a time, in pixels (the toolkit's unit, also where it is stored).

// The screen's extent halved minus the window's extent halved: the window centred on that axis.
float CentredEdge(float screenExtent, float windowExtent);
// A stored edge read back as a number (blanks around it allowed); text that is not a number, or
// names no finite one, gives `fallback`.
float EdgeFromText(const std::string& text, float fallback);
// Only a corner beyond the screen's extent or before its origin brings the window back to
// `centred`; an edge exactly at the extent, or a window hanging partly off the screen, stays.
float OnScreenEdge(float edge, float screenExtent, float centred);
// An edge as it is stored: a whole number is written without a decimal part.
std::string EdgeText(float edge);

struct Extent {
    float width = 0;
    float height = 0;
};

// What the main window does at start. The corner is the window frame's outer corner, the one that
// Form_Unload stores.
struct StartUp {
    std::string caption;
    int left = 0;
    int top = 0;
    bool leftCentred = false; // the edge is the centred default (nothing usable was stored)
    bool topCentred = false;
    bool askGamePath = false; // no ENGINE.exe in GamePath: show the game directory dialog
};

// The corner once the window's frame is known, which on most systems is only after the window is
// shown: an edge centred at start is centred again with the window's full outer size, a stored one
// stays as it is.
StartUp Recentred(const StartUp& start, Extent screen, Extent window);

// The installer's main window as plain logic: it owns the game directory, the open mod-patch and the
// open dialog's state, and talks to the user only through the ports.
class FrmMainLogic {
public:
    FrmMainLogic(SettingsStore& settings, MessagePort& port, FileDialogPort& dialogs)
        : settings_(settings), port_(port), dialogs_(dialogs) {}

    // Reads the settings in this order: GamePath, ModPath (the open dialog's starting place), Top,
    // Left; places the window (each axis by itself) and checks GamePath for the game executable.
    // `screen` and `window` are the screen's size and the window's outer size.
    StartUp Form_Load(Extent screen, Extent window, const std::string& programDir);

    // The open dialog; a chosen file (or, after a cancel, the one chosen last time) is stored as
    // ModPath and then loaded. A cancel before any file was ever chosen does nothing, and so does
    // everything that opens a mod-patch while an action runs.
    void cmdOpen_Click();
    // Opens a mod-patch exactly as if it had been chosen in the open dialog.
    void OpenModFile(const std::string& path);
    // Installs or un-installs the open mod-patch, then shows the new status.
    void cmdMOD_Click(bool backup);
    // The same away from the window's thread: the action and the LoadMod after it run as one piece of
    // `work`, telling it each file they write, with GamePath as it is now; `done` follows on the
    // window's thread. The ports must bring their calls to the window's thread. False, and nothing
    // done, while an action runs already.
    bool StartMOD(bool backup, WorkPort& work, std::function<void()> done);
    // An action started with StartMOD has not ended yet: the open mod-patch and its view belong to it.
    bool Busy() const { return busy_; }
    // A mod-patch has been opened (whatever LoadMod made of it).
    bool ModLoaded() const { return !modFileName_.empty(); }
    // What the action button would change now, worked out without writing anything: an install or
    // an un-install as its caption tells (ActionOf).
    ModPreview Preview() const;
    // What the game's install record knows of the open mod-patch, for the details window.
    std::vector<std::string> RecordInfo() const;
    // Stores the window's position (its frame's outer corner): Left, then Top; nothing where windows
    // cannot be placed.
    void Form_Unload(int left, int top);

    std::string GamePath;
    // False where the system places every window itself and a program cannot (Wayland): a position
    // stored there would restore nothing, so none is stored.
    bool CanPlaceWindows = true;
    // The open dialog. Its fileName persists between uses: empty until a file is first chosen, then
    // the last file chosen, which a cancelled dialog leaves as it is.
    FileDialogRequest CmnDlg1{"Open Patch", "ZARN Files (*.zarn)|*.zarn|All Files (*.*)|*.*", "zarn", "", ""};

    // The window that shows each change of the view as LoadMod makes it; none by default.
    void SetLoadView(LoadView* view) { view_.Live = view; }

    const std::string& ModFileName() const { return modFileName_; }
    const InstallerView& View() const { return view_; }
    const LoadedMod& Mod() const { return mod_; }

private:
    void LoadFresh();
    void RunLocked(bool backup, const std::string& gamePath, const ApplyProgress& progress);
    SettingsStore& settings_;
    MessagePort& port_;
    FileDialogPort& dialogs_;
    std::string modFileName_;
    bool busy_ = false;
    LoadedMod mod_;
    InstallerView view_;
};

} // namespace zarn
