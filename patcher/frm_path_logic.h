#pragma once

#include "common/message_port.h"
#include "common/settings_store.h"
#include "patcher/places_port.h"

#include <map>
#include <string>
#include <vector>

namespace zarn {

// What the window does after a button of the game directory dialog.
enum class PathDialogOutcome { StayOpen, CloseDialog, CloseMain };

// The place (drive) that holds a path: the longest place that is the path itself or one of its
// parents. Without one, the path's root ("/", or the drive letter and colon on Windows).
std::string PlaceOf(const std::string& path, const std::vector<std::string>& places);

// The game directory dialog as plain logic. The directory it offers is always the current path of
// its directory list: the directory last opened in it, not one merely highlighted.
class FrmPathLogic {
public:
    // Both lists start at `startDir` (the program's working directory) and the place that holds it.
    // `gamePath` is the main window's game directory, which "Select" sets.
    FrmPathLogic(std::string& gamePath, SettingsStore& settings, MessagePort& port, PlacesPort& places,
                 const std::string& startDir);

    const std::vector<std::string>& Places() const { return places_; }
    const std::string& Drive() const { return drive_; } // the drive list's current entry
    const std::string& Path() const { return path_; }   // the directory list's current path

    // A directory opened in the directory list. When it cannot be opened the system beeps, nothing
    // changes and the result is false.
    bool OpenDirectory(const std::string& directory);
    // The drive list's current entry changes, by the user or by the dialog itself; the directory list
    // follows to the place's current directory (the one last opened on it, at first its root).
    void SetDrive(const std::string& place);

    PathDialogOutcome cmdSelect_Click();
    PathDialogOutcome cmdCancel_Click();

private:
    void Drive1_Change();
    void Stand(const std::string& directory);
    bool ExecutableFound() const;

    std::string& gamePath_;
    SettingsStore& settings_;
    MessagePort& port_;
    PlacesPort& placesPort_;
    std::vector<std::string> places_;
    std::string drive_;
    std::string path_;
    std::map<std::string, std::string> currentDirOf_; // place -> its current directory
};

} // namespace zarn
