// Finding the game when no game directory is stored: tables of fake home folders (Linux) and fake
// Windows machines (folders, environment, registry). Each table runs on a machine in memory on every
// system, and its own system's table also on real folders through the real file system.
#include "core/game_detect.h"
#include "test_support.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace zarn;
using namespace zarn::test;

namespace {

// One machine and the folder that the search should report on it. The paths are kept relative to
// the root because the same row is placed at a fixed root in memory and in a new temporary folder
// on disk.
struct Row {
    const char* name;
    // Files below the root ("/" between the parts), with their contents. "~" in a path, a content,
    // a variable or a registry value stands for the root (in .vdf and .json files with its
    // backslashes doubled, as they write them).
    std::vector<std::pair<std::string, std::string>> files;
    // Variable name and value. A variable that is not listed reads as empty in both machines,
    // whatever the real environment holds.
    std::vector<std::pair<std::string, std::string>> env;
    std::vector<std::tuple<std::string, std::string, std::string>> registry; // key, value name, value
    std::string expected; // below the root ("/" between the parts); empty: nothing found
};

// "~" replaced by the root.
std::string Placed(std::string text, const std::string& root, bool escaped = false) {
    // A copy, because the escaped form must not change the caller's root.
    std::string rootText = root;
    // Turns C:\tmp into C:\\tmp. The search goes on two characters further, past the backslash
    // just inserted and the one it pushed along; one character further it would find the same
    // backslash again and never end.
    if (escaped)
        for (std::size_t at = rootText.find('\\'); at != std::string::npos; at = rootText.find('\\', at + 2))
            rootText.insert(at, 1, '\\');
    // Goes on after the inserted root, so a "~" inside the root itself, as in a short Windows name
    // like RUNNER~1, is not replaced again. With the root /home/player, "~/data" becomes
    // "/home/player/data".
    for (std::size_t at = text.find('~'); at != std::string::npos; at = text.find('~', at + rootText.size()))
        text.replace(at, 1, rootText);
    return text;
}

// The separators are replaced in the whole path, the root included: "C:" and "Steam/steamapps"
// give "C:\Steam\steamapps" for a backslash.
std::string UnderRoot(const std::string& root, const std::string& relative, char separator) {
    std::string path = root + "/" + relative;
    std::replace(path.begin(), path.end(), '/', separator);
    return path;
}

// Goes by the file's ending, so a .yml file gets the root unchanged. The doubling makes a
// difference only when the root contains a backslash: the roots used in memory, "/home/player" and
// "C:", have none, while a real temporary folder on Windows does.
bool Escaped(const std::string& file) {
    return file.ends_with(".vdf") || file.ends_with(".json");
}

// A machine in memory. Paths compare with either separator, and ignoring letter case for Windows.
class FakeMachine : public GameSearchSystem {
public:
    // Builds all lookup tables from the row. The separator also decides the case rule: a backslash
    // means Windows, where letter case is ignored.
    FakeMachine(const Row& row, std::string root, char separator)
        : root_(std::move(root)), separator_(separator), ignoreCase_(separator == '\\') {
        for (const auto& [file, content] : row.files) {
            const std::string path = UnderRoot(root_, file, separator_);
            files_[Key(path)] = Placed(content, root_, Escaped(file));
            // Each parent of the file becomes a folder: "C:\Steam\a.txt" adds "C:" and "C:\Steam".
            // Folders come from files alone, so a row that needs a folder must list a file in it.
            for (std::size_t at = path.find_first_of("/\\"); at != std::string::npos;
                 at = path.find_first_of("/\\", at + 1)) {
                folders_.insert(Key(path.substr(0, at)));
                // Key lowers the letters for Windows, so the spelling from the row is kept beside
                // it for the listings. If two files spell one folder differently, the later
                // spelling stays.
                names_[Key(path.substr(0, at))] = path.substr(0, at);
            }
            names_[Key(path)] = path;
        }
        for (const auto& [name, value] : row.env)
            env_[name] = Placed(value, root_);
        // Key and value name are folded here and again on lookup, so a search may spell them in
        // any letter case on the Windows machine. The value keeps its case.
        for (const auto& [key, name, value] : row.registry)
            registry_[{Fold(key), Fold(name)}] = Placed(value, root_);
    }

