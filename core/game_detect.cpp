/*
 * Probes the places where game launchers and installers put a game, and keeps the first folder
 * that holds its executable. One Search object lives for each run and carries the result: the
 * store-specific functions turn configuration files, registry values and fixed places into
 * candidate folders and hand them to its Try methods. Once a folder is found, later tries change
 * nothing, so the order of calls in FindGameOnLinux and FindGameOnWindows is the order of
 * preference. All access to the machine goes through GameSearchSystem, so both searches can run on
 * any platform. GamePathSetting starts a search only when the stored setting is empty.
 */
#include "core/game_detect.h"

#include "common/ascii.h"
#include "core/game_folder.h"

#include <algorithm>
#include <map>
#include <string_view>

namespace zarn {
namespace {

constexpr const char* kGameFolder = "Zarnholt";
// Asked for with exactly this spelling; the matching that ignores letter case, in Child, is for
// folders only.
constexpr const char* kExecutable = "ENGINE.exe";

// Where a Windows installer puts the game, below a drive: the game's own setup, GOG, GOG Galaxy and
// Steam for Windows (inside a Wine prefix).
constexpr const char* kWindowsInstallFolders[] = {
    "Program Files/Veltharn/Zarnholt",
    "Program Files (x86)/Veltharn/Zarnholt",
    "GOG Games/Zarnholt",
    "Program Files (x86)/GOG Galaxy/Games/Zarnholt",
    "Program Files (x86)/Steam/steamapps/common/Zarnholt",
    "Program Files/Steam/steamapps/common/Zarnholt",
};

// Both kinds count on both systems, since launcher files and registry values may mix them.
bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// The parts of a relative path written with "/".
std::vector<std::string> Parts(std::string_view relative) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The loop runs one step past the last character so that the final part is flushed as well.
    // Empty parts are dropped: "a//b/" gives "a" and "b".
    for (std::size_t i = 0; i <= relative.size(); ++i)
        if (i == relative.size() || relative[i] == '/') {
            if (i > start)
                parts.emplace_back(relative.substr(start, i - start));
            start = i + 1;
        }
    return parts;
}

// The search over one system, joining paths with its separator. The first folder that holds the
// game executable is kept.
class Search {
public:
    // The system is held by reference and must outlive the search.
    Search(GameSearchSystem& system, char separator) : system_(system), separator_(separator) {}

    GameSearchSystem& System() { return system_; }
    // An empty found_ means that nothing is found yet. Try refuses an empty folder, so a success
    // can't be mistaken for that state.
    bool Done() const { return !found_.empty(); }
    const std::string& Found() const { return found_; }

    std::string Join(const std::string& folder, const std::string& name) const {
        // No second separator is added after one that is already there: "C:\" and "Games" give
        // "C:\Games". An empty folder gives the bare name, not a path from the root.
        if (folder.empty() || IsSeparator(folder.back()))
            return folder + name;
        return folder + separator_ + name;
    }

    // A path read from a launcher's configuration or the registry: the system's separator, no
    // quotes around it and no separator at its end.
    std::string Clean(std::string path) const {
        // Quotes go first, so that a separator just inside them is at the end when the last loop
        // looks for it. With the Windows separator, "C:/Games/" in quotes becomes C:\Games.
        if (path.size() >= 2 && path.front() == '"' && path.back() == '"')
            path = path.substr(1, path.size() - 2);
        if (separator_ == '\\')
            std::replace(path.begin(), path.end(), '/', '\\');
        // A lone "/" is kept by the size test. A drive root such as "C:\" is kept by the other
        // test, because "C:" without the separator means the current folder of that drive.
        while (path.size() > 1 && IsSeparator(path.back()) && !(path.size() == 3 && path[1] == ':'))
            path.pop_back();
        return path;
    }

    // A sub-folder by its name, spelt as on the disk: as written, else the one sub-folder whose name
    // equals it ignoring ASCII letter case (none when two do).
    std::optional<std::string> Child(const std::string& folder, const std::string& name) {
        // The direct test comes first because it needs no listing, and because an exact name must
        // win even when another folder differs from it only in case.
        const std::string exact = Join(folder, name);
        if (system_.IsFolder(exact))
            return exact;
        std::optional<std::string> match;
        const std::string folded = ToLowerAscii(name);
        // Listed once each: the places of an installer share their first folders.
        auto [listing, added] = listings_.try_emplace(folder);
        if (added)
            listing->second = system_.SubFolders(folder);
        for (const std::string& entry : listing->second) {
            if (ToLowerAscii(entry) != folded)
                continue;
            // With "games" and "GAMES" on the disk and "Games" asked for, nothing tells which is
            // meant, so neither is taken.
            if (match)
                return std::nullopt;
            match = Join(folder, entry);
        }
        return match;
    }

