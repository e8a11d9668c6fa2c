#pragma once

#include "cli/report.h"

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
// Every message goes through the report: one that cannot be read or understood, a refused entry (its
// message box, as "entry 2 (search): TITLE: TEXT"), a patch without entries, an OUT that is the
// manifest itself (also with force), an existing OUT without force (with force it is emptied first, as
// after "Yes" to "Overwrite File?"), an OUT that cannot be made (the system's reason) and a failed
// write. Nothing is written but for a failed write.
struct MakeOutcome {
    bool written = false;
    int entries = 0; // the entries of the patch written
};
MakeOutcome BuildPatch(const std::string& manifestPath, const std::string& outPath, bool force,
                       Report& report);

// BuildPatch with the messages on err as "zarnmod: TEXT" and "Wrote OUT (N entries)" on out. Returns 0
// when OUT was written, 1 otherwise.
int MakePatch(const std::string& manifestPath, const std::string& outPath, bool force, std::ostream& out,
              std::ostream& err);

} // namespace zarn
