/*
 * Drives the dialog that asks for the game directory with keys and clicks, as a user would.
 * GamePathDialog builds the scene that most tests share: temporary folders, an Installer on
 * scripted ports, the shown main window and the dialog it brought up. The tests then read the
 * outcome from the recorded message boxes, the settings store and the main window's logic. A
 * scripted answer is put into the port before the action that raises its box.
 */
#include "gui_fixture.h"
#include "patcher/ui/dir_list_box.h"
#include "patcher/ui/frm_path.h"

#include <QAccessible>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace zarn;
using namespace zarn::test;

namespace {

// The main window started without the game found, so that the game directory dialog is up; it
// starts in a folder without the executable that holds the game directory "game".
struct GamePathDialog {
    TempDir dir;
    // Members are initialised in the order of their declaration, so `dir` has to stand before the
    // paths built from it.
    std::string start = dir.str();
    std::string game = (dir.path() / "game").string();
    // Destroyed before `dir`, as members go in reverse order, so the window is gone before its
    // folder is.
    Installer app;
    FrmMain* main = nullptr;
    // Turns null when the dialog is deleted, so a test can still ask about it after closing.
    QPointer<FrmPath> dialog;

    GamePathDialog() {
        dir.Write("game/ENGINE.exe", "");
        dir.Write("game/PROGRAM/weather.txt", "");
        // Nothing creates "nowhere", so the stored path fails and the dialog comes up. It has to
        // be stored before the window starts. The tests that expect no change compare with it
        // later.
        app.settings.Set("GamePath", (dir.path() / "nowhere").string());
        main = &app.Make(start);
        main->show();
        dialog = main->GamePathDialog();
    }
    DirListBox* Dir1() const { return dialog->findChild<DirListBox*>("Dir1"); }
    QComboBox* Drive1() const { return dialog->findChild<QComboBox*>("Drive1"); }
    QPushButton* Button(const char* name) const { return dialog->findChild<QPushButton*>(name); }
    void Click(const char* name) const { QTest::mouseClick(Button(name), Qt::LeftButton); }
};

// The widgets that Tab reaches, from `start` on.
QStringList TabOrder(QWidget* start) {
    QStringList order;
    QWidget* at = start;
    do {
        // Widgets without a name or without Tab focus are left out of the list, but the walk goes
        // on through them.
        if ((at->focusPolicy() & Qt::TabFocus) && !at->objectName().isEmpty())
            order << at->objectName();
        // The focus chain is a ring, so the walk ends when it is back at `start`, which is itself
        // listed first if it qualifies.
        at = at->nextInFocusChain();
    } while (at != start && order.size() < 20);
    return order;
}

// The drive list's entry for a folder's place: its drive ("C:") on Windows, the root elsewhere.
QString RootOf(const std::string& folder) {
#ifdef _WIN32
    // The first two characters of "c:/temp/x" give "c:", which becomes "C:".
    return QString::fromStdString(folder.substr(0, 2)).toUpper();
#else
    (void)folder;
    return "/";
#endif
}

constexpr const char* kInvalidGamePath =
    "Invalid game path. Game executable not found. Please select proper path.";

} // namespace

TEST(FrmPathWindow, StartsInTheWorkingDirectoryWithSelectAsDefault) {
    GamePathDialog d;
    // The lines below dereference the dialog, so the test stops here if it did not come up.
    ASSERT_TRUE(d.dialog);
    EXPECT_EQ(d.Dir1()->path(), d.start);
    EXPECT_EQ(d.Drive1()->currentText(), RootOf(d.start));
    EXPECT_EQ(d.Button("cmdSelect")->text(), "Select");
    EXPECT_EQ(d.Button("cmdCancel")->text(), "Cancel");
    EXPECT_TRUE(d.Button("cmdSelect")->isDefault());
    EXPECT_EQ(d.dialog->focusWidget(), d.Dir1());
    EXPECT_EQ(TabOrder(d.Dir1()), (QStringList{"Dir1", "Drive1", "cmdCancel", "cmdSelect"}));
    // Asked of the accessibility interface, which also reports a name that Qt takes from
    // elsewhere, such as a label whose buddy the widget is.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(d.Dir1())->text(QAccessible::Name), "Folders");
    EXPECT_EQ(d.Drive1()->accessibleName(), "Drives");
}

