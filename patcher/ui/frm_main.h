#pragma once

#include "common/file_dialog_port.h"
#include "common/message_port.h"
#include "common/settings_store.h"
#include "common/work_port.h"
#include "patcher/frm_main_logic.h"
#include "patcher/places_port.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <mutex>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QEventLoop;
class QPlainTextEdit;
class QProgressDialog;
class QPushButton;
class QTimer;

namespace zarn {

class FrmDetails;
class FrmPath;

// The installer's main window. It holds the controls and forwards every event to FrmMainLogic;
// ports left out are the real ones (message boxes, file dialogs and places of this machine).
class FrmMain : public QWidget {
    Q_OBJECT
public:
    explicit FrmMain(SettingsStore& settings, MessagePort* port = nullptr, FileDialogPort* dialogs = nullptr,
                     PlacesPort* places = nullptr, QWidget* parent = nullptr);
    ~FrmMain() override;

    // Opens a mod-patch exactly as if it had been chosen in the open dialog. Paths here are native
    // text, the file system's bytes, as they came from the command line or a drop.
    void OpenModFile(const std::string& path);
    // The same for the patch given at start: while the game directory dialog is open, the patch
    // opens once that dialog has closed, so that it is checked against the directory chosen there.
    void OpenAtStart(const std::string& path);

    FrmMainLogic& Logic() { return logic_; }
    FrmPath* GamePathDialog() const;   // the game directory dialog while it is open
    FrmDetails* DetailsWindow() const; // the details window while it is open
    // Where the game directory dialog starts; the working directory unless set before the window is
    // first shown.
    void SetGamePathDialogStart(const std::string& directory) { gamePathDialogStart_ = directory; }
    // What runs the install and un-install away from the window's thread; a thread of its own for
    // each by default. Set before the first action.
    void SetWorkPort(WorkPort& work) { work_ = &work; }
    // How long an action runs before the progress dialog shows, in milliseconds (500 by default).
    void SetProgressDelay(int ms) { progressDelayMs_ = ms; }
    // An action runs: the window's controls that would start another one are disabled.
    bool Busy() const { return busy_; }
    // Waits, with the window's events going on, until no action runs.
    void WaitForAction();

    void setVisible(bool visible) override;

protected:
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class LiveView;
    class RunPort;
    class RunWork;
    void BuildControls();
    void CreateControls();
    void LayOutControls();
    void ConnectControls();
    void ShowView();
    void ShowGamePathDialog();
    void ShowDetails();
    // frm_main_run.cpp: an action away from the window's thread.
    void StartAction();
    void EndAction();
    void SetBusy(bool busy);
    void ShowProgress();
    void PauseProgress();
    void TakeProgress();

    SettingsStore& settings_;
    std::unique_ptr<MessagePort> ownPort_;
    std::unique_ptr<RunPort> runPort_; // every box of the logic comes through it
    std::unique_ptr<FileDialogPort> ownDialogs_;
    std::unique_ptr<PlacesPort> ownPlaces_;
    MessagePort* injectedPort_;
    PlacesPort& places_;
    FrmMainLogic logic_;
    StartUp start_;
    Extent screen_;
    bool recentre_ = false; // an axis is centred without the frame, which is not known yet
    bool askGamePath_ = false;
    bool shown_ = false;
    bool closing_ = false;
    bool busy_ = false; // an action runs; the controls that start one are disabled meanwhile
    std::string gamePathDialogStart_;
    QPointer<FrmPath> frmPath_;
    QPointer<FrmDetails> frmDetails_;
    std::unique_ptr<LiveView> live_;
    std::unique_ptr<WorkPort> ownWork_;
    WorkPort* work_;
    std::unique_ptr<RunWork> runWork_;
    bool closeAfterAction_ = false;
    QEventLoop* waitLoop_ = nullptr; // WaitForAction's, while it waits
    QTimer* progressDelay_;
    int progressDelayMs_ = 500; // a shorter run shows no progress dialog
    QProgressDialog* progress_ = nullptr;
    QString progressVerb_, progressFile_;
    QString progressBase_; // the game directory with its separator: files below it show without it
    // The file the action writes now, from its thread; one update waits for the window at a time.
    std::mutex progressMutex_;
    std::string progressLatest_;
    bool progressPosted_ = false;

    QLabel* Label1;
    QLineEdit* txtTitle;
    QLabel* Label2;
    QPlainTextEdit* txtDescript;
    QLabel* Label3;
    QListWidget* lstFiles;
    QLabel* lblStat;
    QPushButton* cmdOpen;
    QPushButton* cmdDetails;
    QCheckBox* chkBackup;
    QPushButton* cmdMOD;
};

} // namespace zarn
