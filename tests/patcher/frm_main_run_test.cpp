#include "gui_fixture.h"
#include "patch_text.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <chrono>
#include <gtest/gtest.h>
#include <semaphore>
#include <thread>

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
    FrmMain& w = app.ShowOn(example.game);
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
    FrmMain& w = app.ShowOn(example.game);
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

// The install runs away from the window's thread: the click returns at once, with the window busy and
// the controls that would start another run disabled; its progress dialog names the file being
// written; its box comes on the window's thread, over the running action; a close meanwhile waits
// for the action to end.
TEST(FrmMainRun, InstallRunsAwayFromTheWindowAndAClosingWaitsForIt) {
    GatedWork work;
    ExampleCopy example;
    Installer app;
    app.settings.Set("GamePath", example.game);
    FrmMain& w = app.Make();
    work.holdAt = 2; // the support directory comes first
    w.SetWorkPort(work);
    w.SetProgressDelay(0);
    w.show();
    w.OpenModFile(example.patch);
    const std::string before = example.dir.Read("game/PROGRAM/weather.txt");
    struct Box {
        std::string text;
        bool onWindowThread, busy, progressShown;
    };
    std::vector<Box> boxes;
    app.port.onShow = [&](const std::string& text) {
        const auto* progress = w.findChild<QProgressDialog*>("dlgProgress");
        boxes.push_back(
            {text, QThread::currentThread() == w.thread(), w.Busy(), progress && progress->isVisible()});
    };

    QTest::mouseClick(app.Find<QPushButton>("cmdMOD"), Qt::LeftButton);
    EXPECT_TRUE(w.Busy());
    EXPECT_EQ(w.cursor().shape(), Qt::BusyCursor);
    for (const char* name : {"cmdMOD", "cmdOpen", "cmdDetails"})
        EXPECT_FALSE(app.Find<QPushButton>(name)->isEnabled()) << name;
    QCoreApplication::processEvents();
    auto* progress = w.findChild<QProgressDialog*>("dlgProgress");
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(example.dir.Read("game/PROGRAM/weather.txt"), before) << "the action waits at its gate";

    app.settings.log.clear();
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible()) << "the window stays while the action runs";
    EXPECT_TRUE(app.settings.log.empty());

    work.start.release();
    ASSERT_TRUE(work.told.try_acquire_for(std::chrono::seconds(30)));
    QCoreApplication::processEvents();
    EXPECT_TRUE(progress->labelText().startsWith("Installing...\n")) << progress->labelText().toStdString();
    // The game file by its name in the game directory.
    EXPECT_TRUE(progress->labelText().endsWith(QString("\nPROGRAM") + QDir::separator() + "weather.txt"))
        << progress->labelText().toStdString();
    work.go.release();
    w.WaitForAction();

    EXPECT_NE(work.thread, std::this_thread::get_id());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Install Completed");
    EXPECT_TRUE(boxes[0].onWindowThread);
    EXPECT_TRUE(boxes[0].busy);
    EXPECT_FALSE(boxes[0].progressShown) << "the dialog steps aside for a box";
    EXPECT_NE(example.dir.Read("game/PROGRAM/weather.txt"), before);
    EXPECT_EQ(work.files.size(), 3u) << "support directory, edited file, created file";
    // Closed once the action and the LoadMod after it had ended.
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(app.settings.log, (std::vector<std::string>{"save Left=" + std::to_string(w.pos().x()),
                                                          "save Top=" + std::to_string(w.pos().y())}));
    EXPECT_EQ(app.Find<QLabel>("lblStat")->text(), kStatusAlreadyInstalled);
    EXPECT_FALSE(w.Busy());
    EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);
    EXPECT_FALSE(progress->isVisible());
}

// An un-install on the window's own runner: its boxes come one after the other on the window's
// thread, in the order the action gives them, while it runs; the window shows the status after it.
TEST(FrmMainRun, UninstallBoxesComeOnTheWindowsThreadInTheirOrder) {
    ExampleCopy example;
    const std::string patch = example.dir.Write(
        "Trim.zarn", "[Info]\r\nTitle=Trim\r\nDescription=D\r\nNumOperations=2\r\nNumCreate=0\r\n"
                     "FileName1=PROGRAM\\globals.c\r\nFileName2=PROGRAM\\weather.txt\r\n\r\n" +
                         Block("Search", 1, "int maxShips = 12;") +
                         Block("Replace", 1, "int maxShips = 20;") +
                         Block("Search", 2, "int rainChance = 20;") + Block("Replace", 2, ""));
    Installer app;
    FrmMain& w = app.ShowOn(example.game);
    w.OpenModFile(patch);
    app.Find<QCheckBox>("chkBackup")->setChecked(false);
    app.Find<QPushButton>("cmdMOD")->click();
    w.WaitForAction();
    ASSERT_EQ(app.Find<QPushButton>("cmdMOD")->text(), "Un-Install");

    std::vector<std::pair<std::string, bool>> boxes; // text, and whether on the window's thread
    app.port.onShow = [&](const std::string& text) {
        boxes.emplace_back(text, QThread::currentThread() == w.thread() && w.Busy());
    };
    app.Find<QPushButton>("cmdMOD")->click();
    w.WaitForAction();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].first.rfind("Search & Replace operation #2 deletes text.", 0), 0u) << boxes[0].first;
    EXPECT_EQ(boxes[1].first, "Un-Install Completed");
    EXPECT_TRUE(boxes[0].second && boxes[1].second);
    EXPECT_EQ(app.Find<QLabel>("lblStat")->text(), kStatusPartial);
    EXPECT_NE(example.dir.Read("game/PROGRAM/globals.c").find("int maxShips = 12;"), std::string::npos);
}
