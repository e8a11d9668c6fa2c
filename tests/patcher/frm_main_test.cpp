/*
 * Drives the main window through its widgets, found by object name, and checks what they show,
 * what reaches the settings and which boxes and dialogs come. A test prepares an Installer's
 * settings and answers, makes the window from it, and hands it a patch through the open dialog, a
 * drop, OpenModFile or OpenAtStart. Without the game executable the directory dialog comes first,
 * and a patch given at start waits for it. The action goes on after its click has returned, so
 * WaitForAction has to come before its results are read.
 */
#include "gui_fixture.h"
#include "patcher/ui/frm_path.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <cmath>
#include <gtest/gtest.h>

using namespace zarn;
using namespace zarn::test;

namespace {

QStringList ListEntries(const QListWidget* list) {
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->item(i)->text();
    return entries;
}

// Without an accessible interface the name is empty, so the test's comparison fails instead of a
// null pointer being followed.
QString AccessibleName(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

// Qt hands a drop to the widget that took the drag before it, so the enter event has to come first
// and be accepted. A failing ASSERT leaves only this helper; the calling test goes on.
void Drop(QWidget* target, const QMimeData& data) {
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    ASSERT_TRUE(enter.isAccepted()) << "the window takes a dragged file";
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// The name passes through QString, so a path whose bytes are no valid UTF-8 cannot come this way;
// such a test fills its own QMimeData and calls the overload above.
void Drop(QWidget* target, const QString& file) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    Drop(target, data);
}

// Rounds once, at the end, with halves going away from zero: a screen of 800 and a window of 301
// give 400 - 150.5 = 249.5, so 250, where (800 - 301) / 2 in whole numbers gives 249.
int Centred(int screen, int window) {
    return static_cast<int>(std::lround(screen / 2.0f - window / 2.0f));
}

} // namespace

// The button reads "Error" and is disabled before anything has gone wrong: that is its caption
// while no patch has been loaded yet.
TEST(FrmMainWindow, StartsEmptyWithItsCaptionAndTheActionDisabled) {
    Installer app;
    FrmMain& w = app.Make();
    EXPECT_EQ(w.windowTitle(), QString::fromStdString("Zarnholt MOD-Patcher v" + CaptionVersion()));
    EXPECT_EQ(app.Find<QLabel>("Label1")->text(), "Mod Title: ");
    EXPECT_EQ(app.Find<QLabel>("Label2")->text(), "Description:");
    EXPECT_EQ(app.Find<QLabel>("Label3")->text(), "Files Affected:");
    EXPECT_EQ(app.Find<QLabel>("lblStat")->text(), "Mod Status:    No mod loaded.");
    EXPECT_EQ(app.Find<QLineEdit>("txtTitle")->text(), "");
    EXPECT_TRUE(app.Find<QLineEdit>("txtTitle")->isReadOnly());
    EXPECT_EQ(app.Find<QPlainTextEdit>("txtDescript")->toPlainText(), "");
    EXPECT_TRUE(app.Find<QPlainTextEdit>("txtDescript")->isReadOnly());
    EXPECT_EQ(app.Find<QListWidget>("lstFiles")->count(), 0);
    EXPECT_EQ(app.Find<QPushButton>("cmdOpen")->text(), "Select Mod");
    EXPECT_EQ(app.Find<QCheckBox>("chkBackup")->text(), "Backup Files Before Patching");
    EXPECT_TRUE(app.Find<QCheckBox>("chkBackup")->isChecked());
    EXPECT_EQ(app.Find<QPushButton>("cmdMOD")->text(), "Error");
    EXPECT_FALSE(app.Find<QPushButton>("cmdMOD")->isEnabled());
}

TEST(FrmMainWindow, HasAFixedSizeAndNoMaximiseButton) {
    Installer app;
    FrmMain& w = app.Make();
    w.show();
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    // Equal minimum and maximum sizes leave the user no other size to drag the window to.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    // The longest status line fits without being cut.
    auto* status = app.Find<QLabel>("lblStat");
    status->setText(kStatusPartial);
    // Setting the text only posts a layout request; the label gets its new width once the events
    // are handled.
    QApplication::processEvents();
    EXPECT_GE(status->width(), status->fontMetrics().horizontalAdvance(kStatusPartial));
    EXPECT_LE(status->geometry().right(), w.width());
}

TEST(FrmMainWindow, NamesEachBoxByItsLabelAndTabsInLayoutOrder) {
    Installer app;
    FrmMain& w = app.Make();
    EXPECT_EQ(AccessibleName(app.Find<QLineEdit>("txtTitle")), "Mod Title:");
    EXPECT_EQ(AccessibleName(app.Find<QPlainTextEdit>("txtDescript")), "Description:");
    EXPECT_EQ(AccessibleName(app.Find<QListWidget>("lstFiles")), "Files Affected:");
    EXPECT_EQ(AccessibleName(app.Find<QLabel>("lblStat")), "Mod Status:    No mod loaded.");
    EXPECT_EQ(AccessibleName(app.Find<QPushButton>("cmdOpen")), "Select Mod");
    EXPECT_EQ(AccessibleName(app.Find<QCheckBox>("chkBackup")), "Backup Files Before Patching");
    EXPECT_EQ(AccessibleName(app.Find<QPushButton>("cmdMOD")), "Error");
    EXPECT_EQ(app.Find<QLabel>("Label3")->buddy(), app.Find<QListWidget>("lstFiles"));

    // Follows the focus chain, a ring through the window's widgets, once round from the title;
    // widgets that Tab skips, such as labels, are left out. The limit of 20 names is a second way
    // out, should the title not come round again.
    QStringList order;
    QWidget* start = app.Find<QLineEdit>("txtTitle");
    for (QWidget* at = start; order.size() < 20;) {
        if (at->focusPolicy() & Qt::TabFocus)
            order << at->objectName();
        at = at->nextInFocusChain();
        if (at == start)
            break;
    }
    EXPECT_EQ(order, (QStringList{"txtTitle", "txtDescript", "lstFiles", "cmdOpen", "cmdDetails", "chkBackup",
                                  "cmdMOD"}));
    (void)w;
}

TEST(FrmMainWindow, RestoresItsPositionAndCentresEachAxisThatIsOffTheScreen) {
    const QSize screen = ScreenSize();
    const QString width = QString::number(screen.width());
    struct Row {
        QString left, top;             // empty: not stored
        int expectedLeft, expectedTop; // -1: centred
    };
    // On a screen 800 wide a Left of 800 is still restored and 801 is centred: the limit itself
    // counts as on the screen. A negative number, or a text that is no number, is treated like a
    // missing value, and the other axis keeps its own.
    const Row rows[] = {
        {"", "", -1, -1},
        {"50", "60", 50, 60},
        {"-15", "60", -1, 60},
        {QString::number(screen.width() + 1), "60", -1, 60},
        {width, "60", screen.width(), 60},
        {"50", QString::number(screen.height() + 1), 50, -1},
        {"left", "60", -1, 60},
    };
    for (const Row& row : rows) {
        Installer app;
        if (!row.left.isEmpty())
            app.settings.Set("Left", row.left.toStdString());
        if (!row.top.isEmpty())
            app.settings.Set("Top", row.top.toStdString());
        FrmMain& w = app.Make();
        w.show();
        // The size with its frame, read once the window is shown; pos() counts from the frame's
        // corner too.
        const QSize outer = w.frameGeometry().size();
        EXPECT_EQ(w.pos().x(),
                  row.expectedLeft < 0 ? Centred(screen.width(), outer.width()) : row.expectedLeft)
            << "Left=" << row.left.toStdString();
        EXPECT_EQ(w.pos().y(),
                  row.expectedTop < 0 ? Centred(screen.height(), outer.height()) : row.expectedTop)
            << "Top=" << row.top.toStdString();
    }
}

// The window is moved away from the stored 70 and 40, so 90 and 55 in the log can only be its
// position at the close. The log is emptied just before, and comparing it whole shows that nothing
// else is saved.
TEST(FrmMainWindow, ClosingStoresLeftThenTop) {
    Installer app;
    app.settings.Set("Left", "70");
    app.settings.Set("Top", "40");
    FrmMain& w = app.Make();
    w.show();
    w.move(90, 55);
    app.settings.log.clear();
    w.close();
    EXPECT_EQ(app.settings.log, (std::vector<std::string>{"save Left=90", "save Top=55"}));
}

// The scripted dialog answers the click with the patch's path. The edited file is listed before
// the created one, which carries a prefix.
TEST(FrmMainWindow, ChosenPatchIsShownInTheOrderLoaded) {
    ExampleCopy example;
    Installer app;
    app.ShowOn(example.game);
    app.dialogs.answers = {example.patch};
    QTest::mouseClick(app.Find<QPushButton>("cmdOpen"), Qt::LeftButton);
    EXPECT_EQ(app.settings.Stored("ModPath"), example.patch);
    EXPECT_EQ(app.Find<QLineEdit>("txtTitle")->text(), "Longer Nights");
    EXPECT_EQ(app.Find<QPlainTextEdit>("txtDescript")->toPlainText(), "Nights last half as long again.");
    EXPECT_EQ(ListEntries(app.Find<QListWidget>("lstFiles")),
              (QStringList{"PROGRAM\\weather.txt", "create: PROGRAM\\nightsky.txt"}));
    EXPECT_EQ(app.Find<QLabel>("lblStat")->text(), kStatusNotInstalled);
    EXPECT_EQ(app.Find<QPushButton>("cmdMOD")->text(), "Install");
    EXPECT_TRUE(app.Find<QPushButton>("cmdMOD")->isEnabled());
    EXPECT_TRUE(app.port.shown.empty());
}

// The count "abc" is no number, so the load fails, but the path is stored and the title filled in
// all the same; the status stays that of the empty window.
TEST(FrmMainWindow, InvalidPatchIsRememberedAndLeavesTheActionDisabled) {
    TempDir dir;
    const std::string broken = dir.Write("Broken.zarn", "[Info]\r\nTitle=Broken\r\nNumOperations=abc\r\n");
    Installer app;
    FrmMain& w = app.Make();
    app.dialogs.answers = {broken};
    app.Find<QPushButton>("cmdOpen")->click();
    EXPECT_EQ(app.settings.Stored("ModPath"), broken);
    EXPECT_EQ(
        app.port.Lines(),
        std::vector<std::string>{"Invalid File: Patch file is invalid. Please load a valid ZARN mod-patch."});
    EXPECT_EQ(app.Find<QLineEdit>("txtTitle")->text(), "Broken");
    EXPECT_EQ(app.Find<QLabel>("lblStat")->text(), kNoModLoaded);
    EXPECT_FALSE(app.Find<QPushButton>("cmdMOD")->isEnabled());
    (void)w;
}

// The expected texts come from a second LoadMod over the game files as the action left them, with
// a port and view of its own. It has to follow WaitForAction, or it would read files that are
// still being changed.
TEST(FrmMainWindow, ActionButtonShowsTheStatusWorkedOutAfterIt) {
    ExampleCopy example;
    Installer app;
    FrmMain& w = app.ShowOn(example.game);
    w.OpenModFile(example.patch);
    app.Find<QCheckBox>("chkBackup")->setChecked(false);
    QTest::mouseClick(app.Find<QPushButton>("cmdMOD"), Qt::LeftButton);
    w.WaitForAction();

    ScriptedPort quiet;
    LoadedMod mod;
    InstallerView now;
    LoadMod(example.patch, example.game, quiet, mod, now);
    EXPECT_EQ(app.Find<QLabel>("lblStat")->text(), QString::fromStdString(now.Status));
    EXPECT_EQ(app.Find<QPushButton>("cmdMOD")->text(), QString::fromStdString(now.Action));
    EXPECT_EQ(app.Find<QPushButton>("cmdMOD")->isEnabled(), now.Enabled);
    EXPECT_FALSE(std::filesystem::exists(example.dir.path() / "game/PROGRAM/weather.txt.bak"))
        << "no backup when the box is not ticked";
}

TEST(FrmMainWindow, DroppedPatchOpensAsIfChosen) {
    ExampleCopy example;
    Installer app;
    FrmMain& w = app.ShowOn(example.game);
    Drop(&w, QString::fromStdString(example.patch));
    EXPECT_EQ(app.settings.Stored("ModPath"), example.patch);
    EXPECT_EQ(app.Find<QLabel>("lblStat")->text(), kStatusNotInstalled);
    // The next open dialog proposes it, as after a choice there.
    QTest::mouseClick(app.Find<QPushButton>("cmdOpen"), Qt::LeftButton);
    ASSERT_EQ(app.dialogs.requests.size(), 1u);
    EXPECT_EQ(app.dialogs.requests[0].fileName, example.patch);
}

#ifndef _WIN32
// Folders unpacked from Windows archives keep 8-bit names that are no valid UTF-8: the path travels
// as its bytes from the drop (or the command line) to LoadMod and the stored ModPath.
TEST(FrmMainWindow, PatchInAFolderWhoseNameIsNoValidTextOpensFromADropAndAtStart) {
    ExampleCopy example;
    // In UTF-8 the byte E9 needs two continuation bytes after it and FC does not occur, so neither
    // name can be decoded. The second hex escape ends at "n", which is no hex digit.
    const std::filesystem::path folder = example.dir.path() / "mods" / "Caf\xE9" / "Gr\xFCn";
    std::filesystem::create_directories(folder);
    std::filesystem::copy(example.patch, folder / "Longer.zarn");
    std::filesystem::copy(example.dir.path() / "LongerNights" / "NightSky", folder / "NightSky",
                          std::filesystem::copy_options::recursive);
    const std::string patch = (folder / "Longer.zarn").string();

    Installer app;
    FrmMain& w = app.ShowOn(example.game);
    QMimeData data; // as a file manager sends it: every byte of the name percent-encoded
    // The slash is exempt from the encoding so that the path keeps its parts: the byte E9 travels
    // as %E9, the "/" after it as itself.
    data.setData("text/uri-list",
                 "file://" + QByteArray::fromStdString(patch).toPercentEncoding("/") + "\r\n");
    Drop(&w, data);
    EXPECT_EQ(app.settings.Stored("ModPath"), patch);
    EXPECT_EQ(app.Find<QLabel>("lblStat")->text(), kStatusNotInstalled);
    EXPECT_TRUE(app.port.shown.empty());

    // Fresh settings, so the ModPath checked below can only come from OpenAtStart, not from the
    // drop.
    Installer again;
    again.settings.Set("GamePath", example.game);
    FrmMain& started = again.Make();
    started.show();
    started.OpenAtStart(patch);
    EXPECT_EQ(again.settings.Stored("ModPath"), patch);
    EXPECT_EQ(again.Find<QLabel>("lblStat")->text(), kStatusNotInstalled);
}
#endif

TEST(FrmMainWindow, ShowsTheGameDirectoryDialogOnlyWithoutTheExecutable) {
    ExampleCopy example;
    {
        Installer app;
        FrmMain& w = app.ShowOn(example.game);
        EXPECT_EQ(w.GamePathDialog(), nullptr);
    }
    Installer app;
    // No GamePath is stored here; the directory handed to Make does not by itself count as the
    // game being found.
    FrmMain& w = app.Make(example.game);
    EXPECT_EQ(w.GamePathDialog(), nullptr) << "shown with the window, not before";
    w.show();
    FrmPath* dialog = w.GamePathDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->parentWidget(), &w);
    EXPECT_EQ(dialog->windowTitle(), "Select Game Directory");
    EXPECT_TRUE(w.isEnabled());
}

TEST(FrmMainWindow, PatchGivenAtStartOpensOnceTheGameDirectoryIsChosen) {
    ExampleCopy example;
    Installer app;
    FrmMain& w = app.Make(example.game);
    w.show();
    w.OpenAtStart(example.patch);
    EXPECT_TRUE(app.port.shown.empty()) << "not checked against a game directory without the game";
    EXPECT_EQ(app.Find<QLabel>("lblStat")->text(), kNoModLoaded);
    // Select is pressed without opening another folder, so the dialog has to stand on example.game
    // already; the waiting patch is loaded within this click.
    QTest::mouseClick(w.GamePathDialog()->findChild<QPushButton*>("cmdSelect"), Qt::LeftButton);
    EXPECT_EQ(app.settings.Stored("ModPath"), example.patch);
    EXPECT_EQ(app.Find<QLabel>("lblStat")->text(), kStatusNotInstalled);
}

TEST(FrmMainWindow, PatchGivenAtStartOpensAtOnceWhenTheGameIsFound) {
    ExampleCopy example;
    Installer app;
    FrmMain& w = app.ShowOn(example.game);
    w.OpenAtStart(example.patch);
    EXPECT_EQ(app.Find<QLabel>("lblStat")->text(), kStatusNotInstalled);
}
