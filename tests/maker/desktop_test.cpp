// The maker on a real X server under a window manager, as scripts/window-tests.sh runs it (openbox).
// Elsewhere (the offscreen platform of the other window tests) these cases are skipped.
#include "desktop_session.h"
#include "maker/ui/frm_descript.h"
#include "maker/ui/frm_findings.h"
#include "maker/ui/frm_main.h"
#include "qt/qt_ports.h"
#include "qt_application.h"
#include "test_support.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zarn;
using namespace zarn::test;

namespace {

// The window is declared last and so destroyed first, while the ports it was built with still
// exist.
struct MakerOnADesktop : ::testing::Test {
    QtMessagePort messages{nullptr, "ZarnModMaker"}; // real message boxes
    ScriptedFileDialog dialogs;
    MemorySettingsStore settings;
    std::unique_ptr<FrmMain> window;

    // A skip in SetUp keeps the test body from running, so no case touches the window pointer
    // while it is still null.
    void SetUp() override {
        if (!WindowManagerRuns())
            GTEST_SKIP() << "needs a window manager: bash scripts/window-tests.sh";
        window = std::make_unique<FrmMain>(MakerPorts{messages, dialogs, settings, "/opt/maker", 1280 * 15});
        // The port was built without a parent because the window did not exist yet. The parent
        // must be set before a message is shown.
        messages.SetParent(window.get());
        window->show();
    }
};

} // namespace

TEST_F(MakerOnADesktop, TitleDialogComesUpAboveTheMainWindowActiveWithTheTitleFocused) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_TRUE(WaitUntilActive(window->frmDescript));
    EXPECT_TRUE(StackedAbove(window->frmDescript, window.get()));
    EXPECT_EQ(QApplication::focusWidget(), window->frmDescript->txtTitle);
}

TEST_F(MakerOnADesktop, MessageBoxComesUpOverTheTitleDialogAndActive) {
    ScopedLocale western("en_US.UTF-8");
    ASSERT_TRUE(WaitUntilActive(window->frmDescript));
    // Cyrillic letters have no place in code page 1252, which the western locale selects, so
    // Proceed answers with a message box.
    window->frmDescript->txtTitle->setText(QString::fromUtf8("Ночь"));
    bool above = false, active = false;
    QString title;
    // The click on cmdOK does not return while the box is open. The box is therefore examined and
    // closed from a timer queued beforehand, which fires in the box's own event loop.
    QTimer::singleShot(0, [&] {
        QMessageBox* box = nullptr;
        if (!QTest::qWaitFor(
                [&] { return (box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())); }))
            return;
        // Everything is read before the click on Ok closes the box, and compared only after
        // cmdOK's click has returned.
        title = box->windowTitle();
        active = WaitUntilActive(box);
        above = box->parentWidget() == window->frmDescript && StackedAbove(box, window->frmDescript);
        box->button(QMessageBox::Ok)->click();
    });
    window->frmDescript->cmdOK->click();
    EXPECT_EQ(title.toStdString(), kTitleCharacterRefused);
    EXPECT_TRUE(active);
    EXPECT_TRUE(above);
}

TEST_F(MakerOnADesktop, CheckPatchWindowComesToTheFrontActiveEachTime) {
    ASSERT_TRUE(WaitUntilActive(window->frmDescript));
    for (int check = 0; check < 2; ++check) {
        // The author works in the main window, then checks (again, with the window still open).
        ASSERT_TRUE(UserClick(window->lblEntries));
        // The main window must be active first. Otherwise the second round could pass on the
        // activation left over from the first.
        ASSERT_TRUE(WaitUntilActive(window.get())) << "check " << check;
        ASSERT_TRUE(UserClick(window->cmdCheck));
        // In the second round the window is still there and this wait ends at once, so the
        // activation below is what shows that the click had an effect.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->Findings() != nullptr; }));
        FrmFindings* findings = window->Findings();
        EXPECT_TRUE(WaitUntilActive(findings)) << "check " << check;
        EXPECT_TRUE(StackedAbove(findings, window.get())) << "check " << check;
    }
}
