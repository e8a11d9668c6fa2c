/*
 * Takes mod-patches out of a game again by their entries in the install record. A Restorer first
 * reverses the entry's splices file by file, then decides on its created files and its backups,
 * gathering all writes in one batch and all removals in a list; Publish alone changes the game.
 * The work is done on a copy of the record, which becomes the caller's record only after success,
 * so that RestoreAll can go on to the next entry with it. TouchedFilesOf separately compares an
 * entry's files with the disk for display.
 */
#include "core/restore.h"

#include "common/code_page.h"
#include "common/hash64.h"
#include "common/platform_file.h"
#include "common/safe_write.h"
#include "common/text_file.h"
#include "core/game_lock.h"
#include "core/game_paths.h"
#include "core/load_mod.h"
#include "core/mod_patch.h"
#include "core/record_dir.h"
#include "core/record_keeper.h"
#include "core/record_places.h"
#include "core/splice.h"

#include <algorithm>
#include <map>
#include <set>

namespace zarn {
namespace {

constexpr const char* kTitle = "Restore";

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// A name of the record as a path in the game directory.
std::string InGame(const std::string& gamePath, const std::string& name) {
    // Only the last name.size() characters come from the record; the replacement stops there, so
    // the game path keeps its own spelling.
    std::string path = JoinGamePath(gamePath, "") + name;
    // The record writes "/" between a name's parts on every system.
    std::replace(path.end() - static_cast<std::ptrdiff_t>(name.size()), path.end(), '/',
                 platform::kSeparator);
    return path;
}

// One restore of one entry: everything is worked out and staged first; nothing is written until the
// whole of it is known to be possible.
class Restorer {
public:
    Restorer(const std::string& gamePath, InstallRecord& record, std::size_t index, MessagePort& port,
             RestoreOutcome& outcome)
        : game_(gamePath), record_(record), next_(record), entry_(record.patches[index]), port_(port),
          outcome_(outcome) {
        own_ = next_.Find(entry_.id);
    }
    bool Run();

private:
    // Its message promises that nothing was changed, so it may be used only before
    // batch_.Publish(). It returns false so that a step can end with it in one statement.
    bool Refuse(const std::string& why) {
        port_.Show(why + " Nothing was changed.", kTitle, Icon::Critical, Buttons::Ok);
        return false;
    }
    bool ReadTexts();
    bool ReverseFile(const std::string& file);
    void TakeBackFile(const RecordedFile& f);
    void TakeBackBackups();
    bool Publish();
    // A kept file does not stop the restore: the line is collected here and shown by Summarise at
    // the end.
    void Keep(const std::string& name, const std::string& why) {
        outcome_.kept.push_back(Quoted(InGame(game_, name)) + " " + why);
    }

