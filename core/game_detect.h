#pragma once

#include "common/settings_store.h"

#include <optional>
#include <string>
#include <vector>

namespace zarn {

// What the search for the game reads of a machine: folders, small files, the environment and, on
// Windows, the registry. Paths are 8-bit text as the file system spells them. Tests stand in for it.
class GameSearchSystem {
public:
    virtual ~GameSearchSystem() = default;
    virtual bool IsFile(const std::string& path) = 0;
    virtual bool IsFolder(const std::string& path) = 0;
    // The names of a folder's sub-folders, or of its files; empty when it cannot be read.
    virtual std::vector<std::string> SubFolders(const std::string& folder) = 0;
    virtual std::vector<std::string> Files(const std::string& folder) = 0;
    // A whole file (of a launcher's configuration); nothing when it cannot be read.
    virtual std::optional<std::string> ReadFile(const std::string& path) = 0;
    // An environment variable; empty when it is not set.
    virtual std::string Env(const std::string& name) = 0;
    // The user's home folder.
    virtual std::string Home() = 0;
    // The sub-keys of a registry key ("HKLM\SOFTWARE\GOG.com\Games"), and a text value of one;
    // nothing where there is no registry.
    virtual std::vector<std::string> RegistrySubKeys(const std::string& key) = 0;
    virtual std::optional<std::string> RegistryValue(const std::string& key, const std::string& name) = 0;
};

// The machine the program runs on.
class LocalMachine : public GameSearchSystem {
public:
    bool IsFile(const std::string& path) override;
    bool IsFolder(const std::string& path) override;
    std::vector<std::string> SubFolders(const std::string& folder) override;
    std::vector<std::string> Files(const std::string& folder) override;
    std::optional<std::string> ReadFile(const std::string& path) override;
    std::string Env(const std::string& name) override;
    std::string Home() override;
    std::vector<std::string> RegistrySubKeys(const std::string& key) override;
    std::optional<std::string> RegistryValue(const std::string& key, const std::string& name) override;
};

// The first install of the game (a folder holding ENGINE.exe) that the players' launchers know of on
// Linux, in this order: the Steam libraries (those of libraryfolders.vdf, with the Proton prefixes in
// them), Lutris (its games' configurations and ~/Games), Heroic (its games' prefixes and
// installs, ~/Games/Heroic), Bottles, and the Wine prefix of WINEPREFIX and ~/.wine. Folder names
// are matched ignoring letter case where they do not exist as written. Empty when none is found.
std::string FindGameOnLinux(GameSearchSystem& system);

// The same on Windows: the Steam libraries (found from the registry and the Program Files folders),
// GOG (its registry entries, "GOG Games" and GOG Galaxy's folder), the programs' uninstall entries
// of the registry named for the game, and the Veltharn folders under both Program Files.
std::string FindGameOnWindows(GameSearchSystem& system);

// The game directory to use while none is stored: the install found on this system, else
// DefaultGamePath().
std::string DetectGamePath(GameSearchSystem& system);
std::string DetectGamePath();

// The setting GamePath; while none is stored, the game directory detected.
std::string GamePathSetting(SettingsStore& settings);

} // namespace zarn
