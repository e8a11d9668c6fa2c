/*
 * Runs the main window against scripted messages, dialogs and an in-memory settings store, and
 * checks what reaches the widgets, the draft and the saved file. A test prepares settings first,
 * calls Start, fills the boxes and clicks. Add Entry moves the texts into the draft, and Save
 * Patch writes the draft with the title dialog's texts to the path queued in dialogs. A refusal
 * shows up in messages.shown and leaves the draft as it was.
 */
#include "maker/ui/frm_descript.h"
#include "maker/ui/frm_findings.h"
#include "maker/ui/frm_main.h"
#include "maker_test_support.h"
#include "qt_application.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace zarn;
using namespace zarn::test;

namespace {

// The window is declared after the ports and is therefore destroyed before them.
struct MainWindowFixture : ::testing::Test {
    ScriptedPort messages;
    ScriptedFileDialog dialogs;
    MemorySettingsStore settings;
    std::unique_ptr<FrmMain> window;

    // Called by each test instead of SetUp, because the window reads the stored settings when it
    // is built. A second call replaces the window with a new one. The width is passed in twips, 15
    // to the pixel, so 1280 pixels become 19200.
    void Start(int screenPixels = 1280) {
        window = std::make_unique<FrmMain>(
            MakerPorts{messages, dialogs, settings, "/opt/maker", screenPixels * 15});
        window->show();
    }
    // Replaces the whole text at once without key events. Tests about the keyboard use
    // QTest::keyClicks instead.
    void Type(QPlainTextEdit* box, const QString& text) { box->setPlainText(text); }
};

} // namespace

TEST_F(MainWindowFixture, StartsInSearchAndReplaceModeWithTheTitleDialogInFront) {
    Start();
    EXPECT_EQ(window->windowTitle(), QString::fromStdString("Zarnholt MOD-Patch Maker v" + CaptionVersion()));
    EXPECT_TRUE(window->optSearch->isChecked());
    // Qt shows a doubled ampersand as one; a single one would mark a shortcut key.
    EXPECT_EQ(window->optSearch->text(), "Search && Replace");
    EXPECT_EQ(window->Label1->text(), "Text to Search For:");
    EXPECT_EQ(window->Label2->text(), "Text to Replace With:");
    EXPECT_EQ(window->Label3->text(), "File to edit (ie. PROGRAM\\globals.c):");
    EXPECT_EQ(window->lblEntries->text(), "Entries: 0");
    EXPECT_TRUE(window->txtSearch->toPlainText().isEmpty());
    EXPECT_TRUE(window->txtReplace->toPlainText().isEmpty());
    EXPECT_TRUE(window->txtFile->text().isEmpty());
    EXPECT_TRUE(window->txtReplace->isVisible());
    EXPECT_TRUE(window->frmDescript->isVisible());
    EXPECT_EQ(window->frmDescript->parentWidget(), window.get());
    // The dialog remembers its focus widget even when the platform does not make it the active
    // window, so this holds without a window manager.
    EXPECT_EQ(window->frmDescript->focusWidget(), window->frmDescript->txtTitle);
    EXPECT_EQ(window->SaveDialog().initDir, "/opt/maker") << "no ModPath stored: the program's folder";
    EXPECT_EQ(window->txtSearch->accessibleName(), "Text to Search For:");
    EXPECT_EQ(window->txtFile->accessibleName(), "File to edit (ie. PROGRAM\\globals.c):");
    // The design size, and a strip below the Editor frame for "Check Patch" under "Save Patch".
    EXPECT_EQ(window->size(), QSize(884, 378 + 34));
    // The button runs from y 382 to 407, inside the added strip from 378 to 412. Save Patch above
    // it ends at 372.
    EXPECT_EQ(window->cmdCheck->geometry(), QRect(791, 382, 85, 25));
    EXPECT_EQ(window->cmdCheck->text(), "Check Patch");
    EXPECT_EQ(window->txtSearch->geometry(), QRect(144, 10, 733, 160));
    EXPECT_EQ(window->cmdSave->geometry(), QRect(791, 347, 85, 25));
}

