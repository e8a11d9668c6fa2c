#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zarn {

// The game directory used while none is stored: "C:\Program Files\Veltharn\Zarnholt" on Windows;
// elsewhere the folder that this path names inside the default Wine prefix,
// $HOME/.wine/drive_c/Program Files/Veltharn/Zarnholt.
std::string DefaultGamePath();

// Where a name of a mod-patch lies in the game directory.
struct GamePathMatch {
    std::string path;      // the full path to use; empty when the name is ambiguous
    bool exists = false;   // a file or folder of that path exists
    std::string ambiguity; // set when a part of the name matches two or more entries: names them
};

// Finds the names of a mod-patch (FileName and CreateFileName values, "\" between their parts) below
// the game directory where the file system tells letter case apart, as the game's files come from
// Windows, where it does not.
// - A name that exists as written is used as written.
// - Otherwise each part is looked up in its folder: a part that exists as written is kept; else the one
//   entry whose name equals it ignoring ASCII letter case is taken, in the spelling it has on disk.
// - A part that matches no entry keeps the name's spelling, and so do the parts after it: they are
//   the folders and the file still to be created. Once planned, such a part is found by later names
//   of the same lookup ignoring case, as Windows would find the folder once made.
// - A part that matches two or more entries makes the name not found; `ambiguity` then says, in one
//   sentence, which folder holds which entries.
// On Windows the file system ignores letter case itself, so every name is joined as written.
// Folder listings are read at most once per lookup object: use one object for one run over a patch.
class GamePathLookup {
public:
    explicit GamePathLookup(std::string gamePath) : gamePath_(std::move(gamePath)) {}
    GamePathMatch Find(std::string_view name);

private:
    // The entries of a folder, planned ones included, by their names folded to lower case; with each
    // its place in the folder's listing.
    using Listing = std::unordered_multimap<std::string, std::pair<std::size_t, std::string>>;
    Listing& ListingOf(const std::string& folder);
    std::string gamePath_;
    std::unordered_map<std::string, Listing> listings_;
};

} // namespace zarn
