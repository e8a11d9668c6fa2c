/*
 * Drives the details window through the installer's main window: a mod-patch is opened, cmdDetails
 * is clicked, and the rows, the diff and the labels are read from widgets found by their object
 * names. The game directory is stored or given before the main window starts, and the mod-patch is
 * opened before the click, since the button is disabled until then. The details window stays open
 * beside the main window, so several cases load another mod-patch, install or change the palette
 * and then read the same widgets again. After a click on cmdMOD they wait for the action to end
 * before they read.
 */
#include "gui_fixture.h"
#include "palettes.h"
#include "patcher/ui/frm_details.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace zarn;
using namespace zarn::test;

namespace {

// Copies the three columns of the top-level rows, so that one comparison checks the texts, the
// number of rows and their order together.
std::vector<QStringList> Rows(const QTreeWidget* list) {
    std::vector<QStringList> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        rows.push_back({item->text(0), item->text(1), item->text(2)});
    }
    return rows;
}

// The background of the first line of the diff that starts with `prefix`.
QColor LineColour(const QTextEdit* diff, const QString& prefix) {
    // The first match wins, and the prefix includes the diff's own mark: "-float" finds a removed
    // line and passes over the "--- " file line. The colour is that of the whole text block, not
    // of single characters.
    for (QTextBlock b = diff->document()->begin(); b.isValid(); b = b.next())
        if (b.text().startsWith(prefix))
            return b.blockFormat().background().color();
    // An invalid colour equals no valid one, so a line that is missing fails a comparison with an
    // expected colour.
    return QColor();
}

} // namespace

TEST(FrmDetailsWindow, DetailsButtonIsEnabledOnceAModPatchIsLoaded) {
    ExampleCopy example;
    Installer app;
    app.settings.Set("GamePath", example.game);
    FrmMain& w = app.Make();
    EXPECT_EQ(app.Find<QPushButton>("cmdDetails")->text(), "Details...");
    EXPECT_FALSE(app.Find<QPushButton>("cmdDetails")->isEnabled());
    w.OpenModFile(example.patch);
    EXPECT_TRUE(app.Find<QPushButton>("cmdDetails")->isEnabled());
}

TEST(FrmDetailsWindow, ShowsOneRowPerOperationCreatedFileAndSupportDirectoryWithTheirDiffs) {
    ExampleCopy example;
    Installer app;
    FrmMain& w = app.ShowOn(example.game);
    w.OpenModFile(example.patch);
    QTest::mouseClick(app.Find<QPushButton>("cmdDetails"), Qt::LeftButton);

    FrmDetails* details = w.DetailsWindow();
    ASSERT_NE(details, nullptr);
    EXPECT_TRUE(details->isVisible());
    // Not modal, so the main window still takes the click on cmdMOD further down while this one is
    // open.
    EXPECT_FALSE(details->isModal());
    EXPECT_EQ(details->parentWidget(), &w);
    EXPECT_EQ(details->findChild<QLabel*>("lblAction")->text(), "What Install would change:");
    auto* list = details->findChild<QTreeWidget*>("lstDetails");
    // The first column numbers operations and created files separately, so both rows have a 1; the
    // support directory has no number. The paths keep the backslashes of the mod-patch, while the
    // diff below writes them with slashes.
    EXPECT_EQ(Rows(list), (std::vector<QStringList>{
                              {"1", "PROGRAM\\weather.txt", "will be applied"},
                              {"1", "create: PROGRAM\\nightsky.txt", "will be created"},
                              {"", "support: NightSky", "1 file to copy"},
                          }));

    // No row has been selected yet: the window opens with the diff of its first row, the edited
    // file.
    auto* diff = details->findChild<QTextEdit*>("txtDiff");
    EXPECT_TRUE(diff->isReadOnly());
    EXPECT_TRUE(
        diff->toPlainText().startsWith("--- PROGRAM/weather.txt\n+++ PROGRAM/weather.txt\n@@ -1,4 +1,4 @@"))
        << diff->toPlainText().toStdString();
    // The expected colours are worked out from the window's own palette, so the check holds under
    // whatever theme the tests run. The last of the three looks at an unchanged line, which starts
    // with a space.
    EXPECT_EQ(LineColour(diff, "-float nightLength"), FrmDetails::RemovedColour(details->palette()));
    EXPECT_EQ(LineColour(diff, "+float nightLength"), FrmDetails::AddedColour(details->palette()));
    EXPECT_NE(LineColour(diff, " int rainChance"), FrmDetails::AddedColour(details->palette()));

    list->setCurrentItem(list->topLevelItem(2));
    EXPECT_EQ(diff->toPlainText(), "--- /dev/null\n+++ RESOURCE/Sky/stars.txt\n@@ -0,0 +1,2 @@\n"
                                   "+starColour = white\n+starSize = 2");

    // After the install the open window shows the new state.
    QTest::mouseClick(app.Find<QPushButton>("cmdMOD"), Qt::LeftButton);
    // The click only starts the action; without this wait the rows could still be those from
    // before the install.
    w.WaitForAction();
    EXPECT_EQ(Rows(list), (std::vector<QStringList>{
                              {"1", "PROGRAM\\weather.txt", "in place"},
                              {"1", "create: PROGRAM\\nightsky.txt", "exists"},
                              {"", "support: NightSky", "1 file to copy"},
                          }));
    EXPECT_EQ(details->findChild<QLabel*>("lblAction")->text(), "What Un-Install would change:");
    // The diff now runs the other way, so 12.0 is on the line to be taken out. The prefix below
    // includes the value because the shorter "-float nightLength" would match in both directions.
    list->setCurrentItem(list->topLevelItem(0));
    EXPECT_EQ(LineColour(diff, "-float nightLength = 12.0;"), FrmDetails::RemovedColour(details->palette()));
}

