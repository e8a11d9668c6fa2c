/*
 * Runs the install or un-install away from the window's thread and brings its message boxes, file
 * names and end back to the window. StartAction marks the window busy and hands RunWork to the
 * logic; EndAction gives the controls back, ends a wait and carries out a postponed close. The
 * controls, timer and progress dialog are used on the window's thread, while progressLatest_ and
 * progressPosted_ are shared with the action's and kept under progressMutex_.
 */
#include "patcher/ui/frm_main_run.h"

#include "core/game_paths.h"
#include "qt/qt_ports.h"
#include "qt/window_thread.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QFontMetrics>
#include <QMetaObject>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

namespace zarn {
Answer FrmMain::RunPort::Show(const std::string& text, const std::string& title, Icon icon, Buttons buttons) {
    Answer answer = Answer::Ok;
    // The lambda fills answer by reference, so this relies on OnThreadOf returning only once the
    // box has been answered.
    OnThreadOf(&w_, [&] {
        w_.PauseProgress();
        answer = port_.Show(text, title, icon, buttons);
        if (w_.busy_)
            w_.progressDelay_->start(w_.progressDelayMs_);
    });
    return answer;
}

void FrmMain::RunPort::Beep() {
    OnThreadOf(&w_, [this] { port_.Beep(); });
}

void FrmMain::RunWork::Start(std::function<void()> work, std::function<void()> done) {
    w_.work_->Start(std::move(work), std::move(done));
}

void FrmMain::RunWork::Progress(const std::string& file) {
    {
        // Only the latest file counts: one update is on its way to the window at a time.
        std::lock_guard lock(w_.progressMutex_);
        w_.progressLatest_ = file;
        // If files a, b and c are told before the window gets to it, a posts the call, b and c
        // just replace the name, and c is shown.
        if (!std::exchange(w_.progressPosted_, true))
            QMetaObject::invokeMethod(
                &w_, [w = &w_] { w->TakeProgress(); }, Qt::QueuedConnection);
    }
    w_.work_->Progress(file);
}

void FrmMain::StartAction() {
    if (busy_)
        return;
    progressVerb_ = cmdMOD->text() == "Un-Install" ? "Un-installing" : "Installing";
    progressFile_.clear();
    progressBase_ = FromNative(JoinGamePath(logic_.GamePath, ""));
    // Busy comes before the start: should EndAction run before StartMOD returns, a later
    // SetBusy(true) would leave the window busy for good. When StartMOD returns false, the
    // controls are given back here.
    SetBusy(true);
    if (!logic_.StartMOD(chkBackup->isChecked(), *runWork_, [this] { EndAction(); }))
        SetBusy(false);
}

void FrmMain::EndAction() {
    // Cleared first: while busy_ is set, ShowView returns at once and closeEvent only puts the
    // close off again.
    SetBusy(false);
    ShowView();
    if (waitLoop_)
        waitLoop_->quit();
    if (std::exchange(closeAfterAction_, false))
        close();
}

void FrmMain::WaitForAction() {
    if (!busy_)
        return;
    QEventLoop loop;
    waitLoop_ = &loop;
    loop.exec();
    waitLoop_ = nullptr;
}

// The busy cursor is the main window's own: the boxes of the action take the normal one.
void FrmMain::SetBusy(bool busy) {
    busy_ = busy;
    cmdMOD->setEnabled(!busy && logic_.View().Enabled);
    cmdOpen->setEnabled(!busy);
    cmdDetails->setEnabled(!busy && logic_.ModLoaded());
    chkBackup->setEnabled(!busy);
    if (busy) {
        setCursor(Qt::BusyCursor);
        progressDelay_->start(progressDelayMs_);
        return;
    }
    unsetCursor();
    PauseProgress();
}

void FrmMain::PauseProgress() {
    progressDelay_->stop();
    if (progress_)
        progress_->hide();
}

void FrmMain::ShowProgress() {
    if (!busy_)
        return;
    if (!progress_) {
        progress_ = new QProgressDialog(this, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        progress_->setObjectName("dlgProgress");
        progress_->setWindowTitle(kInstallerTitle);
        progress_->setCancelButton(nullptr); // a file is never left half-way
        progress_->setRange(0, 0);
        progress_->setAutoClose(false);
        progress_->setAutoReset(false);
        progress_->setMinimumDuration(0);
        progress_->setMinimumWidth(fontMetrics().averageCharWidth() * 64);
    }
    TakeProgress();
    progress_->show();
}

// The latest file the action told, below the game directory by its name there, shortened in its
// middle to fit the dialog.
void FrmMain::TakeProgress() {
    {
        std::lock_guard lock(progressMutex_);
        progressPosted_ = false;
        // Empty when an earlier call has taken the name already; the last file shown then stays.
        if (!progressLatest_.empty())
            progressFile_ = FromNative(std::exchange(progressLatest_, {}));
    }
    if (!progress_)
        return;
    const QFontMetrics fm = progress_->fontMetrics();
    // With the base "/g/", "/g/a/b.dat" shows as "a/b.dat"; a file elsewhere keeps its full path.
    const QString name =
        progressFile_.startsWith(progressBase_) ? progressFile_.mid(progressBase_.size()) : progressFile_;
    const QString file = fm.elidedText(name, Qt::ElideMiddle, fm.averageCharWidth() * 60);
    progress_->setLabelText(progressVerb_ + "...\n" + file);
}

} // namespace zarn
