/*
 * Tells what the install record knows of one mod-patch by joining three sources: the entry itself,
 * the files now on disk and the other entries. RecordLinesFor finds the entry by its full source
 * path, has TouchedFilesOf compare its files with the record, and follows the dependencies both
 * ways. Titles turns the ids met there into names.
 */
#include "core/record_summary.h"

#include "common/code_page.h"
#include "core/install_record.h"
#include "core/record_keeper.h"
#include "core/restore.h"

#include <algorithm>

namespace zarn {
namespace {

// An id that no entry has any more is shown as its number: for ids 3 and 7, where only 3 is found,
// titled Maps, the result is "Maps", "#7".
std::string Titles(const InstallRecord& record, const std::vector<long>& ids) {
    std::string out;
    for (long id : ids) {
        const RecordedPatch* p = record.Find(id);
        out +=
            (out.empty() ? "\"" : ", \"") + (p ? NativeFromPatch(p->title) : "#" + std::to_string(id)) + "\"";
    }
    return out;
}

} // namespace

std::vector<std::string> RecordLinesFor(const std::string& gamePath, const std::string& modFileName) {
    if (gamePath.empty() || modFileName.empty())
        return {};
    InstallRecord record;
    bool exists = false;
    std::string problem;
    if (!LoadRecord(gamePath, record, exists, problem))
        return {problem};
    const std::string source = RecordSourceOf(modFileName);
    // The position is kept, not just the entry, because TouchedFilesOf takes the entries after it
    // as the later ones.
    std::size_t index = 0;
    while (index < record.patches.size() && record.patches[index].source != source)
        ++index;
    if (index == record.patches.size())
        return {exists ? "The install record of this game does not know this mod-patch."
                       : "This game has no install record: nothing was installed into it by these programs."};
    const RecordedPatch& p = record.patches[index];
    std::vector<std::string> lines;
    lines.push_back(p.installed ? "Installed " + p.time + "."
                                : "Un-installed; the files it created or copied (installed " + p.time +
                                      ") are still there.");
    std::string changed;
    for (const TouchedFile& t : TouchedFilesOf(gamePath, record, index))
        if (t.change != FileChange::Unchanged)
            changed += (changed.empty() ? "" : ", ") + t.file + " (" + FileChangeText(t.change) + ")";
    lines.push_back(changed.empty() ? "Nothing it touched changed since."
                                    : "Changed since: " + changed + ".");
    if (!p.dependsOn.empty())
        lines.push_back("Depends on " + Titles(record, p.dependsOn) + ".");
    // No entry stores who depends on it, so the other entries' lists are searched. Un-installed
    // entries are skipped.
    std::vector<long> dependents;
    for (const RecordedPatch& q : record.patches)
        if (q.installed && std::count(q.dependsOn.begin(), q.dependsOn.end(), p.id) > 0)
            dependents.push_back(q.id);
    if (!dependents.empty())
        lines.push_back("Depended on by " + Titles(record, dependents) + ".");
    return lines;
}

} // namespace zarn
