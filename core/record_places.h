#pragma once

#include "core/install_record.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zarn {

// One splice as it was made to a file: at `at` of the text as the steps before it left it, `del`
// bytes replaced by `ins` bytes, for operation `op` of the mod-patch that made it.
struct EditStep {
    std::uint64_t at = 0, del = 0, ins = 0;
    long op = 0;
    std::uint64_t beforeHash = 0, afterHash = 0; // of the bytes taken out and put in
    bool exact = false; // an un-install's step that took out the recorded splice at its own place
};

// Keeps the record of one file in step with the steps made to it, in their order, by the mod-patch
// of entry `own`:
// - an install (`install`) adds a splice to `own` for every step, and a recorded splice of another
//   entry whose bytes a step changes is marked as changed by `own`, which then depends on that entry;
// - an un-install takes out the splices of `own` that its steps reversed; a splice that another
//   entry changed comes back at its place when the step that changed it is reversed at its own place.
// Every other recorded splice of the file moves with the bytes before it. `own` may be null for an
// un-install of a mod-patch that the record does not know.
void KeepInStep(InstallRecord& record, RecordedPatch* own, const std::string& file,
                const std::vector<EditStep>& steps, bool install);

// KeepInStep for many files of one record, its splices looked up by file once: Step each file, then
// Finish, which puts the entry's new splices in and takes out those reversed. The record's lists
// may not change in between.
class RecordStepper {
public:
    RecordStepper(InstallRecord& record, RecordedPatch* own, bool install);
    void Step(const std::string& file, const std::vector<EditStep>& steps);
    void Finish();

private:
    using Held = std::vector<std::pair<RecordedPatch*, RecordedSplice*>>;
    void Move(const EditStep& step, RecordedSplice& s, const RecordedPatch* owner);
    void Revive(const EditStep& step, const Held& held);

    RecordedPatch* own_;
    bool install_;
    std::map<std::string, Held> held_;
    std::vector<RecordedSplice> added_;
    std::set<const RecordedSplice*> removed_;
};

// Marks every recorded splice of the file that is still as its install left it as changed otherwise:
// for a file whose bytes are no longer those that the programs last wrote.
void MarkChangedOtherwise(InstallRecord& record, const std::string& file);

// Puts the steps' texts in at their places, from the last place to the first, in one pass: `steps`
// in falling order of `at`, none overlapping another; `texts[i]` the bytes that step i puts in.
std::string SpliceAtPlaces(const std::string& text, const std::vector<EditStep>& steps,
                           const std::vector<std::string_view>& texts);

// The entries that keep the entry `id` from being taken out: installed ones that depend on it or
// still hold bytes of it, as ids in the order of the record.
std::vector<long> DependentsOf(const InstallRecord& record, long id);

} // namespace zarn