TEST(FrmPathWindow, SelectWithTheExecutableStoresItAndCloses) {
    GamePathDialog d;
    // Making the entry current only highlights it; the Space key then opens it and moves path()
    // into it.
    d.Dir1()->setCurrentItem(d.Dir1()->FindEntry("game"));
    QTest::keyClick(d.Dir1(), Qt::Key_Space);
    ASSERT_EQ(d.Dir1()->path(), d.game);
    d.Click("cmdSelect");
    EXPECT_TRUE(d.app.port.shown.empty());
    EXPECT_EQ(d.app.settings.Stored("GamePath"), d.game);
    // The running logic has to take the new folder as well as the store.
    EXPECT_EQ(d.main->Logic().GamePath, d.game);
    // Closing may delete the dialog or only hide it, and both count as closed.
    EXPECT_TRUE(!d.dialog || !d.dialog->isVisible());
    EXPECT_TRUE(d.main->isVisible());
}

TEST(FrmPathWindow, SelectWithoutTheExecutableWarnsAndStaysOpen) {
    GamePathDialog d;
    d.Click("cmdSelect");
    // Lines() gives a box as "title: text", and this box has no title, so the line begins with ":
    // ".
    EXPECT_EQ(d.app.port.Lines(), std::vector<std::string>{std::string(": ") + kInvalidGamePath});
    EXPECT_TRUE(d.dialog->isVisible());
    // The refused folder leaves the stored value as the fixture set it.
    EXPECT_EQ(d.app.settings.Stored("GamePath"), (d.dir.path() / "nowhere").string());
}

