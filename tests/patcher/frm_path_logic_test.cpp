/*
 * Tests the game directory dialog's logic without a window: the click handlers and drive changes
 * are called directly, and the outcome of a click tells whether the dialog stays open, closes or
 * takes the main window with it. Settings, boxes and places are fakes that record calls or give
 * prepared answers, while the game folders are real ones in a temporary directory.
 */
#include "patcher/frm_path_logic.h"
#include "window_fakes.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace zarn;
using namespace zarn::test;

namespace {

constexpr const char* kInvalidGamePath =
    "Invalid game path. Game executable not found. Please select proper path.";
constexpr const char* kMustSelect =
    "You must select a valid game path to continue. Press 'Cancel' to exit program or 'OK' to try again.";

// A folder to start in, without the executable, holding a game directory with it.
struct Folders {
    // The two paths are worked out from dir, so it has to be declared before them. Writing the
    // empty executable also creates the game directory.
    TempDir dir;
    std::string start = dir.str();
    std::string game = (dir.path() / "game").string();
    Folders() { dir.Write("game/ENGINE.exe", ""); }
};

// Members are initialised in the order declared, whatever the constructor's list says, so logic
// has to stay last: it is handed the four members above it.
struct Dialog {
    explicit Dialog(const std::string& startDir, std::vector<std::string> placeList = {"/"})
        : places(std::move(placeList)), logic(gamePath, settings, port, places, startDir) {}
    // No test chooses this value, so finding it again afterwards shows that no path was assigned.
    std::string gamePath = "old game path";
    RecordingSettings settings;
    ScriptedPort port;
    ScriptedPlaces places;
    FrmPathLogic logic;
};

class FailingStore : public MemorySettingsStore {
public:
    void SaveSetting(const std::string&, const std::string&, const std::string&,
                     const std::string&) override {
        throw std::runtime_error("store not writable");
    }
};

} // namespace

TEST(PlaceOf, IsTheLongestPlaceHoldingThePathPartByPart) {
    const std::vector<std::string> places = {"/", "/home/ann", "/media/cd"};
    struct Row {
        const char* path;
        const char* place;
    };
    // "/home/anna" begins with the letters of "/home/ann" but has another last part, so only the
    // root holds it. "/home/ann/games/zarn" lies in both, and the longer place wins.
    for (const Row& row :
         {Row{"/home/ann/games/zarn", "/home/ann"}, Row{"/home/ann", "/home/ann"}, Row{"/home/anna", "/"},
          Row{"/media/cd", "/media/cd"}, Row{"/usr/share", "/"}, Row{"/", "/"}})
        EXPECT_EQ(PlaceOf(row.path, places), row.place) << row.path;
    EXPECT_EQ(PlaceOf("/srv/games", {}), "/") << "without places: the root";
}

TEST(FrmPathStart, StandsOnTheStartDirectoryAndThePlaceHoldingIt) {
    Folders f;
    Dialog d(f.game, {"/", f.start});
    EXPECT_EQ(d.logic.Path(), f.game);
    EXPECT_EQ(d.logic.Drive(), f.start);
}

TEST(FrmPathSelect, WithTheExecutableStoresTheDirectoryAndCloses) {
    Folders f;
    Dialog d(f.game);
    EXPECT_EQ(d.logic.cmdSelect_Click(), PathDialogOutcome::CloseDialog);
    EXPECT_TRUE(d.port.shown.empty());
    EXPECT_EQ(d.settings.Stored("GamePath"), f.game);
    EXPECT_EQ(d.gamePath, f.game);
}

TEST(FrmPathSelect, WithoutTheExecutableWarnsAndStoresNothing) {
    Folders f;
    Dialog d(f.start);
    EXPECT_EQ(d.logic.cmdSelect_Click(), PathDialogOutcome::StayOpen);
    ASSERT_EQ(d.port.shown.size(), 1u);
    // No title of its own: the box carries the program's title.
    EXPECT_EQ(d.port.shown[0], (ShownMessage{kInvalidGamePath, "", Icon::Critical, Buttons::Ok}));
    EXPECT_TRUE(d.settings.values.empty());
    EXPECT_EQ(d.gamePath, "old game path");
}

TEST(FrmPathSelect, TestsTheSubDirectoryOpenedLast) {
    Folders f;
    Dialog d(f.start);
    ASSERT_TRUE(d.logic.OpenDirectory(f.game));
    EXPECT_EQ(d.logic.Path(), f.game);
    EXPECT_EQ(d.logic.cmdSelect_Click(), PathDialogOutcome::CloseDialog);
    EXPECT_EQ(d.settings.Stored("GamePath"), f.game);
}