    // Key is applied to the stored and to the asked path, so either separator and a slash at the
    // end are accepted. A folder is not a file here, nor the other way round.
    bool IsFile(const std::string& path) override { return files_.count(Key(path)) > 0; }
    bool IsFolder(const std::string& path) override { return folders_.count(Key(path)) > 0; }
    std::vector<std::string> SubFolders(const std::string& folder) override { return Listing(folder, true); }
    std::vector<std::string> Files(const std::string& folder) override { return Listing(folder, false); }
    // A file with empty contents gives an empty string and a missing one gives nullopt. The
    // difference matters because the ENGINE.exe files in the rows are empty.
    std::optional<std::string> ReadFile(const std::string& path) override {
        auto it = files_.find(Key(path));
        return it == files_.end() ? std::nullopt : std::optional(it->second);
    }
    // Looks with count first, because the index operator would add an empty entry for an unknown
    // name. Unset and empty variables both read as "".
    std::string Env(const std::string& name) override { return env_.count(name) ? env_[name] : ""; }
    std::string Home() override { return root_; }
    // The table stores values, not keys, so the subkeys are worked out from the keys of those
    // values. An uninstall entry with a DisplayName and an InstallLocation appears twice in the
    // table, and the set reduces it to one name. On the Windows machine the names come back in
    // lower case, which RegistryValue accepts because it folds them again.
    std::vector<std::string> RegistrySubKeys(const std::string& key) override {
        std::set<std::string> keys;
        for (const auto& [at, value] : registry_)
            if (at.first.size() > key.size() + 1 && at.first.starts_with(Fold(key) + "\\")) {
                // Skips the key and its backslash. The next line keeps the text up to the next
                // backslash, or all of it when there is none, since find then returns npos. Deeper
                // keys thus count as their topmost part.
                const std::string rest = at.first.substr(key.size() + 1);
                keys.insert(rest.substr(0, rest.find('\\')));
            }
        return {keys.begin(), keys.end()};
    }
    // Gives nullopt when the key or the value name is missing, which a caller can tell from a
    // value that is empty.
    std::optional<std::string> RegistryValue(const std::string& key, const std::string& name) override {
        auto it = registry_.find({Fold(key), Fold(name)});
        return it == registry_.end() ? std::nullopt : std::optional(it->second);
    }

private:
    // Without ignoreCase_ the text is returned unchanged; this is why the Linux row with
    // engine.exe in small letters finds nothing. The lambda takes an unsigned char because tolower
    // is undefined for negative values.
    std::string Fold(std::string s) const {
        if (ignoreCase_)
            std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    }
    // The one form in which paths are stored and compared. On the Windows machine "C:\Steam\"
    // becomes "c:/steam". The size check keeps a lone "/" from being emptied.
    std::string Key(std::string path) const {
        std::replace(path.begin(), path.end(), '\\', '/');
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        return Fold(path);
    }
    // Lists direct children only: below "/home/player/.wine/" it takes
    // "/home/player/.wine/drive_c" but nothing deeper, because the rest of a deeper key contains
    // another slash. The set returns the names sorted, so the result does not depend on the order
    // of the files in a row.
    std::vector<std::string> Listing(const std::string& folder, bool wantFolders) {
        std::set<std::string> names;
        const std::string prefix = Key(folder) + "/";
        const auto take = [&](const std::string& key) {
            if (key.size() > prefix.size() && key.starts_with(prefix) &&
                key.find('/', prefix.size()) == std::string::npos) {
                // The match is made on the folded key, but the name returned is the one spelt in
                // the row. The next line cuts at either separator, because names_ keeps the
                // machine's own one.
                const std::string& spelt = names_.count(key) ? names_[key] : key;
                names.insert(spelt.substr(spelt.find_last_of("/\\") + 1));
            }
        };
        if (wantFolders)
            for (const std::string& f : folders_)
                take(f);
        else
            for (const auto& [f, content] : files_)
                take(f);
        return {names.begin(), names.end()};
    }