TEST_F(MainWindowFixture, TheSaveDialogStartsAtTheStoredModPath) {
    // The stored value is the path of a patch file, not of a folder, and is handed to the dialog
    // unchanged.
    settings.SaveSetting("ZarnModInst", "Settings", "ModPath", "/home/a/mods/Last.zarn");
    Start();
    EXPECT_EQ(window->SaveDialog().initDir, "/home/a/mods/Last.zarn");
}

TEST_F(MainWindowFixture, ModeSwitchesHideTextsWithoutLosingThem) {
    Start();
    Type(window->txtSearch, "search");
    Type(window->txtReplace, "kept replace");
    window->txtFile->setText("PROGRAM\\x.txt");

    // Toggling without a click shows that the layout follows the checked state and not the mouse.
    window->optCreate->setChecked(true); // as the keyboard or assistive technology would toggle it
    EXPECT_EQ(window->Label1->text(), "File data:");
    EXPECT_EQ(window->Label3->text(), "File to create (ie. PROGRAM\\globals.c):");
    // The search box is shared by all three modes and emptied on the switch, while the replace
    // text is only hidden and comes back below.
    EXPECT_TRUE(window->txtSearch->toPlainText().isEmpty());
    // The layout's 4950 twips at 15 to the pixel. The box grows over the space of the hidden
    // replace box.
    EXPECT_EQ(window->txtSearch->height(), 330);
    EXPECT_FALSE(window->txtReplace->isVisible());
    EXPECT_FALSE(window->Label2->isVisible());
    EXPECT_FALSE(window->cmdFixReplace->isVisible());
    EXPECT_EQ(window->txtSearch->accessibleName(), "File data:");

    QTest::mouseClick(window->optCopy, Qt::LeftButton);
    EXPECT_TRUE(window->optCopy->isChecked());
    EXPECT_EQ(window->Label1->text(), "");
    EXPECT_EQ(window->Label3->text(), "Path to Copy (ie. MODTitle):");
    // The box now shows help and not input, so it must not be edited.
    EXPECT_TRUE(window->txtSearch->isReadOnly());
    EXPECT_TRUE(window->txtSearch->toPlainText().startsWith("The 'Copy Directory' function"));
    EXPECT_TRUE(window->txtSearch->toPlainText().endsWith("one copy operation per patch file."));
    EXPECT_EQ(window->txtFile->text(), "PROGRAM\\x.txt");
    EXPECT_EQ(window->txtFile->accessibleName(), "Path to Copy (ie. MODTitle):");
    // Label1 is empty in this mode, so the accessible name has to come from somewhere else.
    EXPECT_EQ(window->txtSearch->accessibleName(), "Copy Directory")
        << "the help text has no label of its own";
    EXPECT_TRUE(window->cmdFixSearch->isVisible());

    window->optSearch->setChecked(true);
    EXPECT_FALSE(window->txtSearch->isReadOnly());
    // The help text must be gone, or the next Add Entry would take it as the text to search for.
    EXPECT_TRUE(window->txtSearch->toPlainText().isEmpty());
    EXPECT_EQ(window->txtSearch->height(), 160);
    EXPECT_TRUE(window->txtReplace->isVisible());
    EXPECT_EQ(window->txtReplace->toPlainText(), "kept replace");
    EXPECT_EQ(window->Label1->text(), "Text to Search For:");
}

