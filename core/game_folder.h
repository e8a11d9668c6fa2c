#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zarn {

// The game's usual directory, used while none is stored and none is found (DetectGamePath of
// game_detect.h): "C:\Program Files\Veltharn\Zarnholt" on Windows;
// elsewhere the folder that this path names inside the default Wine prefix,
// $HOME/.wine/drive_c/Program Files/Veltharn/Zarnholt.
std::string DefaultGamePath();

// The full path of a mod-patch name (FileName or CreateFileName value) in the game directory as this
// file system spells it, for messages about a name that was not found: the name joined in native
// text (NativeFromPatch of code_page.h).
std::string SpeltGamePath(const std::string& gamePath, std::string_view name);

// Where a name of a mod-patch lies in the game directory.
struct GamePathMatch {
    std::string path;      // the full path to use; empty when the name is ambiguous
    bool exists = false;   // a file or folder of that path exists
    bool maybeLink = true; // false when the look-up saw that the path itself is no symbolic link
    std::string ambiguity; // set when a part of the name matches two or more entries: names them
};

// Finds the names of a mod-patch (FileName and CreateFileName values, "\" between their parts) below
// the game directory where the file system tells letter case apart and spells names in UTF-8, as
// Wine stores the game's files, while the names come from Windows, where letter case does not count
// and a name is 8-bit text in the code page.
// - A name that exists as written is used as written.
// - Otherwise each part is looked up in its folder in two spellings: its bytes as written and, for a
//   part beyond ASCII, its code-page text in UTF-8 (as Wine names the file that Windows would make).
//   An entry spelt exactly so is kept, the bytes first; else the one entry that equals either
//   spelling ignoring ASCII letter case is taken, in the spelling it has on disk.
// - A part that matches no entry takes its UTF-8 spelling, and so do the parts after it: they are
//   the folders and the file still to be created. Once planned, such a part is found by later names
//   of the same lookup ignoring case, as Windows would find the folder once made.
// - A part that matches two or more entries makes the name not found; `ambiguity` then says, in one
//   sentence (native text), which folder holds which entries.
// On Windows the file system ignores letter case and turns the names from the code page itself, so
// every name is joined as written.
// Folder listings are read at most once per lookup object: use one object for one run over a patch.
class GamePathLookup {
public:
    // The names are 8-bit text in SystemCodePage(), or in the code page given.
    explicit GamePathLookup(std::string gamePath);
    GamePathLookup(std::string gamePath, int codePage)
        : gamePath_(std::move(gamePath)), codePage_(codePage) {}
    GamePathMatch Find(std::string_view name);

private:
    // The entries of a folder, planned ones included, by their names folded to lower case; with each
    // its place in the folder's listing.
    using Listing = std::unordered_multimap<std::string, std::pair<std::size_t, std::string>>;
    Listing& ListingOf(const std::string& folder);
    std::string gamePath_;
    int codePage_;
    std::unordered_map<std::string, Listing> listings_;
};

} // namespace zarn
