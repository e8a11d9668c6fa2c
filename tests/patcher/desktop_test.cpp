// The installer on a real X server, as scripts/window-tests.sh runs it: under openbox and on a bare
// X server. Elsewhere (the offscreen platform of the other window tests) these cases are skipped.
#include "desktop_session.h"
#include "gui_fixture.h"
#include "patcher/ui/dir_list_box.h"
#include "patcher/ui/frm_path.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zarn;
using namespace zarn::test;

namespace {

// GTEST_SKIP() returns from the function it stands in, so this has to stand directly in a test's
// body; in a helper it would leave the helper and the test would run on.
#define REQUIRE_X11()                                                                                        \
    if (!OnX11())                                                                                            \
    GTEST_SKIP() << "needs an X server: bash scripts/window-tests.sh"
// For the cases about activation and stacking. On the bare X server these are skipped, while the
// cases about placement still run there.
#define REQUIRE_WINDOW_MANAGER()                                                                             \
    if (!WindowManagerRuns())                                                                                \
    GTEST_SKIP() << "needs a window manager: bash scripts/window-tests.sh"

// Starts the installer on `settings` as often as asked, each time closing it as the user would, and
// returns where its frame stood on the X server each time.
std::vector<QPoint> Restarts(RecordingSettings& settings, int times) {
    std::vector<QPoint> corners;
    for (int run = 0; run < times; ++run) {
        // Everything but `settings` is built anew in each run, so a corner can reach the next run
        // only through what closing the window stored. The window is declared last and so is
        // destroyed before the objects it points to.
        WatchingPort port;
        ScriptedFileDialog dialogs;
        ScriptedPlaces places{{"/"}};
        FrmMain window(settings, &port, &dialogs, &places);
        window.show();
        EXPECT_TRUE(WaitUntilSettled(&window)) << "run " << run;
        // If the X server gives no corner, (-1, -1) takes its place, so the list still has one
        // entry per run and its indices stay the run numbers.
        corners.push_back(XFrameCorner(&window).value_or(QPoint(-1, -1)));
        EXPECT_EQ(corners.back(), window.pos()) << "Qt and the X server agree on the corner";
        window.close();
    }
    return corners;
}

} // namespace

TEST(OnADesktop, InstallerReopensAtTheSamePlaceAfterFiveRestarts) {
    REQUIRE_X11();
    ExampleCopy example;
    RecordingSettings settings;
    settings.Set("GamePath", example.game);
    // Six starts are five restarts. Run 0 has no stored corner and is centred; comparing the
    // others with it, not with the run before, also shows a small shift that adds up from one
    // restart to the next.
    const std::vector<QPoint> corners = Restarts(settings, 6);
    for (std::size_t run = 1; run < corners.size(); ++run)
        EXPECT_EQ(corners[run], corners[0]) << "restart " << run;
    EXPECT_EQ(settings.Stored("Left"), std::to_string(corners[0].x()));
    EXPECT_EQ(settings.Stored("Top"), std::to_string(corners[0].y()));
}

TEST(OnADesktop, FirstStartCentresTheWholeFrame) {
    REQUIRE_X11();
    ExampleCopy example;
    Installer app;
    FrmMain& w = app.ShowOn(example.game);
    ASSERT_TRUE(WaitUntilSettled(&w));
    const QSize screen = ScreenSize();
    const QRect frame = w.frameGeometry();
    // The frame's size counts here, not the window's content: a frame 402 wide on a screen 1000
    // wide belongs at (1000 - 402) / 2 = 299. One pixel either way is allowed for rounding.
    EXPECT_LE(std::abs(frame.left() - (screen.width() - frame.width()) / 2), 1);
    EXPECT_LE(std::abs(frame.top() - (screen.height() - frame.height()) / 2), 1);
}

TEST(OnADesktop, StoredCornerIsTheFramesOuterCorner) {
    REQUIRE_X11();
    ExampleCopy example;
    RecordingSettings settings;
    settings.Set("GamePath", example.game);
    settings.Set("Left", "300");
    settings.Set("Top", "200");
    for (const QPoint& corner : Restarts(settings, 5))
        EXPECT_EQ(corner, QPoint(300, 200));
}