TEST_F(MainWindowFixture, NarrowScreenGetsTheCompactLayout) {
    // The limit lies between the two starts: 1024 pixels are 15360 twips and keep the normal
    // layout, 1023 are 15345 and get the compact one.
    Start(1024);
    EXPECT_FALSE(window->IsCompact());
    Start(1023);
    EXPECT_TRUE(window->IsCompact());
    EXPECT_EQ(window->width(), 750);
    EXPECT_EQ(window->txtSearch->width(), 599);
    EXPECT_EQ(window->txtReplace->width(), 599);
    EXPECT_EQ(window->txtFile->geometry(), QRect(200, 349, 270, 21));
    EXPECT_DOUBLE_EQ(window->txtFile->font().pointSizeF(), 8);
    EXPECT_LE(window->Label3->font().pointSizeF(), 8);
    // The file field ends at 200 + 270 = 470, which leaves a gap of 7 pixels.
    EXPECT_EQ(window->cmdAdd->x(), 477);
    EXPECT_EQ(window->cmdSave->x(), 657);
    // Child positions are relative to Frame1. Qt's right() is x + width - 1, so the last column
    // allowed is the window's width less one.
    for (QWidget* control : window->Frame1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_LE(control->geometry().right(), window->width() - 1) << control->objectName().toStdString();
}

TEST_F(MainWindowFixture, AddEntryFromTheKeyboardAlone) {
    Start();
    window->activateWindow();
    window->txtSearch->setFocus();
    QTest::keyClicks(window->txtSearch, "float a = 1;");
    // Tab must move on to the next control and not insert a tab character, or the keyboard could
    // not leave the text box.
    QTest::keyClick(window->txtSearch, Qt::Key_Tab);
    EXPECT_EQ(window->focusWidget(), window->txtReplace);
    QTest::keyClicks(window->txtReplace, "float a = 2;");
    QTest::keyClick(window->txtReplace, Qt::Key_Tab);
    QTest::keyClicks(window->txtFile, "PROGRAM\\a.c");
    QTest::keyClick(window->txtFile, Qt::Key_Tab);
    ASSERT_EQ(window->focusWidget(), window->cmdAdd);
    // Space presses the focused button.
    QTest::keyClick(window->cmdAdd, Qt::Key_Space);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(window->lblEntries->text(), "Entries: 1");
    EXPECT_TRUE(window->txtSearch->toPlainText().isEmpty());
    EXPECT_TRUE(window->txtReplace->toPlainText().isEmpty());
    // The file name stays for a further entry in the same file; only the two texts are cleared.
    EXPECT_EQ(window->txtFile->text(), "PROGRAM\\a.c");
    EXPECT_EQ(window->Draft().SearchFiles.at(1), "PROGRAM\\a.c");
}

TEST_F(MainWindowFixture, MultiLineTextsReachTheDraftWithCrLf) {
    Start();
    Type(window->txtSearch, "line 1\nline 2\n");
    window->txtFile->setText("f");
    window->cmdAdd->click();
    EXPECT_EQ(window->Draft().EntriesText,
              "\r\n[Search1]\r\n**Begin**\r\nline 1\r\nline 2\r\n\r\n**End**\r\n\r\n"
              "[Replace1]\r\n**Begin**\r\n\r\n**End**\r\n\r\n");
}

TEST_F(MainWindowFixture, RefusedEntryLeavesEveryControlAsItWas) {
    Start();
    // A replace text without a search text is refused, and what was typed must survive so that the
    // user can complete it.
    Type(window->txtReplace, "only a replace text");
    window->txtFile->setText("f");
    window->cmdAdd->click();
    EXPECT_EQ(messages.Lines(),
              std::vector<std::string>{"No SearchText: You must enter some text to search for!"});
    EXPECT_EQ(window->txtReplace->toPlainText(), "only a replace text");
    EXPECT_EQ(window->lblEntries->text(), "Entries: 0");
}

TEST_F(MainWindowFixture, CopyDirectoryEntryDisablesItsOptionAndReturnsToSearch) {
    Start();
    window->optCopy->setChecked(true);
    window->txtFile->setText("NightSky");
    window->cmdAdd->click();
    // A patch holds at most one copy operation, so the option is closed once it is used and the
    // window falls back to search mode.
    EXPECT_FALSE(window->optCopy->isEnabled());
    EXPECT_TRUE(window->optSearch->isChecked());
    EXPECT_TRUE(window->txtSearch->toPlainText().isEmpty());
    EXPECT_FALSE(window->txtSearch->isReadOnly());
    EXPECT_EQ(window->txtFile->text(), "NightSky");
    EXPECT_EQ(window->lblEntries->text(), "Entries: 1");
    EXPECT_EQ(window->Draft().CopyDirPath, "NightSky");
}

TEST_F(MainWindowFixture, FixSpacingChangesOnlyTheBox) {
    Start();
    Type(window->txtSearch, "a       b");
    window->cmdFixSearch->click();
    // Three spaces become one tab and a remainder stays: 7 spaces are 3 + 3 + 1, giving two tabs
    // and a space.
    EXPECT_EQ(window->txtSearch->toPlainText(), "a\t\t b");
    Type(window->txtReplace, "   x");
    window->cmdFixReplace->click();
    EXPECT_EQ(window->txtReplace->toPlainText(), "\tx");
    // The button edits the box alone; nothing reaches the draft before Add Entry.
    EXPECT_EQ(window->Draft(), PatchDraft{});
}

TEST_F(MainWindowFixture, SaveThroughTheDialogWritesTheTitleDialogsTexts) {
    TempDir dir;
    Start();
    window->frmDescript->txtTitle->setText("Tall Ships: Part 1/2");
    window->frmDescript->txtDescript->setPlainText("two\nlines"); // saved while the dialog is open
    window->optCopy->setChecked(true);
    window->txtFile->setText("Sails");
    window->cmdAdd->click();
    const std::string path = (dir.path() / "ships.zarn").string();
    // Queued before the click, because the save asks the dialog while the click is still being
    // handled.
    dialogs.answers.push_back(path);
    window->cmdSave->click();
    ASSERT_EQ(dialogs.requests.size(), 1u);
    // The colon and the slash cannot stand in a file name and become hyphens. The title in the
    // patch keeps them, as the file's contents below show.
    EXPECT_EQ(dialogs.requests[0].fileName, "Tall Ships- Part 1-2");
    EXPECT_EQ(dialogs.requests[0].title, "Save As...");
    EXPECT_EQ(window->ModFileName(), path);
    EXPECT_TRUE(messages.shown.empty());
    // The description's break is written as one space although Proceed was never pressed, so the
    // save joins the lines itself. A raw break would split the Info section's Description value.
    EXPECT_EQ(ReadBytes(path),
              "[Info]\r\nTitle=Tall Ships: Part 1/2\r\nDescription=two lines\r\nNumOperations=0\r\n"
              "NumCreate=0\r\nCopyPath=Sails\r\n\r\n");
}

TEST_F(MainWindowFixture, TabWalksTheControlsInTheirFocusOrder) {
    Start();
    window->txtSearch->setFocus();
    std::vector<std::string> walked;
    // There are 11 controls and each is noted before Tab is pressed, so the twelfth round shows
    // that the walk returns to the start.
    for (int i = 0; i < 12; ++i) {
        walked.push_back(window->focusWidget()->objectName().toStdString());
        QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"txtSearch", "txtReplace", "txtFile", "cmdAdd", "cmdSave",
                                                "cmdCheck", "cmdFixSearch", "cmdFixReplace", "optSearch",
                                                "optCreate", "optCopy", "txtSearch"}));
}

