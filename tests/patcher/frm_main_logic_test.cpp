#include "core/game_folder.h"
#include "core/game_lock.h"
#include "core/record_dir.h"
#include "patcher/frm_main_logic.h"
#include "window_fakes.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <thread>
#include <utility>

using namespace zarn;
using namespace zarn::test;

namespace {

constexpr const char* kPatch =
    "[Info]\r\nTitle=Longer Nights\r\nDescription=Nights last longer.\r\nNumOperations=1\r\n"
    "NumCreate=0\r\nFileName1=PROGRAM\\weather.txt\r\n\r\n"
    "[Search1]\r\n**Begin**\r\nnight = 8;\r\n**End**\r\n\r\n"
    "[Replace1]\r\n**Begin**\r\nnight = 12;\r\n**End**\r\n";

// A game directory with its executable and one game file, and a mod-patch beside it.
struct GameFixture {
    TempDir dir;
    std::string game = (dir.path() / "game").string();
    std::string patch;
    GameFixture() {
        dir.Write("game/ENGINE.exe", "");
        dir.Write("game/PROGRAM/weather.txt", "night = 8;\r\n");
        patch = dir.Write("mods/LongerNights.zarn", kPatch);
    }
};

struct MainWindow {
    RecordingSettings settings;
    WatchingPort port;
    ScriptedFileDialog dialogs;
    FrmMainLogic logic{settings, port, dialogs};
    StartUp Load() { return logic.Form_Load({1000, 800}, {400, 300}, "/opt/zarn"); }
    // Started on a stored game directory, with a mod-patch opened.
    void OpenOn(const std::string& game, const std::string& patch) {
        settings.Set("GamePath", game);
        Load();
        logic.OpenModFile(patch);
    }
};

} // namespace

TEST(InstallerCaption, MinorAndRevisionStandSideBySide) {
    EXPECT_EQ(InstallerCaption(), "Zarnholt MOD-Patcher v" + CaptionVersion());
    EXPECT_EQ(InstallerCaption(2, 1, 10), "Zarnholt MOD-Patcher v2.110");
}

TEST(WindowPlacement, EdgeFromTextFallsBackOnAnythingButANumber) {
    struct Row {
        const char* text;
        float expected;
    };
    for (const Row& row :
         {Row{"120", 120}, Row{" -15 ", -15}, Row{"+7", 7}, Row{"12.5", 12.5f}, Row{"", 99}, Row{"abc", 99},
          Row{"12px", 99}, Row{"1,5", 99}, Row{"nan", 99}, Row{"inf", 99}, Row{"1e999", 99}})
        EXPECT_EQ(EdgeFromText(row.text, 99), row.expected) << "stored: '" << row.text << "'";
}

TEST(WindowPlacement, WholeNumbersAreStoredWithoutDecimalPart) {
    EXPECT_EQ(EdgeText(640), "640");
    EXPECT_EQ(EdgeText(-15), "-15");
    EXPECT_EQ(EdgeText(12.5f), "12.5");
}

// Screen 1000 x 800, window 400 x 300: centred at left 300, top 250.
TEST(FrmMainLoad, PlacesEachAxisByItselfWithStrictScreenBounds) {
    struct Row {
        std::optional<std::string> left, top;
        int expectedLeft, expectedTop;
    };
    const Row rows[] = {
        {std::nullopt, std::nullopt, 300, 250}, // first start: centred
        {"120", "80", 120, 80},                 // restored as stored
        {"-15", "80", 300, 80},                 // left of the origin
        {"1001", "80", 300, 80},                // one more than the screen width
        {"1000", "800", 1000, 800},             // exactly the screen's extent stays
        {"900", "700", 900, 700},               // hanging partly off the screen stays
        {"120", "801", 120, 250},               // top off while left on: only the top is centred
        {"120", "-1", 120, 250},
        {"abc", "", 300, 250}, // not a number: centred
        {"0", "0", 0, 0},
    };
    for (const Row& row : rows) {
        MainWindow w;
        if (row.left)
            w.settings.Set("Left", *row.left);
        if (row.top)
            w.settings.Set("Top", *row.top);
        StartUp start = w.Load();
        EXPECT_EQ(start.left, row.expectedLeft) << "Left=" << row.left.value_or("(none)");
        EXPECT_EQ(start.top, row.expectedTop) << "Top=" << row.top.value_or("(none)");
    }
}