    std::string root_;
    char separator_;
    bool ignoreCase_;
    // files_ and names_ are keyed by Key(path) and hold the contents and the spelling from the
    // row; env_ is keyed by the variable's name as written.
    std::map<std::string, std::string> files_, env_, names_;
    // Holds folders in the form that Key gives. It is filled together with names_, so Listing
    // finds a spelling for each of them.
    std::set<std::string> folders_;
    std::map<std::pair<std::string, std::string>, std::string> registry_;
};

// Each row installs the game in one place and expects that folder back, or an empty text where
// nothing may be taken. The row with both Steam and the default Wine prefix fixes which of the two
// wins. "nothing installed" must stay first, because the test of the default path takes front()
// and needs a machine without the game.
const std::vector<Row>& LinuxRows() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for the loops that go over it.
    static const std::vector<Row> rows = {
        {"nothing installed", {{".config/some.conf", ""}}, {}, {}, ""},
        {"Steam's own library",
         {{".local/share/Steam/steamapps/common/Zarnholt/ENGINE.exe", ""}},
         {},
         {},
         ".local/share/Steam/steamapps/common/Zarnholt"},
        {"a library that libraryfolders.vdf names",
         {{".local/share/Steam/steamapps/libraryfolders.vdf",
           "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"~/.local/share/Steam\"\n\t}\n"
           "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"~/disks/games/"
           "SteamLibrary\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"4410\"\t\"1\"\n"
           "\t\t}\n\t}\n}\n"},
          {"disks/games/SteamLibrary/steamapps/common/Zarnholt/ENGINE.exe", ""}},
         {},
         {},
         "disks/games/SteamLibrary/steamapps/common/Zarnholt"},
        {"a library in the older form of libraryfolders.vdf",
         {{".steam/steam/steamapps/libraryfolders.vdf",
           "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\t\"1700000000\"\n\t\"1\"\t\t\"~/old\"\n}\n"},
          {"old/steamapps/common/Zarnholt/ENGINE.exe", ""}},
         {},
         {},
         "old/steamapps/common/Zarnholt"},
        {"a Proton prefix",
         {{".local/share/Steam/steamapps/compatdata/2001/pfx/drive_c/Program Files (x86)/Veltharn/Zarnholt/"
           "ENGINE.exe",
           ""}},
         {},
         {},
         ".local/share/Steam/steamapps/compatdata/2001/pfx/drive_c/Program Files (x86)/Veltharn/Zarnholt"},
        {"Steam from Flathub",
         {{".var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/common/Zarnholt/ENGINE.exe", ""}},
         {},
         {},
         ".var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/common/Zarnholt"},
        {"XDG_DATA_HOME elsewhere",
         {{"data/Steam/steamapps/common/Zarnholt/ENGINE.exe", ""}},
         {{"XDG_DATA_HOME", "~/data"}},
         {},
         "data/Steam/steamapps/common/Zarnholt"},
        {"a folder in another letter case",
         {{".steam/steam/SteamApps/common/ZARNHOLT/ENGINE.exe", ""}},
         {},
         {},
         ".steam/steam/SteamApps/common/ZARNHOLT"},
        {"the executable in another letter case is not the game's",
         {{".local/share/Steam/steamapps/common/Zarnholt/engine.exe", ""}},
         {},
         {},
         ""},
        {"a Lutris game's executable",
         {{".config/lutris/games/zarnholt-1700000000.yml",
           "game:\n  exe: ~/lutris/zarn/drive_c/Games/Zarn/ENGINE.exe\n  prefix: ~/lutris/zarn\nwine:\n  "
           "version: "
           "lutris-7\n"},
          {"lutris/zarn/drive_c/Games/Zarn/ENGINE.exe", ""}},
         {},
         {},
         "lutris/zarn/drive_c/Games/Zarn"},
        {"a Lutris game's prefix",
         {{".local/share/lutris/games/zarnholt.yml", "game:\n  prefix: '~/wine/zarnholt'\n"},
          {"wine/zarnholt/drive_c/Program Files/Veltharn/Zarnholt/ENGINE.exe", ""}},
         {},
         {},
         "wine/zarnholt/drive_c/Program Files/Veltharn/Zarnholt"},
        {"Lutris's folder of games",
         {{"Games/zarnholt/drive_c/GOG Games/Zarnholt/ENGINE.exe", ""}},
         {},
         {},
         "Games/zarnholt/drive_c/GOG Games/Zarnholt"},
        {"a Heroic game's prefix",
         {{".config/heroic/GamesConfig/1207658930.json",
           "{\n  \"1207658930\": {\n    \"winePrefix\": \"~/heroic-prefixes/Zarnholt\",\n    "
           "\"wineVersion\": {}\n  "
           "}\n}\n"},
          {"heroic-prefixes/Zarnholt/drive_c/GOG Games/Zarnholt/ENGINE.exe", ""}},
         {},
         {},
         "heroic-prefixes/Zarnholt/drive_c/GOG Games/Zarnholt"},
        {"a game Heroic installed from GOG",
         {{".config/heroic/gog_store/installed.json",
           "{\"installed\":[{\"platform\":\"windows\",\"install_path\":\"~/GOG/Zarnholt\"}]}"},
          {"GOG/Zarnholt/ENGINE.exe", ""}},
         {},
         {},
         "GOG/Zarnholt"},
        {"Heroic's folder of games",
         {{"Games/Heroic/Zarnholt/ENGINE.exe", ""}},
         {},
         {},
         "Games/Heroic/Zarnholt"},
        {"a Bottles bottle",
         {{".local/share/bottles/bottles/Games/drive_c/Program Files/Veltharn/Zarnholt/ENGINE.exe", ""}},
         {},
         {},
         ".local/share/bottles/bottles/Games/drive_c/Program Files/Veltharn/Zarnholt"},
        {"the prefix of WINEPREFIX",
         {{"prefixes/zarn/drive_c/Program Files/Veltharn/Zarnholt/ENGINE.exe", ""}},
         {{"WINEPREFIX", "~/prefixes/zarn/"}},
         {},
         "prefixes/zarn/drive_c/Program Files/Veltharn/Zarnholt"},
        {"the default Wine prefix",
         {{".wine/drive_c/Program Files/Veltharn/Zarnholt/ENGINE.exe", ""}},
         {},
         {},
         ".wine/drive_c/Program Files/Veltharn/Zarnholt"},
        {"Steam before the default Wine prefix",
         {{".wine/drive_c/Program Files/Veltharn/Zarnholt/ENGINE.exe", ""},
          {".local/share/Steam/steamapps/common/Zarnholt/ENGINE.exe", ""}},
         {},
         {},
         ".local/share/Steam/steamapps/common/Zarnholt"},
    };
    return rows;
}

