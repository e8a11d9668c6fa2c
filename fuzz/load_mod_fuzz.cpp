// LoadMod and the patch checker on any mod-patch bytes, against a small fixed game directory in a
// temporary folder, then the action button (install, then un-install) as long as LoadMod leaves it
// enabled. The input is the mod-patch file itself; its length picks whether backups are made.
// After each click nothing outside the game directory has changed, and every file inside it holds
// either its old bytes or a content that the step-by-step rules allow: an edited file any result of
// applying its operations in order, each one spliced in or left out; a created file its block text;
// a copied file the support directory's copy; a backup the content its file had. Nothing else may
// appear there (no temporary file left behind).
#include "common/hash64.h"
#include "core/install.h"
#include "core/install_record.h"
#include "core/lint.h"
#include "core/load_mod.h"
#include "fuzz_support.h"

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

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

// The contents that the files of the tree may hold after one click, by path relative to the root.
// A path with an empty set of contents may hold anything (too many possibilities to list).
class Allowed {
public:
    static constexpr std::size_t kMaxStates = 64;

    void Add(const std::string& rel, const std::string& content) {
        auto& states = states_[rel];
        if (!open_.count(rel) && states.size() < kMaxStates)
            states.insert(content);
        else
            Open(rel);
    }
    void Open(const std::string& rel) {
        open_.insert(rel);
        states_[rel].clear();
    }
    bool Allows(const std::string& rel, const std::string& content) const {
        if (open_.count(rel))
            return true;
        auto it = states_.find(rel);
        return it != states_.end() && it->second.count(content);
    }
    std::set<std::string> States(const std::string& rel) const {
        auto it = states_.find(rel);
        return it == states_.end() ? std::set<std::string>() : it->second;
    }

private:
    std::map<std::string, std::set<std::string>> states_;
    std::set<std::string> open_;
};

// The first exact occurrence of `from` replaced by `to`; false when there is none.
bool Splice(const std::string& text, const std::string& from, const std::string& to, std::string& out) {
    std::size_t p = text.find(from);
    if (p == std::string::npos)
        return false;
    out = text.substr(0, p) + to + text.substr(p + from.size());
    return true;
}

std::string Rel(const Fixture& f, const std::string& path) {
    return fs::path(path).lexically_normal().lexically_relative(f.root).generic_string();
}

// What one click may leave, from the tree `before` and the state LoadMod left.
Allowed AllowedAfterClick(const Fixture& f, const Tree& before, const LoadedMod& mod, bool install) {
    Allowed allowed;
    for (const auto& [rel, content] : before)
        allowed.Add(rel, content);
    // The support directory's files land at the same place below the game directory.
    if (!mod.SupportDir.empty()) {
        std::string dir = mod.SupportDir;
        for (char& c : dir)
            if (c == '\\')
                c = '/';
        const std::string prefix = Rel(f, (f.patch.parent_path() / dir).string()) + "/";
        for (const auto& [rel, content] : before)
            if (rel.back() != '/' && rel.compare(0, prefix.size(), prefix) == 0)
                allowed.Add("game/" + rel.substr(prefix.size()), content);
    }
    // Each operation on the states its file may be in so far: spliced in, or left out.
    const bool manyOps = mod.OpCount > 64;
    for (long n = 1; n <= mod.OpCount; ++n) {
        const std::string rel = Rel(f, mod.TargetPaths[n]);
        if (manyOps) {
            allowed.Open(rel);
            continue;
        }
        if (install && mod.OpInstalled[n])
            continue;
        const std::string& from = install ? mod.SearchTexts[n] : mod.ReplaceTexts[n];
        const std::string& to = install ? mod.ReplaceTexts[n] : mod.SearchTexts[n];
        if (!install && from.empty())
            continue; // a deletion cannot be taken back: its file stays as it is
        std::string spliced;
        for (const std::string& state : allowed.States(rel))
            if (Splice(state, from, to, spliced))
                allowed.Add(rel, spliced);
    }
    if (install)
        for (long m = 1; m <= mod.CreateFileCount; ++m)
            allowed.Add(Rel(f, mod.CreatePaths[m]), mod.CreateTexts[m]);
    return allowed;
}

