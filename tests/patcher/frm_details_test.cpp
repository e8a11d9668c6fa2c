#include "gui_fixture.h"
#include "patcher/ui/frm_details.h"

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
    for (QTextBlock b = diff->document()->begin(); b.isValid(); b = b.next())
        if (b.text().startsWith(prefix))
            return b.blockFormat().background().color();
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
    app.settings.Set("GamePath", example.game);
    FrmMain& w = app.Make();
    w.show();
    w.OpenModFile(example.patch);
    QTest::mouseClick(app.Find<QPushButton>("cmdDetails"), Qt::LeftButton);

    FrmDetails* details = w.DetailsWindow();
    ASSERT_NE(details, nullptr);
    EXPECT_TRUE(details->isVisible());
    EXPECT_FALSE(details->isModal());
    EXPECT_EQ(details->parentWidget(), &w);
    EXPECT_EQ(details->findChild<QLabel*>("lblAction")->text(), "What Install would change:");
    auto* list = details->findChild<QTreeWidget*>("lstDetails");
    EXPECT_EQ(Rows(list), (std::vector<QStringList>{
                              {"1", "PROGRAM\\weather.txt", "will be applied"},
                              {"1", "create: PROGRAM\\nightsky.txt", "will be created"},
                              {"", "support: NightSky", "1 file to copy"},
                          }));

    auto* diff = details->findChild<QTextEdit*>("txtDiff");
    EXPECT_TRUE(diff->isReadOnly());
    EXPECT_TRUE(
        diff->toPlainText().startsWith("--- PROGRAM/weather.txt\n+++ PROGRAM/weather.txt\n@@ -1,4 +1,4 @@"))
        << diff->toPlainText().toStdString();
    EXPECT_EQ(LineColour(diff, "-float nightLength"), FrmDetails::RemovedColour());
    EXPECT_EQ(LineColour(diff, "+float nightLength"), FrmDetails::AddedColour());
    EXPECT_NE(LineColour(diff, " int rainChance"), FrmDetails::AddedColour());

    list->setCurrentItem(list->topLevelItem(2));
    EXPECT_EQ(diff->toPlainText(), "--- /dev/null\n+++ RESOURCE/Sky/stars.txt\n@@ -0,0 +1,2 @@\n"
                                   "+starColour = white\n+starSize = 2");

    // After the install the open window shows the new state.
    QTest::mouseClick(app.Find<QPushButton>("cmdMOD"), Qt::LeftButton);
    EXPECT_EQ(Rows(list), (std::vector<QStringList>{
                              {"1", "PROGRAM\\weather.txt", "in place"},
                              {"1", "create: PROGRAM\\nightsky.txt", "exists"},
                              {"", "support: NightSky", "1 file to copy"},
                          }));
    EXPECT_EQ(details->findChild<QLabel*>("lblAction")->text(), "What Un-Install would change:");
    list->setCurrentItem(list->topLevelItem(0));
    EXPECT_EQ(LineColour(diff, "-float nightLength = 12.0;"), FrmDetails::RemovedColour());
}

#ifndef _WIN32
// The rows name the files as the mod-patch does, in its code page; the diff's file lines as the file
// system does, in UTF-8; its text lines are the file's own 8-bit text.
TEST(FrmDetailsWindow, NamesOfTheRowsAndOfTheDiffAreEachReadByTheirOwnRule) {
    ScopedLocale french("fr_FR.UTF-8");
    TempDir dir;
    dir.Write("game/ENGINE.exe", "");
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
    EXPECT_EQ(details->findChild<QTextEdit*>("txtDiff")->toPlainText(),
              QString::fromUtf8("--- PROGRAM/Café.txt\n+++ PROGRAM/Café.txt\n@@ -1 +1 @@\n-nuit = 8; // été\n"
                                "+nuit = 12; // été"));
}
#endif