// The registry values mix both separators and different letter cases. In the SteamPath row the
// expected folder keeps the registry's small letters although the file is listed with capitals.
// One InstallLocation ends in a backslash, and the expected path does not.
const std::vector<Row>& WindowsRows() {
    // The two values of one uninstall entry belong together by having the same key, this text plus
    // the same last part. An entry whose DisplayName is that of another game must be passed over
    // even though its folder holds an ENGINE.exe.
    static const std::string uninstall =
        "HKLM\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
    // In the .vdf contents four backslashes in the source are two in the file, which stand for one
    // in the path: the file says "~\\SteamLibrary" and means ~\SteamLibrary. The registry values
    // are not escaped, so two in the source are one in the value.
    static const std::vector<Row> rows = {
        {"nothing installed", {{"Windows/notepad.exe", ""}}, {{"ProgramFiles", "~\\Program Files"}}, {}, ""},
        {"Steam's own library, as the registry spells it",
         {{"Program Files (x86)/Steam/steamapps/common/Zarnholt/ENGINE.exe", ""}},
         {},
         {{"HKCU\\Software\\Valve\\Steam", "SteamPath", "~/program files (x86)/steam"}},
         "program files (x86)/steam/steamapps/common/Zarnholt"},
        {"a library that libraryfolders.vdf names",
         {{"Steam/steamapps/libraryfolders.vdf", "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"~"
                                                 "\\\\Steam\"\n\t}\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"~"
                                                 "\\\\SteamLibrary\"\n\t}\n}\n"},
          {"SteamLibrary/steamapps/common/Zarnholt/ENGINE.exe", ""}},
         {},
         {{"HKLM\\SOFTWARE\\WOW6432Node\\Valve\\Steam", "InstallPath", "~\\Steam"}},
         "SteamLibrary/steamapps/common/Zarnholt"},
        {"Steam in Program Files (x86) without a registry entry",
         {{"Program Files (x86)/Steam/steamapps/common/Zarnholt/ENGINE.exe", ""}},
         {{"ProgramFiles(x86)", "~\\Program Files (x86)"}},
         {},
         "Program Files (x86)/Steam/steamapps/common/Zarnholt"},
        {"a GOG registry entry",
         {{"Games/Zarn/ENGINE.exe", ""}},
         {},
         {{"HKLM\\SOFTWARE\\WOW6432Node\\GOG.com\\Games\\1207658930", "path", "~\\Games\\Zarn"}},
         "Games/Zarn"},
        {"GOG's folder on the system drive",
         {{"GOG Games/Zarnholt/ENGINE.exe", ""}},
         {{"SystemDrive", "~"}},
         {},
         "GOG Games/Zarnholt"},
        {"an uninstall entry named for the game",
         {{"Games/Zarnholt Gold/ENGINE.exe", ""}},
         {},
         {{uninstall + "\\{5A6E}", "DisplayName", "Zarnholt - Gold Edition"},
          {uninstall + "\\{5A6E}", "InstallLocation", "~\\Games\\Zarnholt Gold\\"}},
         "Games/Zarnholt Gold"},
        {"an uninstall entry of another game is not taken",
         {{"Games/Other/ENGINE.exe", ""}},
         {},
         {{uninstall + "\\Other", "DisplayName", "Other Game"},
          {uninstall + "\\Other", "InstallLocation", "~\\Games\\Other"}},
         ""},
        {"the game's own folder under Program Files (x86)",
         {{"Program Files (x86)/Veltharn/Zarnholt/ENGINE.exe", ""}},
         {{"ProgramFiles", "~\\Program Files"}, {"ProgramFiles(x86)", "~\\Program Files (x86)"}},
         {},
         "Program Files (x86)/Veltharn/Zarnholt"},
        {"Steam before an uninstall entry",
         {{"Games/Zarnholt Gold/ENGINE.exe", ""}, {"Steam/steamapps/common/Zarnholt/ENGINE.exe", ""}},
         {},
         {{"HKCU\\Software\\Valve\\Steam", "SteamPath", "~/Steam"},
          {uninstall + "\\{5A6E}", "DisplayName", "Zarnholt"},
          {uninstall + "\\{5A6E}", "InstallLocation", "~\\Games\\Zarnholt Gold"}},
         "Steam/steamapps/common/Zarnholt"},
    };
    return rows;
}