TEST_F(MainWindowFixture, CheckPatchShowsTheFindingsAndBlocksNeitherAddEntryNorTheSave) {
    TempDir dir;
    // An empty ENGINE.exe makes the directory count as the game, so the entries are checked
    // against weather.txt.
    dir.Write("game/ENGINE.exe", "");
    dir.Write("game/PROGRAM/weather.txt", "a = 1;\r\n");
    settings.SaveSetting(kSettingsApp, kSettingsSection, "GamePath", dir.str() + "/game");
    Start();
    window->frmDescript->txtTitle->setText("Fix [Replace1]");
    Type(window->txtSearch, "b = 1;");
    Type(window->txtReplace, "b = 2;");
    window->txtFile->setText("PROGRAM\\weather.txt");
    window->cmdAdd->click();
    window->cmdCheck->click();

    FrmFindings* findings = window->Findings();
    ASSERT_NE(findings, nullptr);
    EXPECT_TRUE(findings->isVisible());
    EXPECT_FALSE(findings->isModal());
    EXPECT_EQ(findings->lblSummary->text().toStdString(),
              "2 errors, 0 warnings. The entries were checked against the game directory \"" + dir.str() +
                  "/game\".");
    ASSERT_EQ(findings->lstFindings->topLevelItemCount(), 2);
    EXPECT_EQ(findings->lstFindings->topLevelItem(0)->text(0), "error");
    EXPECT_EQ(findings->lstFindings->topLevelItem(0)->text(1), "operation 1");
    EXPECT_TRUE(findings->lstFindings->topLevelItem(0)->text(2).startsWith(
        "The header text \"[Replace1]\" first occurs in the Info section (line 2)"));
    EXPECT_TRUE(messages.shown.empty()) << "the check shows no message box";

    Type(window->txtSearch, "c = 1;");
    window->cmdAdd->click();
    // The second entry is counted although the patch already has errors: findings inform and do
    // not block.
    EXPECT_EQ(window->Draft().SearchCount, 2) << "Add Entry works on with the findings open";
    dialogs.answers.push_back((dir.path() / "fix.zarn").string());
    window->cmdSave->click();
    EXPECT_NE(ReadBytes(dir.path() / "fix.zarn").find("[Search2]"), std::string::npos);
}