    const std::string game_;
    InstallRecord& record_;
    InstallRecord next_;
    // A copy, since the loops run over its splices while KeepInStep takes the same splices out of
    // next_, and since its title and folders are needed after the entry has left the record.
    const RecordedPatch entry_;
    // The entry inside next_; it points there only until Publish erases the entry.
    RecordedPatch* own_;
    MessagePort& port_;
    RestoreOutcome& outcome_;
    // Stays null for an entry without splices; ReverseFile, which uses it, is then not called.
    std::shared_ptr<const PatchReading> patch_;
    SafeWriteBatch batch_;
    TempJournal journal_; // the temporaries the batch makes, for a later run to remove after a kill
    std::map<std::string, std::string> newTexts_; // of the files written, by name
    std::vector<std::string> removals_;           // files to remove once the batch is on disk
    std::vector<std::string> changedSince_;
};

bool Restorer::Run() {
    // Tested before any file is read: text that a later entry changed can be put back only after
    // that entry's own change is reversed.
    const std::vector<long> dependents = DependentsOf(record_, entry_.id);
    if (!dependents.empty()) {
        const RecordedPatch* d = record_.Find(dependents.front());
        return Refuse("Restore " + Quoted(NativeFromPatch(d->title)) +
                      " first: it changed text that this mod-patch put there.");
    }
    if (!ReadTexts())
        return false;
    // Several splices may lie in one file; the set makes ReverseFile run once for it and handle
    // them together.
    std::set<std::string> files;
    for (const RecordedSplice& s : entry_.splices)
        files.insert(s.file);
    for (const std::string& f : files)
        if (!ReverseFile(f))
            return false;
    for (auto it = entry_.files.rbegin(); it != entry_.files.rend(); ++it)
        TakeBackFile(*it);
    // Needs newTexts_, so it comes after the files are reversed.
    TakeBackBackups();
    return Publish();
}

// The texts to put back come from the mod-patch, which must still be the one installed.
bool Restorer::ReadTexts() {
    // An entry that only created or copied files needs no texts, so it can be restored even when
    // its mod-patch file is gone.
    if (entry_.splices.empty())
        return true;
    patch_ = ReadModPatch(entry_.source);
    const bool read = static_cast<bool>(patch_->read);
    bool same = read;
    for (const RecordedSplice& s : entry_.splices) {
        if (!same)
            break;
        // A negative number becomes a huge index here and fails the range check. ReverseFile later
        // indexes the operations by the same number without a check of its own.
        const std::size_t n = static_cast<std::size_t>(s.op);
        same = n < patch_->ops.size() && patch_->ops[n].replaceWhole &&
               Hash64(patch_->ops[n].searchText) == s.beforeHash &&
               Hash64(patch_->ops[n].replaceText) == s.afterHash;
    }
    if (same)
        return true;
    return Refuse(
        "The mod-patch file " + Quoted(entry_.source) +
        (read ? " is no longer the one that was installed" : " cannot be read (" + patch_->read.error + ")") +
        ", so the text it replaced cannot be put back.");
}

// The entry's splices of one file taken out: at their places while the file is as the programs last
// wrote it and the bytes there are the replace texts, by the first occurrence otherwise.
bool Restorer::ReverseFile(const std::string& file) {
    const std::string path = InGame(game_, file);
    std::string text;
    if (FileResult read = TryReadFile(path, text); !read)
        return Refuse("The file " + Quoted(path) + " cannot be read: " + read.error + ".");
    // A file with no recorded state counts as changed. The size is compared first, which spares
    // the hash when it differs.
    const RecordedState* state = record_.StateOf(file);
    const bool matches = state && state->size == text.size() && state->hash == Hash64(text);
    if (!matches) {
        changedSince_.push_back(path);
        // The recorded places no longer fit these bytes. Marking the splices of all entries in
        // this file now keeps a later restore from using their places, even though SetState below
        // makes the file match the record again.
        MarkChangedOtherwise(next_, file);
    }
    std::vector<EditStep> exact;
    std::vector<std::string_view> puts;
    std::vector<Splice> plain;
    std::vector<long> plainOps;
    for (const RecordedSplice& s : entry_.splices) {
        if (s.file != file)
            continue;
        const PatchOperation& op = patch_->ops[static_cast<std::size_t>(s.op)];
        // The place is checked before it is subtracted, because the unsigned difference would wrap
        // otherwise; compare would also throw for a place past the end.
        if (matches && s.changedBy == 0 && s.place <= text.size() && s.length <= text.size() - s.place &&
            text.compare(s.place, s.length, op.replaceText) == 0) {
            // The step runs backwards: the replace text's length is taken out and the search
            // text's put in. The hashes stay 0, as only an install stores them.
            exact.push_back({s.place, s.length, op.searchText.size(), s.op, 0, 0, true});
            puts.push_back(op.searchText);
        } else if (!op.replaceText.empty()) {
            // An empty replace text cannot be searched for, so an operation that deleted text is
            // reversed only by its recorded place.
            plain.push_back({op.replaceText, op.searchText});
            plainOps.push_back(s.op);
        }
    }
    // Steps and texts are sorted through an index list to keep the pairs together. Falling places
    // mean that no step shifts one still to come: with steps at 100 and 40, replacing 5 bytes by 3
    // at 100 leaves place 40 valid.
    std::vector<std::size_t> order(exact.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return exact[a].at > exact[b].at; });
    std::vector<EditStep> sorted;
    std::vector<std::string_view> sortedPuts;
    for (std::size_t i : order) {
        // The step before lies further on in the file, so this one must end at or before its
        // start. With the last step at 100, one at 40 taking out 4 bytes ends at 44 and fits; one
        // at 97 would end at 101 and is refused.
        if (!sorted.empty() && exact[i].at + exact[i].del > sorted.back().at)
            return Refuse("The recorded places in " + Quoted(path) +
                          " overlap; the record does not fit the file.");
        sorted.push_back(exact[i]);
        sortedPuts.push_back(puts[i]);
    }
    std::string result = SpliceAtPlaces(text, sorted, sortedPuts);
    std::vector<bool> applied;
    std::vector<SpliceEdit> edits;
    // The searches run on the text with the exact steps already made, so their edits are appended
    // after those. They lack the exact mark, and so a splice of another entry that such an
    // operation held is marked as changed otherwise instead of revived.
    result = ApplySplices(std::move(result), plain, applied, &edits);
    for (const SpliceEdit& e : edits)
        sorted.push_back({e.at, plain[e.splice].from.size(), plain[e.splice].to.size(), plainOps[e.splice]});
    for (std::size_t i = 0; i < applied.size(); ++i)
        if (!applied[i])
            Keep(file, "does not hold the text of Search & Replace operation #" +
                           std::to_string(plainOps[i]) + " any more; that operation is left as it is");
    // Takes the reversed splices out of the entry and moves those of other entries. For example, a
    // splice at 200 behind a step that takes out 5 bytes and puts in 3 is now at 198.
    KeepInStep(next_, own_, file, sorted, false);
    // The record must name the bytes about to be written, or the next restore would take this file
    // for one changed by hand.
    next_.SetState(file, result.size(), Hash64(result));
    batch_.Add(path, result, WriteTarget::Existing);
    newTexts_[file] = std::move(result);
    return true;
}

// A created or copied file goes where it is as the install wrote it: back to its backup, or away when
// nothing stood there before.
void Restorer::TakeBackFile(const RecordedFile& f) {
    const std::string path = InGame(game_, f.file);
    std::string text;
    if (!TryReadFile(path, text))
        return; // gone already
    // The hash is that of the bytes the install wrote; other bytes are someone's later work and
    // are neither overwritten nor removed.
    if (Hash64(text) != f.hash)
        return Keep(f.file, "changed since the install and is kept");
    if (!f.backup.empty()) {
        std::string old;
        if (FileResult read = TryReadFile(InGame(game_, f.backup), old); !read)
            return Keep(f.file, "is kept: its backup cannot be read (" + read.error + ")");
        batch_.Add(path, old, WriteTarget::Existing);
        // The backup goes only after the batch is published, since until then it may hold the only
        // copy of the old bytes.
        removals_.push_back(InGame(game_, f.backup));
        return;
    }
    if (f.existed)
        return Keep(f.file, "is kept: a file stood there before the install, and no backup of it was made");
    removals_.push_back(path);
}

// A backup of an edited file goes once the file holds its bytes again.
void Restorer::TakeBackBackups() {
    for (const std::string& b : entry_.backups) {
        const std::string path = InGame(game_, b);
        std::string old;
        if (!TryReadFile(path, old))
            continue;
        bool same = false;
        // A backup belongs to a file when its name starts with that file's name. The bytes are
        // compared with the text about to be written, as the file on disk still has the old one.
        for (const auto& [file, text] : newTexts_)
            same = same || (b.compare(0, file.size(), file) == 0 && text == old);
        if (same)
            removals_.push_back(path);
        else
            Keep(b, "is kept: its file does not hold the backup's bytes");
    }
}

bool Restorer::Publish() {
    // The entry goes even when some of its files are kept; a second restore of the same mod-patch
    // will not find it.
    next_.patches.erase(std::remove_if(next_.patches.begin(), next_.patches.end(),
                                       [&](const RecordedPatch& p) { return p.id == entry_.id; }),
                        next_.patches.end());
    const bool empty = next_.patches.empty();
    // The record joins the batch after the game files whose new sizes and hashes it names. With no
    // entry left, none is written and the old one is removed further down.
    if (!empty)
        batch_.Add(RecordFilePath(game_), FormatRecord(next_), WriteTarget::CreateOrReplace);
    if (const std::string problem = StartRunJournal(game_, journal_); !problem.empty())
        return Refuse(problem);
    // The journal must be attached before the flush for the temporaries to be listed in it.
    batch_.KeepJournal(&journal_);
    batch_.Flush();
    // FirstFailure equals Size when no write failed. At this point the batch can still be dropped
    // as a whole, so the refusal's promise holds.
    if (const std::size_t f = batch_.FirstFailure(); f < batch_.Size()) {
        batch_.Abort();
        return Refuse("A file could not be written: " + batch_.Result(f).error + ".");
    }
    batch_.Publish();
    outcome_.ran = true;
    // Some files may already be replaced here, so the message does not say that nothing was
    // changed. The removals are skipped, which leaves the backups in place, and the caller's
    // record stays as it was.
    if (const std::size_t f = batch_.FirstFailure(); f < batch_.Size()) {
        port_.Show("A file could not be written: " + batch_.Result(f).error, "Error!", Icon::Critical,
                   Buttons::Ok);
        return false;
    }
    for (const std::string& r : removals_)
        platform::Remove(r);
    // In reverse, a folder listed after its parent goes before it; the files removed above are out
    // of them by then.
    for (auto it = entry_.folders.rbegin(); it != entry_.folders.rend(); ++it)
        platform::RemoveFolder(InGame(game_, *it));
    if (empty) {
        // The record goes with the last entry, and its folder when nothing else is in it.
        platform::Remove(RecordFilePath(game_));
        platform::RemoveFolder(RecordDirPath(game_));
    }
    // RestoreAll takes its next entry from this record, so its list must be shorter by the entry
    // just restored.
    record_ = next_;
    outcome_.restored.push_back(entry_.title);
    if (!changedSince_.empty()) {
        std::string text =
            "These files changed since the install, so the text was put back where it was first "
            "found:";
        for (const std::string& p : changedSince_)
            text += "\n" + Quoted(p);
        port_.Show(text, kTitle, Icon::None, Buttons::Ok);
    }
    return true;
}

bool Load(const std::string& gamePath, InstallRecord& record, MessagePort& port) {
    bool exists = false;
    std::string problem;
    if (!LoadRecord(gamePath, record, exists, problem)) {
        port.Show(problem + " Nothing was changed.", kTitle, Icon::Critical, Buttons::Ok);
        return false;
    }
    if (!exists || record.Empty()) {
        port.Show("No mod-patch was installed into this game by these programs: it has no install record. "
                  "Nothing was changed.",
                  kTitle, Icon::Critical, Buttons::Ok);
        return false;
    }
    return true;
}

void Summarise(RestoreOutcome& outcome, MessagePort& port) {
    if (outcome.kept.empty())
        return;
    std::string text = "These files were left as they are:";
    for (const std::string& k : outcome.kept)
        text += "\n" + k;
    port.Show(text, kTitle, Icon::None, Buttons::Ok);
}

} // namespace