namespace {

// The application's palette for the life of the object, as a desktop theme sets it.
struct ScopedPalette {
    // Member initialisers run before the constructor's body, so this holds the palette from before
    // the change.
    QPalette saved = QApplication::palette();
    explicit ScopedPalette(const QPalette& palette) { QApplication::setPalette(palette); }
    ~ScopedPalette() { QApplication::setPalette(saved); }
};

// The details window of the bundled example, its first row (the edited file) selected.
struct DetailsOfExample {
    // Declared before `app`, so the game folder and the mod-patch are still there while the
    // windows are destroyed.
    ExampleCopy example;
    Installer app;
    // This and `diff` belong to the main window's widgets: they are not deleted here and are valid
    // as long as `app` lives.
    FrmDetails* details = nullptr;
    QTextEdit* diff = nullptr;
    DetailsOfExample() {
        FrmMain& w = app.ShowOn(example.game);
        w.OpenModFile(example.patch);
        app.Find<QPushButton>("cmdDetails")->click();
        details = w.DetailsWindow();
        diff = details->findChild<QTextEdit*>("txtDiff");
    }
};

} // namespace

TEST(FrmDetailsWindow, DiffColoursComeFromTheThemeAndKeepItsTextReadable) {
    for (const auto& [name, palette] :
         {std::pair{"light", LightPalette()}, std::pair{"dark", DarkPalette()}}) {
        // Set before the windows are made, so they start in this theme, and put back after they
        // are gone, since `d` is destroyed first.
        ScopedPalette theme(palette);
        DetailsOfExample d;
        const QColor text = palette.color(QPalette::Text), base = palette.color(QPalette::Base);
        for (const auto& [prefix, colour] : {std::pair{"-float", FrmDetails::RemovedColour(palette)},
                                             std::pair{"+float", FrmDetails::AddedColour(palette)},
                                             std::pair{"@@", FrmDetails::HunkColour(palette)}}) {
            EXPECT_EQ(LineColour(d.diff, prefix), colour) << name << " " << prefix;
            // The two bounds pull against each other: a stronger tint stands out better from the
            // base colour but leaves less contrast with the text written on it.
            EXPECT_GE(ContrastRatio(text, colour), 7.0) << name << " " << prefix;
            EXPECT_GE(ContrastRatio(base, colour), 1.1) << name << " " << prefix << ": set off from the rest";
        }
    }
}