TEST(FrmMainLoad, ReadsSettingsInOrderWithTheirDefaults) {
    // A home folder without the game, so that the search for it finds none.
    TempDir home;
    ScopedEnv homeVariable("HOME", home.str().c_str()), prefix("WINEPREFIX", nullptr),
        data("XDG_DATA_HOME", nullptr), config("XDG_CONFIG_HOME", nullptr);
    MainWindow w;
    StartUp start = w.Load();
    EXPECT_EQ(start.caption, "Zarnholt MOD-Patcher v" + CaptionVersion());
    EXPECT_EQ(w.settings.log,
              (std::vector<std::string>{"get GamePath", "get ModPath", "get Top", "get Left"}));
    EXPECT_EQ(w.logic.GamePath, DefaultGamePath()) << "inside the default Wine prefix outside Windows";
    EXPECT_EQ(w.logic.CmnDlg1.initDir, "/opt/zarn");
    EXPECT_TRUE(start.askGamePath);
    EXPECT_TRUE(w.settings.values.empty()) << "the start writes nothing";
}

#ifndef _WIN32
TEST(FrmMainLoad, WithoutAStoredGameDirectoryTheGameFoundIsUsedAndNotStored) {
    TempDir home;
    home.Write(".local/share/Steam/steamapps/common/Zarnholt/ENGINE.exe", "");
    ScopedEnv homeVariable("HOME", home.str().c_str()), data("XDG_DATA_HOME", nullptr);
    MainWindow w;
    StartUp start = w.Load();
    EXPECT_EQ(w.logic.GamePath, home.str() + "/.local/share/Steam/steamapps/common/Zarnholt");
    EXPECT_FALSE(start.askGamePath);
    EXPECT_TRUE(w.settings.values.empty());
}
#endif

TEST(FrmMainLoad, AsksForTheGameDirectoryOnlyWithoutItsExecutable) {
    GameFixture fx;
    MainWindow w;
    w.settings.Set("GamePath", fx.game);
    w.settings.Set("ModPath", fx.patch);
    StartUp start = w.Load();
    EXPECT_FALSE(start.askGamePath);
    EXPECT_EQ(w.logic.GamePath, fx.game);
    EXPECT_EQ(w.logic.CmnDlg1.initDir, fx.patch);
    EXPECT_EQ(w.logic.View().Status, kNoModLoaded) << "nothing of the last mod-patch is loaded at start";

    std::filesystem::remove(fx.dir.path() / "game/ENGINE.exe");
    MainWindow again;
    again.settings.Set("GamePath", fx.game);
    EXPECT_TRUE(again.Load().askGamePath);
}

TEST(FrmMainUnload, StoresLeftThenTopAndReopensAtTheSamePlace) {
    MainWindow w;
    w.Load();
    w.settings.log.clear();
    w.logic.Form_Unload(123, -4);
    EXPECT_EQ(w.settings.log, (std::vector<std::string>{"save Left=123", "save Top=-4"}));

    MainWindow next;
    next.settings.values = w.settings.values;
    next.logic.Form_Unload(420, 37);
    StartUp start = next.Load();
    EXPECT_EQ(start.left, 420);
    EXPECT_EQ(start.top, 37);
}

TEST(FrmMainUnload, StoresNothingWhereTheSystemPlacesTheWindows) {
    MainWindow w;
    w.logic.CanPlaceWindows = false; // Wayland
    w.Load();
    w.settings.log.clear();
    w.logic.Form_Unload(0, 0);
    EXPECT_TRUE(w.settings.log.empty());
}

// Screen 1000 x 800; the window is 400 x 300 without its frame, 402 x 321 with it.
TEST(FrmMainLoad, CentredAxesAreCentredAgainOnceTheFrameIsKnown) {
    struct Row {
        std::optional<std::string> left, top;
        int expectedLeft, expectedTop;
    };
    const Row rows[] = {
        {std::nullopt, std::nullopt, 299, 240}, // both centred: the whole frame in the middle
        {"120", std::nullopt, 120, 240},        // a stored edge stays
        {"120", "801", 120, 240},               // an edge off the screen was centred
        {"120", "80", 120, 80},
    };
    for (const Row& row : rows) {
        MainWindow w;
        if (row.left)
            w.settings.Set("Left", *row.left);
        if (row.top)
            w.settings.Set("Top", *row.top);
        const StartUp placed = Recentred(w.Load(), {1000, 800}, {402, 321});
        EXPECT_EQ(placed.left, row.expectedLeft) << "Left=" << row.left.value_or("(none)");
        EXPECT_EQ(placed.top, row.expectedTop) << "Top=" << row.top.value_or("(none)");
    }
}