    // A relative path ("steamapps/common") below a folder, part by part.
    std::optional<std::string> Below(const std::string& folder, std::string_view relative) {
        // Each round replaces the path so far with the child as the disk spells it, so a
        // correction of case in one part carries into the next lookup. The first part that isn't
        // there leaves the result empty and ends the walk.
        std::optional<std::string> at = folder;
        for (const std::string& part : Parts(relative))
            if (!(at = Child(*at, part)))
                break;
        return at;
    }

    // Keeps the folder when the game executable is in it.
    void Try(const std::string& folder) {
        // The Done test is what makes the first hit final; without it a later, less preferred
        // place would overwrite the result.
        if (!Done() && !folder.empty() && system_.IsFile(Join(folder, kExecutable)))
            found_ = folder;
    }
    void TryBelow(const std::string& folder, std::string_view relative) {
        // Leaves before Below, which would ask the system about folders. An empty folder is
        // refused because Join would turn it into a path relative to the current directory.
        if (Done() || folder.empty())
            return;
        if (std::optional<std::string> at = Below(folder, relative))
            Try(*at);
    }
    // The places of a Windows installer on a drive, or inside a Wine prefix's drive_c.
    void TryDrive(const std::string& drive) {
        // Table order decides when one drive holds several installs.
        for (const char* folder : kWindowsInstallFolders)
            TryBelow(drive, folder);
    }
    void TryPrefix(const std::string& prefix) {
        if (Done() || prefix.empty())
            return;
        // A folder without drive_c is passed over, so callers may offer folders that aren't
        // prefixes at all.
        if (std::optional<std::string> drive = Child(prefix, "drive_c"))
            TryDrive(*drive);
    }
    // Each sub-folder of a folder taken as a Wine prefix (a launcher's folder of prefixes).
    void TryPrefixesIn(const std::optional<std::string>& folder) {
        if (!folder)
            return;
        // Folders are tried in the order the system lists them, so with several installs the
        // listing order picks the one kept.
        for (const std::string& name : system_.SubFolders(*folder))
            TryPrefix(Join(*folder, name));
    }

private:
    GameSearchSystem& system_;
    char separator_;
    std::string found_;
    std::map<std::string, std::vector<std::string>> listings_;
};

// The library folders that a libraryfolders.vdf names: the "path" values of its entries, or, in the
// older form, the values of its numbered keys. Strings are quoted, "\\" stands for one backslash.
std::vector<std::string> VdfLibraryPaths(std::string_view text) {
    std::vector<std::string> tokens; // strings, and "{" / "}" as tokens of their own
    // Runs parallel to tokens, so that a quoted string holding just a brace isn't taken for
    // structure.
    std::vector<bool> quoted;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{' || text[i] == '}') {
            tokens.emplace_back(1, text[i]);
            quoted.push_back(false);
        } else if (text[i] == '"') {
            std::string value;
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                // The backslash is dropped and the character after it is taken as it is, so an
                // escaped quote doesn't end the string. "D:\\Steam" in the file becomes D:\Steam.
                if (text[i] == '\\' && i + 1 < text.size())
                    ++i;
                value += text[i];
            }
            tokens.push_back(std::move(value));
            quoted.push_back(true);
        }
    }
    std::vector<std::string> paths;
    int depth = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (!quoted[i]) {
            depth += tokens[i] == "{" ? 1 : -1;
            continue;
        }
        // A key followed by a brace opens a section and has no value of its own; the brace is then
        // counted in the next round.
        if (i + 1 >= tokens.size() || !quoted[i + 1])
            continue;
        const std::string& key = tokens[i];
        const bool numbered = !key.empty() && std::all_of(key.begin(), key.end(), IsAsciiDigit);
        // The depth test separates library numbers from other numbered keys. In the older form,
        // "1" "/mnt/a" stands directly inside the outermost braces, at depth 1, and is taken. In
        // the newer form, "0" opens a section whose "path" is taken at depth 2, while numbered
        // keys in a section nested there are at depth 3 and are ignored.
        if (EqualsIgnoreCase(key, "path") || (depth == 1 && numbered))
            paths.push_back(tokens[i + 1]);
        // Together with the loop's own step this skips the pair, so a value that is itself a
        // number or "path" isn't read as the next key.
        ++i; // the value
    }
    return paths;
}

