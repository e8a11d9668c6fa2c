#include "patcher/frm_path_logic.h"

#include "core/game_paths.h"

#include <algorithm>
#include <exception>

namespace zarn {
namespace {

#ifdef _WIN32
constexpr bool kIgnoreCase = true;
#else
constexpr bool kIgnoreCase = false;
#endif

bool IsSeparator(char c) {
    return c == '/' || (kIgnoreCase && c == '\\');
}

char Fold(char c) {
    return kIgnoreCase && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when `place` is `path` or one of its parents, part by part.
bool Holds(const std::string& place, const std::string& path) {
    if (place.empty() || place.size() > path.size())
        return false;
    for (std::size_t i = 0; i < place.size(); ++i)
        if (Fold(place[i]) != Fold(path[i]))
            return false;
    return place.size() == path.size() || IsSeparator(place.back()) || IsSeparator(path[place.size()]);
}

std::string RootOf(const std::string& path) {
    if (kIgnoreCase && path.size() >= 2 && path[1] == ':')
        return path.substr(0, 2);
    return "/";
}

} // namespace

std::string PlaceOf(const std::string& path, const std::vector<std::string>& places) {
    const std::string* best = nullptr;
    for (const auto& place : places)
        if (Holds(place, path) && (!best || place.size() > best->size()))
            best = &place;
    return best ? *best : RootOf(path);
}

FrmPathLogic::FrmPathLogic(std::string& gamePath, SettingsStore& settings, MessagePort& port,
                           PlacesPort& places, const std::string& startDir)
    : gamePath_(gamePath), settings_(settings), port_(port), placesPort_(places), places_(places.Places()) {
    Stand(startDir);
}

void FrmPathLogic::Stand(const std::string& directory) {
    path_ = directory;
    drive_ = PlaceOf(directory, places_);
    if (std::find(places_.begin(), places_.end(), drive_) == places_.end())
        places_.insert(places_.begin(), drive_);
    currentDirOf_[drive_] = directory;
}

bool FrmPathLogic::OpenDirectory(const std::string& directory) {
    if (!placesPort_.CanOpen(directory)) {
        port_.Beep();
        return false;
    }
    Stand(directory);
    return true;
}

void FrmPathLogic::SetDrive(const std::string& place) {
    if (place == drive_)
        return;
    drive_ = place;
    Drive1_Change();
}

void FrmPathLogic::Drive1_Change() {
    auto it = currentDirOf_.find(drive_);
    if (it != currentDirOf_.end() && placesPort_.CanOpen(it->second)) {
        Stand(it->second);
        return;
    }
    // A current directory that has gone since falls back to the place itself.
    if (placesPort_.CanOpen(drive_)) {
        Stand(drive_);
        return;
    }
    port_.Show("Please insert a disk into drive " + drive_ + " and try again.", "Device not ready.",
               Icon::Critical, Buttons::Ok);
    // Back to the place the directory list stands on, which still holds its path; this runs the drive
    // change once more, unless the list already shows that place.
    SetDrive(PlaceOf(path_, places_));
}

bool FrmPathLogic::ExecutableFound() const {
    return FileExists(JoinGamePath(path_, "ENGINE.exe"));
}

PathDialogOutcome FrmPathLogic::cmdSelect_Click() {
    if (!ExecutableFound()) {
        port_.Show("Invalid game path. Game executable not found. Please select proper path.", "",
                   Icon::Critical, Buttons::Ok);
        return PathDialogOutcome::StayOpen;
    }
    try {
        settings_.SaveSetting(kSettingsApp, kSettingsSection, "GamePath", path_);
    } catch (const std::exception&) {
        // A setting that cannot be stored is passed over: the game directory still holds for this run.
    }
    gamePath_ = path_;
    return PathDialogOutcome::CloseDialog;
}

PathDialogOutcome FrmPathLogic::cmdCancel_Click() {
    if (ExecutableFound())
        return PathDialogOutcome::CloseDialog;
    Answer answer = port_.Show(
        "You must select a valid game path to continue. Press 'Cancel' to exit program or 'OK' to try again.",
        "Invalid Path.", Icon::None, Buttons::OkCancel);
    return answer == Answer::Cancel ? PathDialogOutcome::CloseMain : PathDialogOutcome::StayOpen;
}

} // namespace zarn