#ifdef _WIN32
// The sizes are compared first because this form of std::equal reads as many characters from b as
// a has, and would run past the end of a shorter b.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}
#endif

// An empty expectation stays empty. Passed through UnderRoot, it would turn into the root with a
// separator and the rows that find nothing would fail.
std::string Expected(const Row& row, const std::string& root, char separator) {
    return row.expected.empty() ? std::string() : UnderRoot(root, row.expected, separator);
}

} // namespace

// Runs on every system, since the machine is in memory. The "/" separator makes it compare letter
// case exactly. A failed row is named and the loop goes on with the next.
TEST(GameDetection, FindsTheFirstInstallInTheLaunchersOfLinux) {
    for (const Row& row : LinuxRows()) {
        FakeMachine machine(row, "/home/player", '/');
        EXPECT_EQ(FindGameOnLinux(machine), Expected(row, "/home/player", '/')) << row.name;
    }
}

// With "C:" as the root, "~\Steam" becomes "C:\Steam" and a SystemDrive of "~" becomes "C:", the
// usual form of that variable.
TEST(GameDetection, FindsTheFirstInstallOfWindowsInSteamGogAndTheRegistry) {
    for (const Row& row : WindowsRows()) {
        FakeMachine machine(row, "C:", '\\');
        EXPECT_EQ(FindGameOnWindows(machine), Expected(row, "C:", '\\')) << row.name;
    }
}