// The save throws, yet the dialog closes without a box and gamePath has the new directory: only
// the stored setting is lost.
TEST(FrmPathSelect, AStoreThatFailsIsPassedOver) {
    Folders f;
    std::string gamePath;
    FailingStore store;
    ScriptedPort port;
    ScriptedPlaces places({"/"});
    FrmPathLogic logic(gamePath, store, port, places, f.game);
    EXPECT_EQ(logic.cmdSelect_Click(), PathDialogOutcome::CloseDialog);
    EXPECT_EQ(gamePath, f.game);
    EXPECT_TRUE(port.shown.empty());
}

TEST(FrmPathCancel, WithTheExecutableClosesWithoutStoring) {
    Folders f;
    Dialog d(f.game);
    EXPECT_EQ(d.logic.cmdCancel_Click(), PathDialogOutcome::CloseDialog);
    EXPECT_TRUE(d.port.shown.empty());
    EXPECT_TRUE(d.settings.values.empty());
    EXPECT_EQ(d.gamePath, "old game path");
}

TEST(FrmPathCancel, ThenOkStaysOpenOnTheSameDirectory) {
    Folders f;
    Dialog d(f.start);
    // The answer has to be queued before the click, because the box is answered inside it.
    d.port.answers = {Answer::Ok};
    EXPECT_EQ(d.logic.cmdCancel_Click(), PathDialogOutcome::StayOpen);
    ASSERT_EQ(d.port.shown.size(), 1u);
    EXPECT_EQ(d.port.shown[0], (ShownMessage{kMustSelect, "Invalid Path.", Icon::None, Buttons::OkCancel}));
    EXPECT_EQ(d.logic.Path(), f.start);
    EXPECT_TRUE(d.settings.values.empty());
}

TEST(FrmPathCancel, ThenCancelClosesTheMainWindow) {
    Folders f;
    Dialog d(f.start);
    d.port.answers = {Answer::Cancel};
    EXPECT_EQ(d.logic.cmdCancel_Click(), PathDialogOutcome::CloseMain);
    EXPECT_TRUE(d.settings.values.empty());
}

// After the failed read the place is worked out again from the path: f.game lies in both "/" and
// f.start, and f.start is the longer.
TEST(FrmPathDrive, PlaceThatCannotBeReadWarnsAndGoesBackToTheDirectorysPlace) {
    Folders f;
    Dialog d(f.game, {"/", f.start, "/media/cd"});
    d.places.unreadable = {"/media/cd"};
    d.logic.SetDrive("/media/cd");
    EXPECT_EQ(d.port.Lines(),
              std::vector<std::string>{
                  "Device not ready.: Please insert a disk into drive /media/cd and try again."});
    EXPECT_EQ(d.port.shown.at(0).icon, Icon::Critical);
    EXPECT_EQ(d.port.shown.at(0).buttons, Buttons::Ok);
    EXPECT_EQ(d.logic.Drive(), f.start);
    EXPECT_EQ(d.logic.Path(), f.game) << "the directory list keeps its path";
}

// Nothing was opened on "/" before, so it shows its root. The way back gives f.game, not f.start:
// the directory the dialog started on counts as opened.
TEST(FrmPathDrive, EachPlaceKeepsTheDirectoryLastOpenedOnIt) {
    Folders f;
    Dialog d(f.game, {"/", f.start});
    d.logic.SetDrive("/");
    EXPECT_EQ(d.logic.Path(), "/");
    d.logic.SetDrive(f.start);
    EXPECT_EQ(d.logic.Path(), f.game);
    EXPECT_TRUE(d.port.shown.empty());
}

TEST(FrmPathDrive, WayBackThatFailsTooEndsAfterItsOwnWarning) {
    Folders f;
    Dialog d(f.game, {"/", "/media/cd"});
    // Both the root and the game directory are unreadable, so the way back fails whichever of them
    // is tried.
    d.places.unreadable = {"/media/cd", "/", f.game};
    d.logic.SetDrive("/media/cd");
    // The way back warns once more and then stops: the drive list already shows that place, the root
    // (on Windows the drive) of the game directory.
    const std::string back = PlaceOf(f.game, {"/", "/media/cd"});
    EXPECT_EQ(d.port.Lines(),
              (std::vector<std::string>{
                  "Device not ready.: Please insert a disk into drive /media/cd and try again.",
                  "Device not ready.: Please insert a disk into drive " + back + " and try again."}));
    EXPECT_EQ(d.logic.Path(), f.game);
}

// A folder that cannot be read and one that does not exist fail alike, with one beep each and no
// box, hence the count of 2.
TEST(FrmPathDirectory, OneThatCannotBeOpenedChangesNothing) {
    Folders f;
    Dialog d(f.start);
    d.places.unreadable = {f.game};
    EXPECT_FALSE(d.logic.OpenDirectory(f.game));
    EXPECT_FALSE(d.logic.OpenDirectory(f.start + "/missing"));
    EXPECT_EQ(d.logic.Path(), f.start);
    EXPECT_EQ(d.port.beeps, 2);
    EXPECT_TRUE(d.port.shown.empty());
}