TEST(FrmDetailsWindow, OpenWindowTakesANewThemesColours) {
    ScopedPalette light(LightPalette());
    DetailsOfExample d;
    // The change as the window gets it (the application passes a new theme on only while it runs).
    d.details->setPalette(DarkPalette());
    // The diff was filled under the light palette, so this passes only if the window colours its
    // lines again. setPalette() delivers its change event at once, so no event loop has to run in
    // between.
    EXPECT_EQ(LineColour(d.diff, "+float"), FrmDetails::AddedColour(DarkPalette()));
}

TEST(FrmDetailsWindow, LongPathsAreCutInTheMiddleAndTheStateStaysInSight) {
    TempDir dir;
    // 150 letters crowd a window 900 pixels wide, yet stay below the 255 bytes that common file
    // systems allow for one name.
    const std::string folder = "PROGRAM\\" + std::string(150, 'x');
    dir.Write("game/ENGINE.exe", "");
    dir.Write("game/PROGRAM/" + std::string(150, 'x') + "/weather.txt", "night = 8;\r\n");
    const std::string patch = dir.Write(
        "Long.zarn",
        "[Info]\r\nTitle=Long\r\nDescription=d\r\nNumOperations=1\r\nNumCreate=0\r\nFileName1=" + folder +
            "\\weather.txt\r\n\r\n[Search1]\r\n**Begin**\r\nnight = 8;\r\n**End**\r\n\r\n"
            "[Replace1]\r\n**Begin**\r\nnight = 12;\r\n**End**\r\n");
    Installer app;
    app.settings.Set("GamePath", (dir.path() / "game").string());
    FrmMain& w = app.Make();
    w.show();
    w.OpenModFile(patch);
    app.Find<QPushButton>("cmdDetails")->click();
    FrmDetails* details = w.DetailsWindow();
    details->resize(900, details->height());
    // Lets the resize and the layout it causes take effect before the column positions are read.
    QApplication::processEvents();

    auto* list = details->findChild<QTreeWidget*>("lstDetails");
    QHeaderView* header = list->header();
    const QString state = list->topLevelItem(0)->text(2);
    ASSERT_EQ(state, "will be applied");
    // The right edge of the state column, its start plus its width: starting at 760 and 120 wide
    // it ends at 880, and the viewport must be at least that wide, or the column would need
    // scrolling.
    EXPECT_LE(header->sectionViewportPosition(2) + header->sectionSize(2), list->viewport()->width());
    EXPECT_GE(header->sectionSize(2), list->fontMetrics().horizontalAdvance(state));
    EXPECT_EQ(list->textElideMode(), Qt::ElideMiddle);
    EXPECT_EQ(list->topLevelItem(0)->toolTip(1).toStdString(), folder + "\\weather.txt");
}

#ifndef _WIN32
// The rows name the files as the mod-patch does, in its code page; the diff's file lines as the file
// system does, in UTF-8; its text lines are the file's own 8-bit text.
TEST(FrmDetailsWindow, NamesOfTheRowsAndOfTheDiffAreEachReadByTheirOwnRule) {
    ScopedLocale french("fr_FR.UTF-8");
    TempDir dir;
    dir.Write("game/ENGINE.exe", "");
    // The same é is two bytes, C3 A9, in the file's name on disk, but one byte, E9, in the file's
    // text and in the name the mod-patch gives. The name has to be converted before the file can
    // be found.
    dir.Write("game/PROGRAM/Caf\xC3\xA9.txt", "nuit = 8; // \xE9t\xE9\r\n");
    const std::string patch = dir.Write(
        "mod.zarn",
        "[Info]\r\nTitle=T\r\nNumOperations=1\r\nNumCreate=0\r\nFileName1=PROGRAM\\Caf\xE9.txt\r\n\r\n"
        "[Search1]\r\n**Begin**\r\nnuit = 8;\r\n**End**\r\n\r\n[Replace1]\r\n**Begin**\r\nnuit = 12;\r\n"
        "**End**\r\n");
    Installer app;
    app.settings.Set("GamePath", dir.str() + "/game");
    FrmMain& w = app.Make();
    w.show();
    w.OpenModFile(patch);
    QTest::mouseClick(app.Find<QPushButton>("cmdDetails"), Qt::LeftButton);
    FrmDetails* details = w.DetailsWindow();
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(Rows(details->findChild<QTreeWidget*>("lstDetails")),
              (std::vector<QStringList>{{"1", QString::fromUtf8("PROGRAM\\Café.txt"), "will be applied"}}));
    // The search text ends at the semicolon, so the comment after it stays in the new line. A hunk
    // of one line leaves out its count: "-1 +1", not "-1,1 +1,1".
    EXPECT_EQ(details->findChild<QTextEdit*>("txtDiff")->toPlainText(),
              QString::fromUtf8("--- PROGRAM/Café.txt\n+++ PROGRAM/Café.txt\n@@ -1 +1 @@\n-nuit = 8; // été\n"
                                "+nuit = 12; // été"));
}
#endif