// A backup's name: its file's name followed by ".bak" or ".ba" and a number.
bool BackupOf(const std::string& rel, std::string& source) {
    auto dot = rel.rfind(".ba");
    if (dot == std::string::npos || dot + 3 >= rel.size())
        return false;
    const std::string tail = rel.substr(dot + 3);
    if (tail != "k" && tail.find_first_not_of("0123456789") != std::string::npos)
        return false;
    source = rel.substr(0, dot);
    return true;
}

// The install record, whole and in step with the files it says the programs wrote last.
void CheckRecord(const Tree& after, const std::string& rel, const std::string& content) {
    if (rel.find(".zarntmp.") != std::string::npos)
        Fail(("temporary left in the programs' folder: " + rel).c_str(), __FILE__, __LINE__);
    if (rel != "game/.zarnmod/record.txt")
        return; // the folder itself, or a file of another part of the programs
    InstallRecord record;
    std::string problem;
    ZARN_CHECK(ParseRecord(content, record, problem));
    for (const RecordedState& state : record.states) {
        auto file = after.find("game/" + state.file);
        ZARN_CHECK(file != after.end() && Hash64(file->second) == state.hash);
    }
}

void CheckClick(const Tree& before, const Tree& after, const Allowed& allowed) {
    for (const auto& [rel, content] : before)
        ZARN_CHECK(after.count(rel) == 1); // nothing is removed
    for (const auto& [rel, content] : after) {
        if (rel.compare(0, 14, "game/.zarnmod/") == 0) {
            CheckRecord(after, rel, content);
            continue;
        }
        auto old = before.find(rel);
        if (old != before.end() && old->second == content)
            continue;
        const bool inGame = rel.compare(0, 5, "game/") == 0;
        if (!inGame)
            Fail(("changed outside the game directory: " + rel).c_str(), __FILE__, __LINE__);
        if (rel.back() == '/' || allowed.Allows(rel, content))
            continue;
        std::string source;
        if (old == before.end() && BackupOf(rel, source) && allowed.Allows(source, content))
            continue;
        Fail(("content no rule allows, or a stray file: " + rel).c_str(), __FILE__, __LINE__);
    }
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
    // The patch checker reads the same bytes: whatever stops the installer is an error to it too,
    // and it tells exactly when the installer stops.
    const auto lint = CheckModPatch(patch, f.patch.string(), f.game.string());
    for (const auto& finding : lint.findings)
        ZARN_CHECK(!finding.text.empty() && !finding.subject.empty());
    if (!view.Enabled)
        ZARN_CHECK(!NoErrors(lint.findings));
    ZARN_CHECK(lint.installerStops == !view.Enabled);

    // Loading and checking read and never write.
    ZARN_CHECK(Snapshot(f.root) == before);

    const bool backup = size % 2 == 0;
    const bool clicked = view.Enabled;
    for (int click = 0; click < 2 && view.Enabled; ++click) {
        Allowed allowed = AllowedAfterClick(f, before, mod, view.Action == "Install");
        // An un-install that finds its files as the install left them puts back what was there.
        if (view.Action != "Install")
            for (const auto& [rel, content] : f.tree)
                allowed.Add(rel, content);
        cmdMOD_Click(f.patch.string(), f.game.string(), backup, port, mod, view);
        const Tree after = Snapshot(f.root);
        CheckClick(before, after, allowed);
        ZARN_CHECK(kStatuses.count(view.Status) == 1);
        if (view.Enabled)
            CheckEnabledState(f, mod, view);
        before = after;
    }
    for (const auto& shown : port.shown)
        ZARN_CHECK(!shown.text.empty() && !shown.title.empty());
    if (clicked)
        Restore(f.root, f.tree);
    return 0;
}