// The string values of a key anywhere in a JSON text ("winePrefix": "/home/a/Games/x").
std::vector<std::string> JsonStrings(std::string_view text, std::string_view key) {
    std::vector<std::string> values;
    // The quotes are part of the needle, so a longer key that merely contains the name doesn't
    // match.
    const std::string needle = "\"" + std::string(key) + "\"";
    // A plain text scan without regard to nesting, which is enough because the callers want the
    // key at whatever depth it stands. It goes on one character after the last hit, so a skipped
    // candidate doesn't end it.
    for (std::size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1)) {
        std::size_t i = at + needle.size();
        const auto blanks = [&] {
            while (i < text.size() &&
                   (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
                ++i;
        };
        blanks();
        // Without a colon the hit is a string value that equals the key, not a key.
        if (i >= text.size() || text[i] != ':')
            continue;
        ++i;
        blanks();
        // Values of other types, such as null or a number, are passed over.
        if (i >= text.size() || text[i] != '"')
            continue;
        std::string value;
        for (++i; i < text.size() && text[i] != '"'; ++i) {
            if (text[i] == '\\' && i + 1 < text.size()) {
                const char escaped = text[++i];
                // Newline and tab escapes are translated; a backslash, a quote or a slash after
                // the backslash stands for itself.
                value += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
                continue;
            }
            value += text[i];
        }
        values.push_back(std::move(value));
    }
    return values;
}

// The value of a "key: value" line of a Lutris game's YAML file, quotes removed.
std::vector<std::string> YamlValues(std::string_view text, std::string_view key) {
    std::vector<std::string> values;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Indentation is dropped, so the key is found at any level of the file.
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.remove_suffix(1);
        // The colon must follow the key at once, so "exe" doesn't match a line that begins
        // "exe_args:". The size test comes first because the last test reads the character after
        // the key.
        if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != ':')
            continue;
        line.remove_prefix(key.size() + 1);
        while (!line.empty() && line.front() == ' ')
            line.remove_prefix(1);
        // Quotes go only as a matching pair: '/home/a/x' loses both, while a path with a quote at
        // one end keeps it.
        if (line.size() >= 2 && (line.front() == '\'' || line.front() == '"') && line.back() == line.front())
            line = line.substr(1, line.size() - 2);
        if (!line.empty())
            values.emplace_back(line);
    }
    return values;
}

// The files of a folder with the given ending, in name order.
std::vector<std::string> FilesEndingIn(Search& s, const std::optional<std::string>& folder,
                                       std::string_view end) {
    std::vector<std::string> files;
    if (!folder)
        return files;
    // The size test keeps the substring start in range and also leaves out a file whose whole name
    // is the ending.
    for (const std::string& name : s.System().Files(*folder))
        if (name.size() > end.size() && EqualsIgnoreCase(name.substr(name.size() - end.size()), end))
            files.push_back(s.Join(*folder, name));
    // Sorted because a listing has no promised order and the first hit wins; the same files then
    // give the same result on each run.
    std::sort(files.begin(), files.end());
    return files;
}

// Steam's library folders: each root itself, then what its libraryfolders.vdf names.
std::vector<std::string> SteamLibraries(Search& s, const std::vector<std::string>& roots) {
    std::vector<std::string> libraries;
    // Duplicates are told by exact text, so one folder reached through two links is searched
    // twice, which costs time but doesn't change the result. The order of first mention is kept.
    const auto add = [&](const std::string& folder) {
        if (!folder.empty() && std::find(libraries.begin(), libraries.end(), folder) == libraries.end())
            libraries.push_back(folder);
    };
    for (const std::string& root : roots) {
        if (root.empty() || !s.System().IsFolder(root))
            continue;
        add(root);
        // The index file is looked for in both folders and both are read when present; add drops
        // the paths they share. Libraries named there aren't checked for existence, since a
        // missing one simply fails in the later lookup.
        for (const char* folder : {"steamapps", "config"})
            if (std::optional<std::string> text =
                    s.System().ReadFile(s.Join(s.Join(root, folder), "libraryfolders.vdf")))
                for (const std::string& path : VdfLibraryPaths(*text))
                    add(s.Clean(path));
    }
    return libraries;
}

