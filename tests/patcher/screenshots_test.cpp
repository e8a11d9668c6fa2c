// The installer's screenshots for docs/, taken by scripts/window-tests.sh --screenshots under openbox
// in the palette and at the scale it sets. Skipped unless ZARN_SCREENSHOTS names their folder.
#include "desktop_session.h"
#include "gui_fixture.h"
#include "patcher/ui/frm_details.h"
#include "patcher/ui/frm_path.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QTreeWidget>
#include <chrono>
#include <gtest/gtest.h>

using namespace zarn;
using namespace zarn::test;

namespace {

struct Screenshots : ::testing::Test {
    QString palette;
    void SetUp() override {
        if (ScreenshotDir().isEmpty() || !WindowManagerRuns())
            GTEST_SKIP() << "screenshots: bash scripts/window-tests.sh --screenshots DIR";
        palette = UseScreenshotPalette();
    }
};

} // namespace

TEST_F(Screenshots, InstallerWithTheExampleAndItsDetails) {
    ExampleCopy example;
    Installer app;
    FrmMain& w = app.ShowOn(example.game);
    w.OpenModFile(example.patch);
    EXPECT_TRUE(SaveScreenshot("installer", palette, {&w}));

    app.Find<QPushButton>("cmdDetails")->click();
    FrmDetails* details = w.DetailsWindow();
    ASSERT_NE(details, nullptr);
    EXPECT_TRUE(SaveScreenshot("details", palette, {details}));
}

TEST_F(Screenshots, FirstStartWithTheGameDirectoryDialog) {
    ExampleCopy example;
    Installer app;
    app.settings.Set("GamePath", (example.dir.path() / "nowhere").string());
    FrmMain& w = app.Make(example.dir.str());
    w.show();
    ASSERT_NE(w.GamePathDialog(), nullptr);
    EXPECT_TRUE(SaveScreenshot("game-directory", palette, {&w, w.GamePathDialog()}));
}

// An install held where it writes its first file, its progress dialog above the busy window.
TEST_F(Screenshots, InstallWithItsProgressDialog) {
    GatedWork work;
    ExampleCopy example;
    Installer app;
    app.settings.Set("GamePath", example.game);
    FrmMain& w = app.Make();
    work.holdAt = 2; // the edited game file
    w.SetWorkPort(work);
    w.SetProgressDelay(0);
    w.show();
    w.OpenModFile(example.patch);
    app.Find<QPushButton>("cmdMOD")->click();
    work.start.release();
    ASSERT_TRUE(work.told.try_acquire_for(std::chrono::seconds(30)));
    QCoreApplication::processEvents();
    auto* progress = w.findChild<QProgressDialog*>("dlgProgress");
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(SaveScreenshot("install-progress", palette, {&w, progress}));
    work.go.release();
    w.WaitForAction();
}
