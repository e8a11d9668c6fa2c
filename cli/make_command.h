#pragma once

#include <ostream>
#include <string>

namespace zarn {

// zarnmod make MANIFEST.json -o OUT.zarn [--force]: builds a mod-patch from a manifest
//   {"title": ..., "description": ..., "entries": [
//       {"mode": "search", "file": ..., "search": ..., "replace": ...},
//       {"mode": "create", "file": ..., "data": ...},
//       {"mode": "copy", "path": ...}]}
// through the maker's own Add Entry and save: the description is joined into one line as "Proceed"
// joins it, each entry is checked as Add Entry checks it, and OUT is written exactly as "Save Patch"
// writes it. Texts are taken byte for byte (see JsonValue); a text member left out is empty.
// Returns 0 when OUT was written. Returns 1, with the message on err and nothing written, for a
// manifest that cannot be read or understood, a refused entry (its message box as "TITLE: TEXT"),
// a patch without entries, or an existing OUT without force (with force it is emptied first, as after
// "Yes" to "Overwrite File?"); and 1 as well when writing OUT failed.
int MakePatch(const std::string& manifestPath, const std::string& outPath, bool force, std::ostream& out,
              std::ostream& err);

} // namespace zarn