RestoreOutcome RestoreModPatch(const std::string& gamePath, const std::string& source, MessagePort& port) {
    RestoreOutcome outcome;
    InstallRecord record;
    if (!Load(gamePath, record, port))
        return outcome;
    // The record holds full paths, so the name given is brought into the same form before the
    // comparison.
    const std::string wanted = RecordSourceOf(source);
    for (std::size_t i = 0; i < record.patches.size(); ++i)
        if (record.patches[i].source == wanted) {
            Restorer(gamePath, record, i, port, outcome).Run();
            Summarise(outcome, port);
            return outcome;
        }
    port.Show("The mod-patch " + Quoted(wanted) +
                  " is not in the install record of this game. Nothing was changed.",
              kTitle, Icon::Critical, Buttons::Ok);
    return outcome;
}

RestoreOutcome RestoreAll(const std::string& gamePath, MessagePort& port) {
    RestoreOutcome outcome;
    InstallRecord record;
    if (!Load(gamePath, record, port))
        return outcome;
    // From the last entry to the first, so that changes made on top of an earlier entry are
    // reversed before it. A successful round takes one entry out and a failed one ends the loop,
    // so it terminates; entries restored before a failure stay restored.
    while (!record.patches.empty()) {
        RestoreOutcome one;
        const bool done = Restorer(gamePath, record, record.patches.size() - 1, port, one).Run();
        outcome.ran = outcome.ran || one.ran;
        outcome.restored.insert(outcome.restored.end(), one.restored.begin(), one.restored.end());
        outcome.kept.insert(outcome.kept.end(), one.kept.begin(), one.kept.end());
        if (!done)
            break;
    }
    Summarise(outcome, port);
    return outcome;
}