TEST(FrmPathWindow, OpenedSubFolderIsTestedNotTheHighlightedOne) {
    GamePathDialog d;
    // Highlighted only: the dialog still stands on the start folder.
    d.Dir1()->setCurrentItem(d.Dir1()->FindEntry("game"));
    d.Click("cmdSelect");
    // The one box is the warning: the start folder has no ENGINE.exe of its own, though the
    // highlighted "game" does.
    EXPECT_EQ(d.app.port.shown.size(), 1u);
    // Opened by a double-click: that folder is tested and stored.
    QTreeWidgetItem* game = d.Dir1()->FindEntry("game");
    const QRect rect = d.Dir1()->visualItemRect(game);
    // A double-click as the system delivers it: a click, then a press reported as a double-click.
    QTest::mouseClick(d.Dir1()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseDClick(d.Dir1()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    ASSERT_EQ(d.Dir1()->path(), d.game);
    d.Click("cmdSelect");
    // Still the box of the first click, so the second Select went through without a warning.
    EXPECT_EQ(d.app.port.shown.size(), 1u);
    EXPECT_EQ(d.app.settings.Stored("GamePath"), d.game);
}

TEST(FrmPathWindow, CancelWithTheExecutableClosesWithoutStoring) {
    GamePathDialog d;
    d.Dir1()->setCurrentItem(d.Dir1()->FindEntry("game"));
    QTest::keyClick(d.Dir1(), Qt::Key_Space);
    d.Click("cmdCancel");
    // With the executable in the opened folder, Cancel closes without asking.
    EXPECT_TRUE(d.app.port.shown.empty());
    EXPECT_TRUE(!d.dialog || !d.dialog->isVisible());
    EXPECT_EQ(d.app.settings.Stored("GamePath"), (d.dir.path() / "nowhere").string());
    EXPECT_EQ(d.main->Logic().GamePath, (d.dir.path() / "nowhere").string());
}

TEST(FrmPathWindow, CancelThenOkStaysOpenOnTheSameFolder) {
    GamePathDialog d;
    d.app.port.answers = {Answer::Ok};
    d.Click("cmdCancel");
    EXPECT_EQ(d.app.port.Lines(),
              std::vector<std::string>{"Invalid Path.: You must select a valid game path to "
                                       "continue. Press 'Cancel' to exit program or 'OK' to "
                                       "try again."});
    EXPECT_TRUE(d.dialog->isVisible());
    EXPECT_EQ(d.Dir1()->path(), d.start);
    EXPECT_TRUE(d.main->isVisible());
}

TEST(FrmPathWindow, CancelThenCancelClosesTheProgramWithItsPositionStored) {
    GamePathDialog d;
    d.main->move(33, 44);
    d.app.port.answers = {Answer::Cancel};
    // Drops what the start logged, so that the log holds only what Cancel causes.
    d.app.settings.log.clear();
    d.Click("cmdCancel");
    EXPECT_FALSE(d.main->isVisible());
    EXPECT_TRUE(!d.dialog || !d.dialog->isVisible());
    // The whole log is compared, so a write of GamePath or any read on the way out would fail here
    // too.
    EXPECT_EQ(d.app.settings.log, (std::vector<std::string>{"save Left=33", "save Top=44"}));
    EXPECT_EQ(d.app.port.shown.size(), 1u) << "the dialog closes with its owner without asking again";
}

TEST(FrmPathWindow, EnterSelectsAndEscapeCancels) {
    GamePathDialog d;
    // Return pressed in the list acts as the default button, Select, and so brings its warning for
    // the start folder.
    QTest::keyClick(d.Dir1(), Qt::Key_Return);
    EXPECT_EQ(d.app.port.Lines(), std::vector<std::string>{std::string(": ") + kInvalidGamePath});
    EXPECT_EQ(d.Dir1()->path(), d.start) << "Enter does not open the highlighted folder";
    // Ok means trying again, so the dialog is still there to be checked after Escape.
    d.app.port.answers = {Answer::Ok};
    QTest::keyClick(d.dialog, Qt::Key_Escape);
    // The next line reads the second box, so the test must not go on without it.
    ASSERT_EQ(d.app.port.shown.size(), 2u);
    EXPECT_EQ(d.app.port.shown[1].title, "Invalid Path.");
    EXPECT_TRUE(d.dialog->isVisible());
}

TEST(FrmPathWindow, ClosingItsTitleBarAsksAsCancelDoes) {
    GamePathDialog d;
    d.app.port.answers = {Answer::Ok};
    d.dialog->close();
    EXPECT_EQ(d.app.port.shown.size(), 1u);
    EXPECT_TRUE(d.dialog->isVisible());
}

TEST(FrmPathWindow, PlaceThatCannotBeReadReturnsToTheDirectorysPlace) {
    TempDir dir;
    dir.Write("game/ENGINE.exe", "");
    Installer app;
    // Replaced before Make, so that the dialog finds both places when it fills its list. The
    // second is listed although CanOpen refuses it.
    app.places = ScriptedPlaces({"/", "/media/cd"});
    app.places.unreadable = {"/media/cd"};
    FrmMain& w = app.Make(dir.str());
    w.show();
    FrmPath* dialog = w.GamePathDialog();
    ASSERT_NE(dialog, nullptr);
    auto* drives = dialog->findChild<QComboBox*>("Drive1");
    drives->setCurrentIndex(drives->findText("/media/cd"));
    EXPECT_EQ(app.port.Lines(),
              std::vector<std::string>{
                  "Device not ready.: Please insert a disk into drive /media/cd and try again."});
    // The choice springs back to the place of the folder that is still open, and that folder stays
    // the same.
    EXPECT_EQ(drives->currentText(), RootOf(dir.str()));
    EXPECT_EQ(dialog->findChild<DirListBox*>("Dir1")->path(), dir.str());
}

TEST(FrmPathWindow, ClosingTheMainWindowTakesTheDialogWithIt) {
    GamePathDialog d;
    d.main->close();
    EXPECT_TRUE(!d.dialog || !d.dialog->isVisible());
    // No box at all: the question that Cancel asks is not put when the owner closes.
    EXPECT_TRUE(d.app.port.shown.empty());
}

#ifndef _WIN32
// A folder unpacked from a Windows archive keeps its 8-bit name: no valid UTF-8, no QString of its own.
TEST(FrmPathWindow, FolderWhoseNameIsNoValidTextIsListedOpenedAndStoredByItsBytes) {
    GamePathDialog d;
    // The byte E9 begins a longer sequence in UTF-8, and the "/" after it breaks that sequence
    // off.
    const std::string game = d.dir.Write("Caf\xE9/ENGINE.exe", "");
    // Cuts the 11 characters of "/ENGINE.exe" off the file's path, which leaves the folder's path
    // with its bytes as written.
    const std::string folder = game.substr(0, game.size() - std::string("/ENGINE.exe").size());
    d.Dir1()->ShowPath(d.start); // listed anew, now that the folder is there
    QTreeWidgetItem* item = d.Dir1()->FindEntry(QString::fromUtf8("Caf\xEF\xBF\xBD")); // shown as "Caf�"
    ASSERT_NE(item, nullptr);
    d.Dir1()->setCurrentItem(item);
    QTest::keyClick(d.Dir1(), Qt::Key_Space);
    // The path has the byte E9 again, which the shown text no longer holds, so it cannot have been
    // built from that text.
    ASSERT_EQ(d.Dir1()->path(), folder);
    d.Click("cmdSelect");
    EXPECT_TRUE(d.app.port.shown.empty());
    EXPECT_EQ(d.app.settings.Stored("GamePath"), folder);
    EXPECT_EQ(d.main->Logic().GamePath, folder);
}
#endif