namespace {

// This machine's file system, with a home folder, an environment and a registry of the test's own.
class MachineAt : public LocalMachine {
public:
    // Takes the variables and the registry from the row but not its files, which the test has to
    // write below the same root itself. The calls about files and folders are not overridden here
    // and so come from LocalMachine.
    MachineAt(const Row& row, std::string root) : root_(std::move(root)) {
        for (const auto& [name, value] : row.env)
            env_[name] = Placed(value, root_);
        // Stored without folding, unlike in FakeMachine: a key or value name is found here only
        // when the search spells it exactly as the row does.
        for (const auto& [key, name, value] : row.registry)
            registry_[{key, name}] = Placed(value, root_);
    }
    // Never falls back to the real environment, so a WINEPREFIX or ProgramFiles set on the
    // computer that runs the test cannot lead the search to a real install.
    std::string Env(const std::string& name) override { return env_.count(name) ? env_[name] : ""; }
    std::string Home() override { return root_; }
    // Works out the direct subkeys from the stored values, as in FakeMachine, but keeps their
    // letter case. For the key "K" and the stored "K\Other\Sub" the next backslash is at 7, so 7 -
    // 1 - 1 = 5 characters are taken from position 2: "Other". Without a further backslash the
    // count is huge, and substr stops at the end of the text.
    std::vector<std::string> RegistrySubKeys(const std::string& key) override {
        std::set<std::string> keys;
        for (const auto& [at, value] : registry_)
            if (at.first.starts_with(key + "\\"))
                keys.insert(
                    at.first.substr(key.size() + 1, at.first.find('\\', key.size() + 1) - key.size() - 1));
        return {keys.begin(), keys.end()};
    }
    std::optional<std::string> RegistryValue(const std::string& key, const std::string& name) override {
        auto it = registry_.find({key, name});
        return it == registry_.end() ? std::nullopt : std::optional(it->second);
    }

private:
    std::string root_;
    std::map<std::string, std::string> env_;
    std::map<std::pair<std::string, std::string>, std::string> registry_;
};

} // namespace

// Goes through the same rows with files on disk, so the listings, the reading and the letter case
// are those of the real file system. That is why only the table of the system in use can be run
// here.
TEST(GameDetection, FindsTheGameInRealFoldersOfThisSystem) {
#ifdef _WIN32
    const std::vector<Row>& rows = WindowsRows();
    const char separator = '\\';
#else
    const std::vector<Row>& rows = LinuxRows();
    const char separator = '/';
#endif
    for (const Row& row : rows) {
        // A new folder for each row, removed from the next one's view; otherwise an install left
        // by one row could be found in the following one.
        TempDir dir;
        const std::string root = dir.str();
        // Here the doubling of backslashes takes effect: on Windows the temporary folder's path
        // contains them, and the .vdf and .json files must hold them escaped.
        for (const auto& [file, content] : row.files)
            dir.Write(file, Placed(content, root, Escaped(file)));
        MachineAt machine(row, root);
#ifdef _WIN32
        std::string found = FindGameOnWindows(machine);
        // The system's own letter case for what the registry names in another.
        EXPECT_TRUE(SameIgnoringCase(found, Expected(row, root, separator))) << row.name << ": " << found;
#else
        EXPECT_EQ(FindGameOnLinux(machine), Expected(row, root, separator)) << row.name;
#endif
    }
}

// Uses the row without an install, so that the search comes back empty and the default is
// returned. Outside Windows the default starts at the machine's Home(), here /home/player, and not
// at the home folder of the user who runs the test.
TEST(GameDetection, WithoutAnInstallTheDefaultPathIsTheDefaultWinePrefixsOrWindowsOwn) {
    FakeMachine machine(LinuxRows().front(), "/home/player", '/');
#ifdef _WIN32
    EXPECT_EQ(DetectGamePath(machine), "C:\\Program Files\\Veltharn\\Zarnholt");
#else
    EXPECT_EQ(DetectGamePath(machine), "/home/player/.wine/drive_c/Program Files/Veltharn/Zarnholt");
#endif
}

// No such folder is made: the stored text has to come back unchanged, without a search and without
// a check that the game is there.
TEST(GameDetection, AStoredGamePathIsUsedAsItIs) {
    MemorySettingsStore settings;
    settings.SaveSetting(kSettingsApp, kSettingsSection, "GamePath", "/games/Zarnholt");
    EXPECT_EQ(GamePathSetting(settings), "/games/Zarnholt");
}
