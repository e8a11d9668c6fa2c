// The maker's screenshots for docs/, taken by scripts/window-tests.sh --screenshots under openbox in
// the palette and at the scale it sets. Skipped unless ZARN_SCREENSHOTS names their folder.
#include "desktop_session.h"
#include "maker/ui/frm_descript.h"
#include "maker/ui/frm_findings.h"
#include "maker/ui/frm_main.h"
#include "qt_application.h"
#include "test_support.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <filesystem>
#include <gtest/gtest.h>

using namespace zarn;
using namespace zarn::test;

namespace {

// Runs the real main window on scripted ports, with settings in memory and a copy of the example
// game. The window is declared last, so it is destroyed before the ports it was given.
struct Screenshots : ::testing::Test {
    QString palette;
    TempDir games;
    ScriptedPort messages;
    ScriptedFileDialog dialogs;
    MemorySettingsStore settings;
    std::unique_ptr<FrmMain> window;

    void SetUp() override {
        // Skipping in SetUp also keeps the test body from running, so the tests need not check for
        // a missing window.
        if (ScreenshotDir().isEmpty() || !WindowManagerRuns())
            GTEST_SKIP() << "screenshots: bash scripts/window-tests.sh --screenshots DIR";
        palette = UseScreenshotPalette();
        std::filesystem::copy(ZARN_EXAMPLES_DIR "/game", games.path() / "Zarnholt",
                              std::filesystem::copy_options::recursive);
        // The path is stored before the window is made, so it is there whenever the window first
        // reads it.
        settings.SaveSetting(kSettingsApp, kSettingsSection, "GamePath",
                             (games.path() / "Zarnholt").string());
        window = std::make_unique<FrmMain>(MakerPorts{messages, dialogs, settings, "/opt/maker", 1920 * 15});
        // Centred, as the program places it.
        window->move(QGuiApplication::primaryScreen()->availableGeometry().center() -
                     window->rect().center());
        window->show();
    }
    // Goes through the widgets and the button, so an entry takes the same way as one typed by a
    // user.
    void AddEntry(const char* file, const char* search, const char* replace) {
        window->txtFile->setText(file);
        window->txtSearch->setPlainText(search);
        window->txtReplace->setPlainText(replace);
        window->cmdAdd->click();
    }
};

} // namespace

TEST_F(Screenshots, MakerWithItsTitleDialog) {
    window->frmDescript->txtTitle->setText("Longer Nights");
    window->frmDescript->txtDescript->setPlainText("Nights last half as long again.");
    // The fields are filled but Add is not clicked, so the picture shows an entry being typed,
    // with the title dialog beside it.
    window->txtFile->setText("PROGRAM\\weather.txt");
    window->txtSearch->setPlainText("float nightLength = 8.0;");
    window->txtReplace->setPlainText("float nightLength = 12.0;");
    EXPECT_TRUE(SaveScreenshot("maker", palette, {window.get(), window->frmDescript}));
}

TEST_F(Screenshots, CheckPatchFindings) {
    window->frmDescript->txtTitle->setText("Longer Nights");
    window->frmDescript->cmdOK->click();
    // The three entries name one file, once in different letter case, and the last has an empty
    // replace text.
    AddEntry("PROGRAM\\weather.txt", "float nightLength = 8.0;", "float nightLength = 12.0;");
    AddEntry("program\\Weather.txt", "int rainChance = 10;", "int rainChance = 5;");
    AddEntry("PROGRAM\\weather.txt", "float dayLength = 16.0;", "");
    window->cmdCheck->click();
    // Stops here if the check opened no findings window, since the next line would pass on a null
    // pointer.
    ASSERT_NE(window->Findings(), nullptr);
    EXPECT_TRUE(SaveScreenshot("check-patch", palette, {window->Findings()}));
}