TEST(OnADesktop, GameDirectoryDialogComesUpAboveTheMainWindowActiveWithDir1Focused) {
    REQUIRE_WINDOW_MANAGER();
    TempDir dir;
    Installer app;
    // No such folder is created, so the game's executable cannot be found there and the start
    // itself brings up the dialog, without a click.
    app.settings.Set("GamePath", (dir.path() / "nowhere").string());
    FrmMain& w = app.Make(dir.str());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    FrmPath* dialog = w.GamePathDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    // The window manager activates windows in its own time, so this wait comes before the checks
    // of stacking and focus; focusWidget() is null while no window of the program is active.
    EXPECT_TRUE(WaitUntilActive(dialog)) << "active: " << ActiveWindow() << ", dialog: " << dialog->winId();
    EXPECT_TRUE(StackedAbove(dialog, &w));
    EXPECT_EQ(QApplication::focusWidget(), dialog->findChild<DirListBox*>("Dir1"));
}

TEST(OnADesktop, MessageBoxComesUpAboveTheDialogThatAskedAndActive) {
    REQUIRE_WINDOW_MANAGER();
    TempDir dir;
    RecordingSettings settings;
    settings.Set("GamePath", (dir.path() / "nowhere").string());
    ScriptedFileDialog dialogs;
    ScriptedPlaces places{{"/"}};
    FrmMain w(settings, nullptr, &dialogs, &places); // real message boxes
    w.SetGamePathDialogStart(dir.str());
    w.show();
    FrmPath* dialog = w.GamePathDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitUntilActive(dialog));

    // These start false, so a timer callback that gives up early leaves the checks below to fail.
    bool seen = false, above = false, active = false;
    QString text;
    // Queued before the click, because the click does not return until the modal box is closed;
    // the callback runs inside the box's own event loop.
    QTimer::singleShot(0, [&] {
        QMessageBox* box = nullptr;
        // The cast gives null for any other modal widget, such as the game directory dialog, so
        // the wait goes on until a message box is the active one.
        if (!QTest::qWaitFor(
                [&] { return (box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())); }))
            return;
        if (!box)
            return;
        seen = true;
        text = box->text();
        active = WaitUntilActive(box);
        above = StackedAbove(box, dialog) && box->parentWidget() == dialog;
        // This ends the box's event loop and lets the click on cmdSelect return, so whatever is
        // asked of the box has to be read before it.
        box->button(QMessageBox::Ok)->click();
    });
    dialog->findChild<QPushButton*>("cmdSelect")->click();
    ASSERT_TRUE(seen);
    EXPECT_EQ(text, "Invalid game path. Game executable not found. Please select proper path.");
    EXPECT_TRUE(active);
    EXPECT_TRUE(above);
    EXPECT_TRUE(WaitUntilActive(dialog)) << "the dialog has the focus back";
}

TEST(OnADesktop, OpenDialogComesUpAboveTheMainWindowAndActive) {
    REQUIRE_WINDOW_MANAGER();
    ExampleCopy example;
    RecordingSettings settings;
    settings.Set("GamePath", example.game);
    WatchingPort port;
    ScriptedPlaces places{{"/"}};
    FrmMain w(settings, &port, nullptr, &places); // the real open dialog
    w.show();
    ASSERT_TRUE(WaitUntilActive(&w));

    bool seen = false, above = false, active = false;
    QTimer::singleShot(0, [&] {
        QFileDialog* dialog = nullptr;
        if (!QTest::qWaitFor(
                [&] { return (dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())); }))
            return;
        seen = dialog->windowTitle() == "Open Patch";
        active = WaitUntilActive(dialog);
        above = StackedAbove(dialog, &w);
        // Cancelling closes the dialog without choosing a file and lets the click on cmdOpen
        // return.
        dialog->reject();
    });
    w.findChild<QPushButton*>("cmdOpen")->click();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(active);
    EXPECT_TRUE(above);
}
