// LoadMod on any mod-patch bytes, against a small fixed game directory in a temporary folder.
// The input is the mod-patch file itself.
#include "fuzz_support.h"
#include "load_mod.h"

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

using namespace zarn;
using namespace zarn::fuzz;
namespace fs = std::filesystem;

namespace {

// The temporary folder: the game directory, the folder of the mod-patch with its support
// directory, and a sentinel folder and file beside them that nothing may touch.
struct Fixture {
    fs::path root, game, patch;
    Tree tree;
};

const Fixture& TheFixture() {
    static const Fixture fixture = [] {
        Fixture f;
        f.root = ProcessTempDir("zarn-fuzz-load-mod");
        f.game = f.root / "game";
        f.patch = f.root / "mod" / "patch.zarn";
        Populate(
            f.root,
            {
                {"game/ENGINE.exe", "MZ engine"},
                {"game/PROGRAM/weather.txt", "// weather.txt: day and night cycle\r\nfloat dayLength = "
                                             "16.0;\r\nfloat nightLength = 8.0;\r\nint rainChance = 20;\r\n"},
                {"game/PROGRAM/globals.c", "// globals.c\r\nint maxShips = 12;\r\nint startGold = 500;\r\n"},
                {"game/PROGRAM/empty.txt", ""},
                {"game/RESOURCE/Sky/", ""},
                {"mod/NightSky/RESOURCE/Sky/stars.txt", "starColour = white\r\nstarSize = 2\r\n"},
                {"mod/patch.zarn", ""},
                {"sentinel/keep.txt", "sentinel"},
                {"outside.txt", "outside"},
            });
        f.tree = Snapshot(f.root);
        return f;
    }();
    return fixture;
}

const std::set<std::string> kStatuses = {kNoModLoaded,   kStatusAlreadyInstalled, kStatusNotInstalled,
                                         kStatusPartial, kStatusDataError,        kStatusFileNotFound,
                                         kStatusNoFiles};

// What the action button relies on whenever LoadMod leaves it enabled.
void CheckEnabledState(const Fixture& f, const LoadedMod& mod, const InstallerView& view) {
    if (view.Action == "Install")
        ZARN_CHECK(view.Status == kStatusNotInstalled || view.Status == kStatusPartial);
    else
        ZARN_CHECK(view.Action == "Un-Install" && view.Status == kStatusAlreadyInstalled);
    ZARN_CHECK(mod.OpCount >= 0 && mod.CreateFileCount >= 0);
    const std::size_t ops = static_cast<std::size_t>(mod.OpCount) + 1;
    const std::size_t creates = static_cast<std::size_t>(mod.CreateFileCount) + 1;
    ZARN_CHECK(mod.SearchTexts.size() == ops && mod.ReplaceTexts.size() == ops &&
               mod.TargetPaths.size() == ops && mod.OpInstalled.size() == ops);
    ZARN_CHECK(mod.CreatePaths.size() == creates && mod.CreateTexts.size() == creates);
    ZARN_CHECK(!view.Files.empty());
    for (std::size_t n = 1; n < ops; ++n) {
        ZARN_CHECK(LexicallyInside(mod.TargetPaths[n], f.game));
        ZARN_CHECK(fs::is_regular_file(mod.TargetPaths[n]));
    }
    for (std::size_t m = 1; m < creates; ++m)
        ZARN_CHECK(LexicallyInside(mod.CreatePaths[m], f.game) && mod.CreatePaths[m] != f.game);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Fixture& f = TheFixture();
    const std::string patch(reinterpret_cast<const char*>(data), size);
    WriteBytes(f.patch, patch);
    Tree before = f.tree;
    before["mod/patch.zarn"] = patch;

    RecordingPort port;
    LoadedMod mod;
    InstallerView view;
    LoadMod(f.patch.string(), f.game.string(), port, mod, view);

    for (const auto& shown : port.shown)
        ZARN_CHECK(!shown.text.empty() && !shown.title.empty());
    ZARN_CHECK(kStatuses.count(view.Status) == 1);
    if (view.Enabled)
        CheckEnabledState(f, mod, view);
    // Loading reads and never writes.
    ZARN_CHECK(Snapshot(f.root) == before);
    return 0;
}