void SearchSteam(Search& s, const std::vector<std::string>& roots, bool protonPrefixes) {
    // Collected in full first, because two passes go over the list: a copy in any library's common
    // folder is preferred to one inside a Proton prefix, even when the prefix is in an earlier
    // library.
    const std::vector<std::string> libraries = SteamLibraries(s, roots);
    for (const std::string& library : libraries)
        s.TryBelow(library, std::string("steamapps/common/") + kGameFolder);
    if (protonPrefixes)
        for (const std::string& library : libraries)
            if (std::optional<std::string> compat = s.Below(library, "steamapps/compatdata"))
                for (const std::string& app : s.System().SubFolders(*compat))
                    s.TryPrefix(s.Join(s.Join(*compat, app), "pfx"));
}

// XDG_CONFIG_HOME or XDG_DATA_HOME, else its default below the home folder.
std::string XdgFolder(Search& s, const char* variable, const char* fallback) {
    // A variable set to nothing counts as unset.
    const std::string set = s.System().Env(variable);
    return set.empty() ? s.Join(s.System().Home(), fallback) : set;
}

void SearchLutris(Search& s, const std::string& config, const std::string& data) {
    for (const std::string& folder : {config, data})
        for (const std::string& file : FilesEndingIn(s, s.Below(folder, "lutris/games"), ".yml")) {
            // A file that can't be read is skipped, and the search goes on with the next one.
            const std::optional<std::string> text = s.System().ReadFile(file);
            if (!text)
                continue;
            for (const std::string& exe : YamlValues(*text, "exe"))
                if (const std::size_t slash = exe.rfind('/'); slash != std::string::npos)
                    s.Try(exe.substr(0, slash));
            for (const std::string& prefix : YamlValues(*text, "prefix"))
                s.TryPrefix(s.Clean(prefix));
        }
    // Lutris installs into ~/Games/<game> unless told otherwise.
    s.TryPrefixesIn(s.Child(s.System().Home(), "Games"));
}

void SearchHeroic(Search& s, const std::vector<std::string>& configs) {
    for (const std::string& config : configs) {
        // One of the two configuration places may be absent, as the program can be installed
        // natively or as a Flatpak; this saves the lookups below it.
        if (!s.System().IsFolder(config))
            continue;
        for (const std::string& file : FilesEndingIn(s, s.Child(config, "GamesConfig"), ".json"))
            if (std::optional<std::string> text = s.System().ReadFile(file))
                for (const std::string& prefix : JsonStrings(*text, "winePrefix"))
                    s.TryPrefix(s.Clean(prefix));
        for (const char* installed : {"gog_store/installed.json", "legendaryConfig/legendary/installed.json",
                                      "nile_config/nile/installed.json"})
            if (std::optional<std::string> text = s.System().ReadFile(s.Join(config, installed)))
                for (const std::string& path : JsonStrings(*text, "install_path"))
                    s.Try(s.Clean(path));
    }
    // Heroic's own defaults: games in ~/Games/Heroic/<game>, prefixes in ~/Games/Heroic/Prefixes.
    if (std::optional<std::string> heroic = s.Below(s.System().Home(), "Games/Heroic")) {
        // This includes "Prefixes" itself as a candidate game folder, which does no harm unless it
        // holds the executable.
        for (const std::string& game : s.System().SubFolders(*heroic))
            s.Try(s.Join(*heroic, game));
        s.TryPrefixesIn(s.Child(*heroic, "Prefixes"));
    }
}

} // namespace

std::string FindGameOnLinux(GameSearchSystem& system) {
    Search s(system, '/');
    const std::string home = system.Home();
    // Nearly all places below hang on the home folder; with an empty one they would become
    // relative paths.
    if (home.empty())
        return {};
    const std::string data = XdgFolder(s, "XDG_DATA_HOME", ".local/share");
    const std::string config = XdgFolder(s, "XDG_CONFIG_HOME", ".config");
    const std::string flatpak = s.Join(home, ".var/app");
    SearchSteam(s,
                {s.Join(data, "Steam"), s.Join(home, ".steam/steam"), s.Join(home, ".steam/root"),
                 s.Join(flatpak, "com.valvesoftware.Steam/.local/share/Steam"),
                 s.Join(flatpak, "com.valvesoftware.Steam/data/Steam"),
                 s.Join(home, "snap/steam/common/.local/share/Steam")},
                true);
    SearchLutris(s, config, data);
    SearchHeroic(s, {s.Join(config, "heroic"), s.Join(flatpak, "com.heroicgameslauncher.hgl/config/heroic")});
    for (const std::string& bottles :
         {s.Join(data, "bottles/bottles"), s.Join(flatpak, "com.usebottles.bottles/data/bottles/bottles")})
        if (system.IsFolder(bottles))
            s.TryPrefixesIn(bottles);
    // An unset variable stays empty through Clean, and TryPrefix ignores it.
    s.TryPrefix(s.Clean(system.Env("WINEPREFIX")));
    s.TryPrefix(s.Join(home, ".wine"));
    return s.Found();
}