TEST(FrmMainOpen, AsksTheOpenDialogForAPatch) {
    GameFixture fx;
    MainWindow w;
    w.settings.Set("ModPath", fx.patch);
    w.Load();
    w.logic.cmdOpen_Click();
    ASSERT_EQ(w.dialogs.requests.size(), 1u);
    const FileDialogRequest& r = w.dialogs.requests[0];
    EXPECT_EQ(r.title, "Open Patch");
    EXPECT_EQ(r.filter, "ZARN Files (*.zarn)|*.zarn|All Files (*.*)|*.*");
    EXPECT_EQ(r.defaultExt, "zarn");
    EXPECT_EQ(r.initDir, fx.patch);
    EXPECT_EQ(r.fileName, fx.patch) << "the stored mod-patch is shown selected";
}

TEST(FrmMainOpen, FirstDialogStartsInTheProgramFolderWithNothingSelected) {
    MainWindow w;
    w.Load();
    w.logic.cmdOpen_Click();
    ASSERT_EQ(w.dialogs.requests.size(), 1u);
    EXPECT_EQ(w.dialogs.requests[0].initDir, "/opt/zarn");
    EXPECT_EQ(w.dialogs.requests[0].fileName, "");
}

TEST(FrmMainOpen, CancelBeforeAnyChoiceDoesNothing) {
    MainWindow w;
    w.Load();
    w.settings.log.clear();
    w.logic.cmdOpen_Click();
    EXPECT_TRUE(w.settings.log.empty());
    EXPECT_TRUE(w.port.shown.empty());
    EXPECT_EQ(w.logic.ModFileName(), "");
    EXPECT_EQ(w.logic.View().Status, kNoModLoaded);
}

TEST(FrmMainOpen, ChosenPatchIsStoredThenLoaded) {
    GameFixture fx;
    MainWindow w;
    w.settings.Set("GamePath", fx.game);
    w.Load();
    w.dialogs.answers = {fx.patch};
    w.logic.cmdOpen_Click();
    EXPECT_EQ(w.logic.ModFileName(), fx.patch);
    EXPECT_EQ(w.settings.Stored("ModPath"), fx.patch);
    EXPECT_EQ(w.logic.View().Title, "Longer Nights");
    EXPECT_EQ(w.logic.View().Files, std::vector<std::string>{"PROGRAM\\weather.txt"});
    EXPECT_EQ(w.logic.View().Status, kStatusNotInstalled);
    EXPECT_EQ(w.logic.View().Action, "Install");
    EXPECT_TRUE(w.logic.View().Enabled);
}

TEST(FrmMainOpen, InvalidPatchIsStoredBeforeItIsFoundInvalid) {
    TempDir dir;
    const std::string broken = dir.Write("Broken.zarn", "[Info]\r\nTitle=Broken\r\nNumOperations=abc\r\n");
    MainWindow w;
    w.Load();
    std::optional<std::string> storedWhenShown;
    w.port.onShow = [&](const std::string&) { storedWhenShown = w.settings.Stored("ModPath"); };
    w.dialogs.answers = {broken};
    w.logic.cmdOpen_Click();
    EXPECT_EQ(
        w.port.Lines(),
        std::vector<std::string>{"Invalid File: Patch file is invalid. Please load a valid ZARN mod-patch."});
    EXPECT_EQ(storedWhenShown, broken);
    EXPECT_EQ(w.settings.Stored("ModPath"), broken);
}

TEST(FrmMainOpen, CancelAfterAChoiceReloadsTheSamePatch) {
    GameFixture fx;
    MainWindow w;
    w.settings.Set("GamePath", fx.game);
    w.Load();
    w.dialogs.answers = {fx.patch};
    w.logic.cmdOpen_Click();
    // The game file changes meanwhile; the cancelled dialog loads the same patch anew.
    fx.dir.Write("game/PROGRAM/weather.txt", "night = 12;\r\n");
    w.settings.log.clear();
    w.logic.cmdOpen_Click();
    ASSERT_EQ(w.dialogs.requests.size(), 2u);
    EXPECT_EQ(w.dialogs.requests[1].fileName, fx.patch) << "the dialog keeps the last file chosen";
    EXPECT_EQ(w.settings.log, std::vector<std::string>{"save ModPath=" + fx.patch});
    EXPECT_EQ(w.logic.View().Status, kStatusAlreadyInstalled);
}