// A truncated mod-patch after the example: its Invalid File box leaves nothing to apply, and the open
// window says so, with the operations as loading left them and no diff.
TEST(FrmDetailsWindow, AfterAFailedLoadThereIsNothingToApplyAndTheReasonIsShown) {
    DetailsOfExample d;
    // The operation is complete, but the text breaks off inside [Create1], before its **End**, so
    // loading fails after the operation has been read.
    const std::string truncated = d.example.dir.Write(
        "Truncated.zarn", "[Info]\r\nTitle=Cut\r\nNumOperations=1\r\nNumCreate=1\r\n"
                          "FileName1=PROGRAM\\weather.txt\r\nCreateFileName1=PROGRAM\\nightsky.txt\r\n\r\n"
                          "[Search1]\r\n**Begin**\r\nfloat nightLength = 8.0;\r\n**End**\r\n"
                          "[Replace1]\r\n**Begin**\r\nfloat nightLength = 12.0;\r\n**End**\r\n"
                          "[Create1]\r\n**Begin**\r\n0");
    d.app.window->OpenModFile(truncated);
    ASSERT_EQ(d.app.port.shown.size(), 1u);
    EXPECT_EQ(d.details->findChild<QLabel*>("lblAction")->text(),
              "Nothing to apply: Patch file is invalid. Please load a valid ZARN mod-patch.");
    // The example's support row is gone as well, because this mod-patch names no support
    // directory.
    EXPECT_EQ(Rows(d.details->findChild<QTreeWidget*>("lstDetails")),
              (std::vector<QStringList>{
                  {"1", "PROGRAM\\weather.txt", "not in place"},
                  {"1", "create: PROGRAM\\nightsky.txt", "not checked"},
              }));
    EXPECT_EQ(d.diff->toPlainText(), "No file to show.");
}

// The details window says what the install record knows of the loaded mod-patch, and says it anew
// after the action button.
TEST(FrmDetailsWindow, ShowsWhatTheInstallRecordKnowsOfTheModPatch) {
    ExampleCopy example;
    Installer app;
    FrmMain& w = app.ShowOn(example.game);
    w.OpenModFile(example.patch);
    QTest::mouseClick(app.Find<QPushButton>("cmdDetails"), Qt::LeftButton);
    // Looked up once and read again after the install, so the window has to update this same label
    // and not replace it.
    auto* record = w.DetailsWindow()->findChild<QLabel*>("lblRecord");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->text(),
              "This game has no install record: nothing was installed into it by these programs.");
    QTest::mouseClick(app.Find<QPushButton>("cmdMOD"), Qt::LeftButton);
    w.WaitForAction();
    const QStringList lines = record->text().split('\n');
    // Stops the test here if the count is wrong, since lines[1] would otherwise reach past the end
    // of the list.
    ASSERT_EQ(lines.size(), 2) << record->text().toStdString();
    EXPECT_TRUE(lines[0].startsWith("Installed 20")) << lines[0].toStdString();
    EXPECT_EQ(lines[1], "Nothing it touched changed since.");
}