std::string FindGameOnWindows(GameSearchSystem& system) {
    Search s(system, '\\');
    const std::string programs = s.Clean(system.Env("ProgramFiles"));
    const std::string programs86 = s.Clean(system.Env("ProgramFiles(x86)"));
    std::vector<std::string> steam;
    // These values may hold forward slashes, which Clean turns round. A key that can't be read
    // adds no root, and the Program Files folders added afterwards still stand in for it.
    for (const auto& [key, name] : {std::pair{"HKCU\\Software\\Valve\\Steam", "SteamPath"},
                                    std::pair{"HKLM\\SOFTWARE\\WOW6432Node\\Valve\\Steam", "InstallPath"},
                                    std::pair{"HKLM\\SOFTWARE\\Valve\\Steam", "InstallPath"}})
        if (std::optional<std::string> root = system.RegistryValue(key, name))
            steam.push_back(s.Clean(*root));
    for (const std::string& folder : {programs86, programs})
        if (!folder.empty())
            steam.push_back(s.Join(folder, "Steam"));
    // No Proton prefixes are looked for here, so compatdata is left unread.
    SearchSteam(s, steam, false);

    for (const char* games :
         {"HKLM\\SOFTWARE\\WOW6432Node\\GOG.com\\Games", "HKLM\\SOFTWARE\\GOG.com\\Games"})
        for (const std::string& game : system.RegistrySubKeys(games))
            if (std::optional<std::string> path = system.RegistryValue(s.Join(games, game), "path"))
                s.Try(s.Clean(*path));
    std::string drive = s.Clean(system.Env("SystemDrive"));
    // The relative part keeps "/" on Windows as well, because Parts splits on nothing else; Join
    // then puts in the backslashes. "C:" thus leads to C:\GOG Games\Zarnholt.
    s.TryBelow(drive.empty() ? "C:" : drive, std::string("GOG Games/") + kGameFolder);
    s.TryBelow(programs86, std::string("GOG Galaxy/Games/") + kGameFolder);

    // The programs' uninstall entries, of this user and of the machine, 64-bit and 32-bit.
    for (const char* uninstall :
         {"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
          "HKLM\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
          "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"})
        for (const std::string& entry : system.RegistrySubKeys(uninstall)) {
            const std::string key = s.Join(uninstall, entry);
            const std::optional<std::string> name = system.RegistryValue(key, "DisplayName");
            // The name needs only to contain the word, in any letter case, so an edition or
            // version text around it doesn't matter. A false match is harmless, since Try still
            // demands the executable.
            if (!name || ToLowerAscii(*name).find("zarnholt") == std::string::npos)
                continue;
            if (std::optional<std::string> location = system.RegistryValue(key, "InstallLocation"))
                s.Try(s.Clean(*location));
        }

    // The installer's own folders come last on Windows, so an install registered with a launcher
    // wins over one found only by its place.
    s.TryBelow(programs, "Veltharn/Zarnholt");
    s.TryBelow(programs86, "Veltharn/Zarnholt");
    return s.Found();
}

std::string DetectGamePath(GameSearchSystem& system) {
#ifdef _WIN32
    const std::string found = FindGameOnWindows(system);
    // The fallback is returned without a look at the disk, so callers can't take the result as
    // proof that the game is there.
    return found.empty() ? std::string(kDefaultGamePath) : found;
#else
    const std::string found = FindGameOnLinux(system);
    return found.empty() ? system.Home() + "/.wine/drive_c/Program Files/Veltharn/Zarnholt" : found;
#endif
}

std::string DetectGamePath() {
    LocalMachine machine;
    return DetectGamePath(machine);
}

std::string GamePathSetting(SettingsStore& settings) {
    // Nothing stored reads as empty: no game directory is ever stored empty.
    std::string stored = settings.GetSetting(kSettingsApp, kSettingsSection, "GamePath", "");
    // The detected path is not written back, so the search runs again on each call until a path is
    // stored, and a later install can still be picked up.
    return stored.empty() ? DetectGamePath() : stored;
}

} // namespace zarn