TEST(FrmMainOpen, OpeningAgainReadsAPatchChangedInPlaceAnew) {
    GameFixture fx;
    MainWindow w;
    w.OpenOn(fx.game, fx.patch);
    ASSERT_EQ(w.logic.View().Title, "Longer Nights");
    // Same file, same size, same time of change: only its bytes differ.
    const auto changed = std::filesystem::last_write_time(fx.patch);
    std::string edited = kPatch;
    edited.replace(edited.find("Longer"), 6, "Better");
    fx.dir.Write("mods/LongerNights.zarn", edited);
    std::filesystem::last_write_time(fx.patch, changed);
    w.logic.OpenModFile(fx.patch);
    EXPECT_EQ(w.logic.View().Title, "Better Nights");
}

TEST(FrmMainOpen, PatchGivenDirectlyOpensAsIfChosen) {
    GameFixture fx;
    MainWindow w;
    w.OpenOn(fx.game, fx.patch);
    EXPECT_EQ(w.settings.Stored("ModPath"), fx.patch);
    EXPECT_EQ(w.logic.View().Status, kStatusNotInstalled);
    // A cancelled dialog afterwards behaves as after a choice in it.
    w.logic.cmdOpen_Click();
    EXPECT_EQ(w.dialogs.requests.at(0).fileName, fx.patch);
    EXPECT_EQ(w.logic.ModFileName(), fx.patch);
}

TEST(FrmMainAction, ShowsTheStatusWorkedOutAfterTheClick) {
    GameFixture fx;
    MainWindow w;
    w.OpenOn(fx.game, fx.patch);
    w.logic.cmdMOD_Click(false);
    ScriptedPort quiet;
    LoadedMod mod;
    InstallerView fresh;
    LoadMod(fx.patch, fx.game, quiet, mod, fresh);
    EXPECT_EQ(w.logic.View().Status, fresh.Status);
    EXPECT_EQ(w.logic.View().Action, fresh.Action);
    EXPECT_EQ(w.logic.View().Files, fresh.Files);
}

namespace {

// Keeps the work until the test runs it, on a thread of its own as the window's runner would, and
// records the files it tells.
class HeldWork : public WorkPort {
public:
    void Start(std::function<void()> work, std::function<void()> done) override {
        work_ = std::move(work);
        done_ = std::move(done);
    }
    void Progress(const std::string& file) override {
        files.push_back(file);
        if (onProgress)
            onProgress();
    }
    bool Held() const { return static_cast<bool>(work_); }
    // The work on its own thread, then `done` back on this one.
    void Finish() {
        std::thread(std::exchange(work_, nullptr)).join();
        std::exchange(done_, nullptr)();
    }
    std::vector<std::string> files;
    std::function<void()> onProgress; // called as each file is told, on the work's thread

private:
    std::function<void()> work_, done_;
};

} // namespace

// While an action runs away from the window's thread, the window's mod-patch is the action's: nothing
// opens another one or starts a second action; its boxes come in their order, and the status after
// it once it has ended.
TEST(FrmMainAction, AnActionAwayFromTheWindowsThreadOwnsTheModPatchUntilItEnds) {
    GameFixture fx;
    const std::string other = fx.dir.Write("mods/Other.zarn", kPatch);
    MainWindow w;
    w.OpenOn(fx.game, fx.patch);
    HeldWork work;
    int done = 0;
    ASSERT_TRUE(w.logic.StartMOD(true, work, [&] { ++done; }));
    EXPECT_TRUE(w.logic.Busy());
    EXPECT_FALSE(w.logic.StartMOD(true, work, [&] { done += 10; })) << "one action at a time";
    w.settings.log.clear();
    w.logic.OpenModFile(other);
    w.dialogs.answers = {other};
    w.logic.cmdOpen_Click();
    EXPECT_TRUE(w.dialogs.requests.empty());
    EXPECT_TRUE(w.settings.log.empty()) << "nothing opened while the action runs";
    EXPECT_EQ(w.logic.ModFileName(), fx.patch);
    // The game directory chosen meanwhile is for the next action.
    w.logic.GamePath = fx.dir.str();

    ASSERT_TRUE(work.Held());
    work.Finish();
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(w.logic.Busy());
    EXPECT_EQ(w.port.Lines(), std::vector<std::string>{"Zarn Mod Install: Install Completed"});
    EXPECT_EQ(w.logic.View().Status, kStatusAlreadyInstalled);
    EXPECT_EQ(fx.dir.Read("game/PROGRAM/weather.txt"), "night = 12;\r\n");
    EXPECT_EQ(work.files, std::vector<std::string>{w.logic.Mod().TargetPaths[1]});
    EXPECT_TRUE(std::filesystem::exists(fx.dir.path() / "game/PROGRAM/weather.txt.bak"));
}

