/*
 * Drives the title and description dialog with simulated keys and reads back what it hands to the
 * save. Typed text passes through the widgets, and Title() and Description() return it as 8-bit
 * text with CRLF line breaks, unless Proceed has already joined the lines.
 */
#include "maker/ui/frm_descript.h"
#include "qt_application.h"
#include "test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace zarn;
using namespace zarn::test;

namespace {

struct DescriptFixture : ::testing::Test {
    ScriptedPort port;
    QWidget owner;
    // The owner widget deletes the dialog as its Qt child, so the raw pointer needs no delete.
    FrmDescript* dialog = new FrmDescript(port, &owner);
    void SetUp() override {
        owner.show();
        dialog->show();
        dialog->activateWindow();
        dialog->txtTitle->setFocus();
    }
};

} // namespace

TEST_F(DescriptFixture, ComesUpWithTitleFocusedAndProceedAsDefault) {
    EXPECT_EQ(dialog->windowTitle(), "Enter Title & Description to Proceed...");
    EXPECT_EQ(dialog->parentWidget(), &owner);
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->focusWidget(), dialog->txtTitle);
    // Being the default button is what lets Enter in the title field press Proceed.
    EXPECT_TRUE(dialog->cmdOK->isDefault());
    EXPECT_EQ(dialog->cmdOK->text(), "Proceed");
    EXPECT_EQ(dialog->Label1->text(), "Mod Title: ");
    EXPECT_EQ(dialog->Label2->text(), "Description:");
    EXPECT_EQ(dialog->txtTitle->accessibleName(), "Mod Title:");
    EXPECT_EQ(dialog->txtDescript->accessibleName(), "Description:");
}

TEST_F(DescriptFixture, EnterInTheTitlePressesProceedWhichJoinsTheLinesAndHides) {
    QTest::keyClicks(dialog->txtTitle, "Longer Nights");
    // Each line break becomes one space, so the empty line leaves two spaces after "second" and
    // the final break leaves one after "last".
    dialog->txtDescript->setPlainText("first\nsecond\n\nlast\n");
    QTest::keyClick(dialog->txtTitle, Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->Title(), "Longer Nights");
    EXPECT_EQ(dialog->Description(), "first second  last ");
    EXPECT_EQ(dialog->txtDescript->toPlainText(), "first second  last ");
}

TEST_F(DescriptFixture, CarriageReturnInTheDescriptionIsDiscardedWithABeep) {
    dialog->txtDescript->setFocus();
    QTest::keyClicks(dialog->txtDescript, "ab");
    QTest::keyClick(dialog->txtDescript, Qt::Key_Return);
    // Return and the keypad's Enter are separate key codes. Both must be swallowed, hence two
    // beeps.
    QTest::keyClick(dialog->txtDescript, Qt::Key_Enter);
    QTest::keyClicks(dialog->txtDescript, "c");
    EXPECT_EQ(dialog->txtDescript->toPlainText(), "abc");
    EXPECT_EQ(port.beeps, 2);
    // A Return passed on to the dialog would have pressed the default button and hidden it.
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(DescriptFixture, TextReachesTheSaveWithCrLfAndEveryCharacterKept) {
    // Typed text becomes 8-bit text in the code page of the locale.
    ScopedLocale western("en_US.UTF-8");
    dialog->txtDescript->setPlainText(QString::fromUtf8("no-break\u00a0space\nline two"));
    // Proceed was not pressed, so the break survives as CRLF. Qt's toPlainText() turns a no-break
    // space into a plain one, so byte A0 here shows that the character was kept.
    EXPECT_EQ(dialog->Description(), "no-break\xa0space\r\nline two");
    dialog->txtTitle->setText("one line\r\ncut here");
    // A title is a single line in the patch, so the text ends at the first break.
    EXPECT_EQ(dialog->Title(), "one line");
}
