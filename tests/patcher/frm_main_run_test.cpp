#include "gui_fixture.h"
#include "patch_text.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace zarn;
using namespace zarn::test;

namespace {

// What the window showed when a box came.
struct Seen {
    std::string box;
    QString title, description;
    QStringList list;
    QString status, caption;
    bool enabled;
};

// Records, with each box, what the window's controls showed at that moment.
void WatchControls(Installer& app, std::vector<Seen>& seen) {
    app.port.onShow = [&app, &seen](const std::string& text) {
        QStringList list;
        const auto* files = app.Find<QListWidget>("lstFiles");
        for (int i = 0; i < files->count(); ++i)
            list << files->item(i)->text();
        seen.push_back({text, app.Find<QLineEdit>("txtTitle")->text(),
                        app.Find<QPlainTextEdit>("txtDescript")->toPlainText(), list,
                        app.Find<QLabel>("lblStat")->text(), app.Find<QPushButton>("cmdMOD")->text(),
                        app.Find<QPushButton>("cmdMOD")->isEnabled()});
    };
}

// The example's mod-patch is open; then one whose second operation names a missing file.
TEST(FrmMainLiveView, TheFileNotFoundBoxStandsOverTheNewTitleAndTheListSoFar) {
    ExampleCopy example;
    Installer app;
    app.settings.Set("GamePath", example.game);
    FrmMain& w = app.Make();
    w.show();
    w.OpenModFile(example.patch);
    std::vector<Seen> seen;
    WatchControls(app, seen);
    const std::string missing = example.dir.Write(
        "Missing.zarn", "[Info]\r\nTitle=Missing\r\nDescription=Second file gone\r\nNumOperations=2\r\n"
                        "NumCreate=0\r\nFileName1=PROGRAM\\globals.c\r\nFileName2=PROGRAM\\gone.txt\r\n\r\n" +
                            Block("Search", 1, "int") + Block("Replace", 1, "long") +
                            Block("Search", 2, "a") + Block("Replace", 2, "b"));
    w.OpenModFile(missing);

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].box.rfind("The file \"", 0), 0u) << seen[0].box;
    EXPECT_EQ(seen[0].title, "Missing");
    EXPECT_EQ(seen[0].description, "Second file gone");
    EXPECT_EQ(seen[0].list, QStringList{"PROGRAM\\globals.c"});
    EXPECT_EQ(seen[0].status, kStatusNotInstalled) << "the status comes after the box";
    EXPECT_EQ(seen[0].caption, "Install");
    EXPECT_EQ(app.Find<QLabel>("lblStat")->text(), kStatusFileNotFound);
    EXPECT_EQ(app.Find<QPushButton>("cmdMOD")->text(), "Error");
    EXPECT_FALSE(app.Find<QPushButton>("cmdMOD")->isEnabled());
}

TEST(FrmMainLiveView, TheInvalidFileBoxStandsOverTheNewTitleAndTheEarlierList) {
    ExampleCopy example;
    Installer app;
    app.settings.Set("GamePath", example.game);
    FrmMain& w = app.Make();
    w.show();
    w.OpenModFile(example.patch);
    std::vector<Seen> seen;
    WatchControls(app, seen);
    w.OpenModFile(
        example.dir.Write("Broken.zarn", "[Info]\r\nTitle=Broken\r\nDescription=B\r\nNumOperations=abc\r\n"));

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, "Broken");
    EXPECT_EQ(seen[0].list, (QStringList{"PROGRAM\\weather.txt", "create: PROGRAM\\nightsky.txt"}));
    EXPECT_EQ(seen[0].status, kStatusNotInstalled);
    // The run leaves the status as it was and the action disabled.
    EXPECT_EQ(app.Find<QLabel>("lblStat")->text(), kStatusNotInstalled);
    EXPECT_EQ(app.Find<QPushButton>("cmdMOD")->text(), "Install");
    EXPECT_FALSE(app.Find<QPushButton>("cmdMOD")->isEnabled());
}

} // namespace