const char* FileChangeText(FileChange change) {
    switch (change) {
    case FileChange::Unchanged:
        return "unchanged";
    case FileChange::ByHand:
        return "changed by hand";
    case FileChange::ByLaterPatch:
        return "changed by a later mod-patch";
    case FileChange::Missing:
        return "missing";
    }
    return "";
}

std::vector<TouchedFile> TouchedFilesOf(const std::string& gamePath, const InstallRecord& record,
                                        std::size_t index) {
    const RecordedPatch& p = record.patches[index];
    // Later means further on in the record's list; both edits and created or copied files count.
    auto laterTouched = [&](const std::string& file) {
        for (std::size_t j = index + 1; j < record.patches.size(); ++j) {
            const RecordedPatch& q = record.patches[j];
            for (const RecordedSplice& s : q.splices)
                if (s.file == file)
                    return true;
            for (const RecordedFile& f : q.files)
                if (f.file == file)
                    return true;
        }
        return false;
    };
    std::vector<TouchedFile> out;
    std::set<std::string> seen;
    for (const RecordedSplice& s : p.splices) {
        // A file with several splices is listed once.
        if (!seen.insert(s.file).second)
            continue;
        TouchedFile t{s.file, "edited"};
        std::string text;
        // The state is what the programs last wrote, whichever entry did it. A mismatch therefore
        // means a change by hand, even when a later entry also edited the file; only a matching
        // file can be put down to the later entry.
        const RecordedState* state = record.StateOf(s.file);
        if (!TryReadFile(InGame(gamePath, s.file), text))
            t.change = FileChange::Missing;
        else if (!state || state->size != text.size() || state->hash != Hash64(text))
            t.change = FileChange::ByHand;
        else if (laterTouched(s.file))
            t.change = FileChange::ByLaterPatch;
        out.push_back(t);
    }
    for (const RecordedFile& f : p.files) {
        TouchedFile t{f.file, f.kind == RecordedFile::Kind::Created ? "created" : "copied"};
        std::string text;
        // Here the hash is from this entry's own install, so a later entry's write also shows as a
        // mismatch. If one touched the file, the change is put down to it, otherwise to a change
        // by hand.
        if (!TryReadFile(InGame(gamePath, f.file), text))
            t.change = FileChange::Missing;
        else if (Hash64(text) != f.hash)
            t.change = laterTouched(f.file) ? FileChange::ByLaterPatch : FileChange::ByHand;
        out.push_back(t);
    }
    return out;
}

} // namespace zarn