TEST_F(MainWindowFixture, CharacterOutsideTheCodePageIsRefusedBeforeAddEntryAndSave) {
    ScopedLocale western("en_US.UTF-8");
    Start();
    // None of these Cyrillic letters exists in code page 1252. The message names the first,
    // U+043D, and counts positions from 1.
    Type(window->txtSearch, QString::fromUtf8("ночь = 8;"));
    window->txtFile->setText("PROGRAM\\weather.txt");
    window->cmdAdd->click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(
        messages.shown[0],
        (ShownMessage{"Text to Search For: The character U+043D at position 1 cannot be written in code page "
                      "1252, the 8-bit code page of mod-patches on this system.",
                      kTitleCharacterRefused, Icon::Critical, Buttons::Ok}));
    EXPECT_EQ(window->Draft(), PatchDraft{});
    EXPECT_EQ(window->txtSearch->toPlainText(), QString::fromUtf8("ночь = 8;")) << "the typed text is kept";

    // Fix Spacing must work on the text as typed. A detour through the 8-bit code page would lose
    // the letters.
    window->cmdFixSearch->click();
    EXPECT_EQ(window->txtSearch->toPlainText(), QString::fromUtf8("ночь = 8;"))
        << "Fix Spacing loses nothing";

    // Accented Latin letters do fit: each é becomes the single byte E9.
    Type(window->txtSearch, QString::fromUtf8("nuit = 8; // été"));
    window->cmdAdd->click();
    EXPECT_EQ(window->Draft().SearchCount, 1);
    EXPECT_NE(window->Draft().EntriesText.find("nuit = 8; // \xE9t\xE9\r\n"), std::string::npos)
        << "written in code page 1252";

    // Cleared so that the count below covers the save alone.
    messages.shown.clear();
    window->frmDescript->txtTitle->setText(QString::fromUtf8("Длинные ночи"));
    window->cmdSave->click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "Mod Title: The character U+0414 at position 1 cannot be written in code "
              "page 1252, the 8-bit code page of mod-patches on this system.");
    // The title is checked before the file dialog is opened, so no request was recorded.
    EXPECT_TRUE(dialogs.requests.empty()) << "nothing is saved";

#ifndef _WIN32
    // Outside Windows the code page follows the locale; on Windows it is the system's.
    ScopedLocale russian("ru_RU.UTF-8");
    messages.shown.clear();
    // An empty answer stands for a cancelled dialog. Reaching the dialog at all shows that the
    // title was accepted.
    dialogs.answers.push_back(std::nullopt);
    window->cmdSave->click();
    EXPECT_TRUE(messages.shown.empty());
    ASSERT_EQ(dialogs.requests.size(), 1u) << "under a Cyrillic locale the title fits code page 1251";
#endif
}
