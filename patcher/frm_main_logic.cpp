#include "patcher/frm_main_logic.h"

#include "common/version.h"
#include "core/game_detect.h"
#include "core/game_lock.h"
#include "core/game_paths.h"
#include "core/install.h"
#include "core/record_summary.h"

#include <charconv>
#include <cmath>

namespace zarn {

std::string InstallerCaption(int major, int minor, int revision) {
    return "Zarnholt MOD-Patcher v" + std::to_string(major) + "." + std::to_string(minor) +
           std::to_string(revision);
}

std::string InstallerCaption() {
    return InstallerCaption(kVersionMajor, kVersionMinor, kVersionRevision);
}

float CentredEdge(float screenExtent, float windowExtent) {
    return screenExtent / 2 - windowExtent / 2;
}

float EdgeFromText(const std::string& text, float fallback) {
    std::size_t first = text.find_first_not_of(" \t");
    std::size_t last = text.find_last_not_of(" \t");
    if (first == std::string::npos)
        return fallback;
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    if (*begin == '+')
        ++begin;
    float value = 0;
    // Not locale-bound: the values are written as whole numbers and must read back under any locale.
    auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return fallback;
    return value;
}

float OnScreenEdge(float edge, float screenExtent, float centred) {
    return (edge > screenExtent || edge < 0) ? centred : edge;
}

std::string EdgeText(float edge) {
    char buffer[32];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, edge);
    return ec == std::errc() ? std::string(buffer, ptr) : std::string("0");
}

StartUp FrmMainLogic::Form_Load(Extent screen, Extent window, const std::string& programDir) {
    StartUp start;
    start.caption = InstallerCaption();
    GamePath = GamePathSetting(settings_);
    CmnDlg1.initDir = settings_.GetSetting(kSettingsApp, kSettingsSection, "ModPath", programDir);

    const float centredTop = CentredEdge(screen.height, window.height);
    const float centredLeft = CentredEdge(screen.width, window.width);
    float top = EdgeFromText(
        settings_.GetSetting(kSettingsApp, kSettingsSection, "Top", EdgeText(centredTop)), centredTop);
    float left = EdgeFromText(
        settings_.GetSetting(kSettingsApp, kSettingsSection, "Left", EdgeText(centredLeft)), centredLeft);
    left = OnScreenEdge(left, screen.width, centredLeft);
    top = OnScreenEdge(top, screen.height, centredTop);
    // Both edges now lie on the screen or at its centre, so they fit an int.
    start.left = static_cast<int>(std::lround(left));
    start.top = static_cast<int>(std::lround(top));
    // An edge at the estimated centre is taken for the default: the window's frame, which the
    // estimate leaves out where it is not known yet, moves it to the real centre once known.
    start.leftCentred = left == centredLeft;
    start.topCentred = top == centredTop;

    start.askGamePath = !FileExists(JoinGamePath(GamePath, "ENGINE.exe"));
    return start;
}

void FrmMainLogic::cmdOpen_Click() {
    if (busy_)
        return;
    FileDialogRequest request = CmnDlg1;
    // Before the first choice the dialog shows the stored mod-patch selected in its folder.
    if (request.fileName.empty() && FileExists(request.initDir))
        request.fileName = request.initDir;
    if (auto chosen = dialogs_.ShowOpen(request))
        CmnDlg1.fileName = *chosen;
    modFileName_ = CmnDlg1.fileName;
    if (modFileName_.empty())
        return;
    settings_.SaveSetting(kSettingsApp, kSettingsSection, "ModPath", modFileName_);
    LoadFresh();
}

void FrmMainLogic::OpenModFile(const std::string& path) {
    if (path.empty() || busy_)
        return;
    CmnDlg1.fileName = path;
    modFileName_ = path;
    settings_.SaveSetting(kSettingsApp, kSettingsSection, "ModPath", modFileName_);
    LoadFresh();
}

// A mod-patch opened by the player is always read anew, even one that looks unchanged: only the run
// that follows an install or un-install takes over what the run before it read.
void FrmMainLogic::LoadFresh() {
    LoadMod(modFileName_, GamePath, port_, mod_, view_);
    if (const std::string left = LeftoverTemporariesNotice(GamePath); !left.empty())
        port_.Show(left, kInstallerTitle, Icon::None, Buttons::Ok);
}

void FrmMainLogic::cmdMOD_Click(bool backup) {
    RunLocked(backup, GamePath, {});
}

bool FrmMainLogic::StartMOD(bool backup, WorkPort& work, std::function<void()> done) {
    if (busy_)
        return false;
    busy_ = true;
    work.Start(
        [this, backup, &work, gamePath = GamePath] {
            RunLocked(backup, gamePath, {[&work](const std::string& file) { work.Progress(file); }});
        },
        [this, done = std::move(done)] {
            busy_ = false;
            if (done)
                done();
        });
    return true;
}

// The action holds the game directory's lock to the end of the LoadMod after it. Another run there (a
// second window, zarnmod) is waited for a few seconds; after that the click changes nothing.
void FrmMainLogic::RunLocked(bool backup, const std::string& gamePath, const ApplyProgress& progress) {
    if (!view_.Enabled)
        return;
    std::string busy;
    const std::optional<GameLock> lock = GameLock::Acquire(gamePath, GameLock::kWaitSeconds, busy);
    if (!lock) {
        port_.Show(busy, "Error: Game Directory Busy", Icon::Critical, Buttons::Ok);
        return;
    }
    RunModAction(modFileName_, gamePath, backup, port_, mod_, view_, progress);
}

StartUp Recentred(const StartUp& start, Extent screen, Extent window) {
    StartUp placed = start;
    if (start.leftCentred)
        placed.left = static_cast<int>(std::lround(CentredEdge(screen.width, window.width)));
    if (start.topCentred)
        placed.top = static_cast<int>(std::lround(CentredEdge(screen.height, window.height)));
    return placed;
}

void FrmMainLogic::Form_Unload(int left, int top) {
    if (!CanPlaceWindows)
        return;
    settings_.SaveSetting(kSettingsApp, kSettingsSection, "Left", EdgeText(static_cast<float>(left)));
    settings_.SaveSetting(kSettingsApp, kSettingsSection, "Top", EdgeText(static_cast<float>(top)));
}

ModPreview FrmMainLogic::Preview() const {
    return PreviewModAction(mod_.Plan, ActionOf(view_.Action));
}

std::vector<std::string> FrmMainLogic::RecordInfo() const {
    return RecordLinesFor(mod_.Plan.gamePath, mod_.Plan.modFileName);
}

} // namespace zarn
