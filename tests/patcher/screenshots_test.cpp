// The installer's screenshots for docs/, taken by scripts/window-tests.sh --screenshots under openbox
// in the palette and at the scale it sets. Skipped unless ZARN_SCREENSHOTS names their folder.
#include "desktop_session.h"
#include "gui_fixture.h"
#include "patcher/ui/frm_details.h"
#include "patcher/ui/frm_path.h"

#include <QPushButton>
#include <QTreeWidget>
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
    app.settings.Set("GamePath", example.game);
    FrmMain& w = app.Make();
    w.show();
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
