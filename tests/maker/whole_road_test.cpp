// The whole road from the maker's logic into the installer's core.
#include "core/install.h"
#include "core/load_mod.h"
#include "maker/save_patch.h"
#include "maker/text_cleanup.h"
#include "maker_test_support.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace zarn;
using namespace zarn::test;

namespace {

const std::filesystem::path kExamples = ZARN_EXAMPLES_DIR;

// The "Longer Nights" example, entered as an author would: Copy Directory first, then one Search &
// Replace entry and one Create New File entry; the description as "Proceed" leaves it.
std::string MakeLongerNights(const std::string& path, ScriptedPort& messages) {
    PatchDraft draft;
    Add(draft, EntryMode::CopyDirectory, "NightSky");
    Add(draft, EntryMode::SearchReplace, "PROGRAM\\weather.txt", "float nightLength = 8.0;",
        "float nightLength = 12.0;");
    Add(draft, EntryMode::CreateFile, "PROGRAM\\nightsky.txt", "starCount = 400\r\nmoonPhase = 1");
    ScriptedFileDialog dialogs;
    // The answer must be queued before the save, which asks the dialog for its path.
    dialogs.answers.push_back(path);
    SavePorts ports{messages, dialogs};
    FileDialogRequest cmndlg1 = SaveDialogSettings("");
    std::string modFileName;
    cmdSave_Click(draft, "Longer Nights", CrLfToSpace("Nights last half as long again."), cmndlg1,
                  modFileName, ports);
    // The name comes from the save itself and not from the parameter, so the tests go on with the
    // path that the maker stored.
    return modFileName;
}

} // namespace

TEST(WholeRoad, LongerNightsIsByteEqualToTheBundledExample) {
    TempDir dir;
    ScriptedPort messages;
    const std::string path = MakeLongerNights((dir.path() / "LongerNights.zarn").string(), messages);
    EXPECT_TRUE(messages.shown.empty());
    // Compares with the file that comes with the examples, so a change in key order, line ends or
    // block layout shows up here.
    EXPECT_EQ(ReadBytes(path), ReadBytes(kExamples / "LongerNights" / "LongerNights.zarn"));
}

TEST(WholeRoad, APatchMadeByTheMakerInstallsAndUninstallsToTheOriginalBytes) {
    TempDir dir;
    // Installing changes the game's files, so the test works on a copy and leaves the examples as
    // they are.
    std::filesystem::copy(kExamples / "game", dir.path() / "game", std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(dir.path() / "mods");
    // The patch names its folder only as NightSky, so the folder is placed beside the patch file.
    std::filesystem::copy(kExamples / "LongerNights" / "NightSky", dir.path() / "mods" / "NightSky",
                          std::filesystem::copy_options::recursive);
    ScriptedPort messages;
    const std::string patch =
        MakeLongerNights((dir.path() / "mods" / "LongerNights.zarn").string(), messages);

    LoadedMod mod;
    InstallerView view;
    LoadMod(patch, (dir.path() / "game").string(), messages, mod, view);
    // The text after << is evaluated only on a failure, when there is at least one message, so
    // front() is not called on an empty list.
    EXPECT_TRUE(messages.shown.empty()) << messages.Lines().front();
    EXPECT_EQ(view.Title, "Longer Nights");
    EXPECT_EQ(view.Description, "Nights last half as long again.");
    EXPECT_EQ(view.Status, kStatusNotInstalled);
    EXPECT_EQ(view.Action, "Install");
    EXPECT_TRUE(view.Enabled);
    EXPECT_EQ(mod.SupportDir, "NightSky");
    // The texts are numbered from 1 like the blocks in the patch file, so the first search is at
    // index 1.
    EXPECT_EQ(mod.SearchTexts.at(1), "float nightLength = 8.0;");
    EXPECT_EQ(mod.ReplaceTexts.at(1), "float nightLength = 12.0;");
    EXPECT_EQ(mod.CreateTexts.at(1), "starCount = 400\r\nmoonPhase = 1");

    const auto game = dir.path() / "game";
    // Has to be read before the install; both the patched and the restored file are measured
    // against it.
    const std::string original = ReadBytes(game / "PROGRAM" / "weather.txt");
    cmdMOD_Click(patch, game.string(), false, messages, mod, view);
    EXPECT_EQ(messages.Lines(), std::vector<std::string>{"Zarn Mod Install: Install Completed"});
    EXPECT_EQ(view.Status, kStatusAlreadyInstalled);
    EXPECT_EQ(view.Action, "Un-Install");
    EXPECT_EQ(ReadBytes(game / "PROGRAM" / "nightsky.txt"), "starCount = 400\r\nmoonPhase = 1");
    EXPECT_EQ(ReadBytes(game / "RESOURCE" / "Sky" / "stars.txt"),
              ReadBytes(kExamples / "LongerNights" / "NightSky" / "RESOURCE" / "Sky" / "stars.txt"));
    std::string patched = original;
    // Builds the expected file by swapping the four characters "8.0;" for the five of "12.0;". The
    // comparison then proves that no other byte changed.
    patched.replace(patched.find("8.0;"), 4, "12.0;");
    EXPECT_EQ(ReadBytes(game / "PROGRAM" / "weather.txt"), patched);

    // Clears the install message, so that the list below holds only what the second click shows.
    messages.shown.clear();
    // The same call as for the install. The mod and view left by the first click are passed on,
    // and this time it uninstalls.
    cmdMOD_Click(patch, game.string(), false, messages, mod, view);
    EXPECT_EQ(messages.Lines(), std::vector<std::string>{"Zarn Mod Install: Un-Install Completed"});
    EXPECT_EQ(ReadBytes(game / "PROGRAM" / "weather.txt"), original);
    // The created file stays, so the mod reads as partially installed afterwards.
    EXPECT_EQ(view.Status, kStatusPartial);
}