// Another run holding the game directory (zarnmod, a second window): the click waits, then says so and
// changes nothing; the status stays as it was.
TEST(FrmMainAction, BusyGameDirectoryIsReportedAndNothingChanges) {
    GameFixture fx;
    MainWindow w;
    w.OpenOn(fx.game, fx.patch);
    std::string error;
    const auto held = GameLock::Acquire(fx.game, 0, error);
    ASSERT_TRUE(held) << error;
    w.port.shown.clear();
    w.logic.cmdMOD_Click(false);
    ASSERT_EQ(w.port.shown.size(), 1u);
    EXPECT_EQ(w.port.shown[0].title, "Error: Game Directory Busy");
    EXPECT_EQ(w.port.shown[0].icon, Icon::Critical);
    EXPECT_EQ(w.port.shown[0].text,
              "Another install, un-install or restore is running in the game directory \"" + fx.game +
                  "\". Try again when it has finished; nothing was changed.");
    EXPECT_EQ(fx.dir.Read("game/PROGRAM/weather.txt"), "night = 8;\r\n");
    EXPECT_EQ(w.logic.View().Status, kStatusNotInstalled);
}

// An interrupted run's temporaries are told of when a mod-patch is opened, until a run removes them.
TEST(FrmMainAction, LeftTemporariesAreToldOfOnOpeningUntilTheClickRemovesThem) {
    GameFixture fx;
    MainWindow w;
    w.settings.Set("GamePath", fx.game);
    w.Load();
    const std::string temp = fx.dir.Write("game/PROGRAM/weather.txt.zarntmp.Xy12Zw", "half");
    std::filesystem::create_directories(RecordDirPath(fx.game));
    WriteBytes(PendingListPath(fx.game), temp + "\n");
    w.logic.OpenModFile(fx.patch);
    ASSERT_FALSE(w.port.shown.empty());
    EXPECT_EQ(w.port.shown.back().text, LeftoverTemporariesNotice(fx.game));
    EXPECT_EQ(w.port.shown.back().title, kInstallerTitle);
    w.port.shown.clear();
    w.logic.cmdMOD_Click(false);
    EXPECT_FALSE(std::filesystem::exists(temp));
    ASSERT_FALSE(w.port.shown.empty());
    EXPECT_EQ(w.port.shown.back().text, "Install Completed");
    EXPECT_EQ(fx.dir.Read("game/PROGRAM/weather.txt"), "night = 12;\r\n");
}

// The action on a thread of its own holds the game directory while it writes: another run that tries
// then is refused; once it has ended, the lock is free.
TEST(FrmMainAction, AnActionAwayFromTheWindowsThreadHoldsTheGameDirectory) {
    GameFixture fx;
    MainWindow w;
    w.OpenOn(fx.game, fx.patch);
    HeldWork work;
    std::vector<bool> refused;
    work.onProgress = [&] {
        std::string error;
        refused.push_back(!GameLock::Acquire(fx.game, 0, error));
    };
    ASSERT_TRUE(w.logic.StartMOD(false, work, nullptr));
    work.Finish();
    EXPECT_EQ(refused, std::vector<bool>{true});
    EXPECT_EQ(fx.dir.Read("game/PROGRAM/weather.txt"), "night = 12;\r\n");
    std::string error;
    EXPECT_TRUE(GameLock::Acquire(fx.game, 0, error)) << error;
}

// The same action finds another run holding the game directory: after the wait it says so, on the
// window's port, and changes nothing.
TEST(FrmMainAction, AnActionAwayFromTheWindowsThreadRefusesABusyGameDirectory) {
    GameFixture fx;
    MainWindow w;
    w.OpenOn(fx.game, fx.patch);
    std::string error;
    const auto held = GameLock::Acquire(fx.game, 0, error);
    ASSERT_TRUE(held) << error;
    w.port.shown.clear();
    HeldWork work;
    ASSERT_TRUE(w.logic.StartMOD(false, work, nullptr));
    work.Finish();
    ASSERT_EQ(w.port.shown.size(), 1u);
    EXPECT_EQ(w.port.shown[0].title, "Error: Game Directory Busy");
    EXPECT_EQ(fx.dir.Read("game/PROGRAM/weather.txt"), "night = 8;\r\n");
    EXPECT_FALSE(w.logic.Busy());
}
