/*
 * Keeps the install record of a game directory in step with what an install or un-install does to
 * its files, and uses it to take edits out at the places where they were put in. Begin loads the
 * record and may turn the action down; Apply works out each file's new text and remembers its
 * edits in work_; the Note methods gather other files, backups and folders; Stage prepares the new
 * record and Publish puts it in place. The steps need this order. A file goes by its index, which
 * files_, names_ and work_ share.
 */
#include "core/record_keeper.h"

#include "common/code_page.h"
#include "common/hash64.h"
#include "common/platform_file.h"
#include "common/text_file.h"
#include "core/game_paths.h"
#include "core/load_mod.h"
#include "core/record_dir.h"
#include "core/splice.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace zarn {
namespace {

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// The steps of ApplySplices's edits, in the order made.
std::vector<EditStep> StepsOfEdits(const std::vector<SpliceEdit>& edits, const std::vector<Splice>& splices,
                                   const std::vector<long>& ops, bool hashes) {
    std::vector<EditStep> steps;
    steps.reserve(edits.size());
    for (const SpliceEdit& e : edits) {
        // e.splice is an index into splices and ops alike, so the two lists must run in parallel.
        const Splice& s = splices[e.splice];
        EditStep step{e.at, s.from.size(), s.to.size(), ops[e.splice]};
        // By the hash of the removed text ApplyExact can later check that the search text is what
        // stood there before the install.
        if (hashes) {
            step.beforeHash = Hash64(s.from);
            step.afterHash = Hash64(s.to);
        }
        steps.push_back(step);
    }
    return steps;
}

} // namespace

// The result is the key by which a mod-patch finds its own entry again, so different spellings of
// a path should come out alike. The path is made absolute, and its "." and ".." parts are folded
// by text alone, without following links.
std::string RecordSourceOf(const std::string& modFileName) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path absolute = fs::absolute(platform::ToFsPath(modFileName), ec);
    if (ec)
        return modFileName;
    return platform::FromFsPath(absolute.lexically_normal());
}

std::string RecordNameOf(const std::string& gamePath, const std::string& path) {
    const std::string prefix = JoinGamePath(gamePath, "");
    std::string name = path;
    // A path equal to the prefix is kept whole, so a name is never cut down to nothing.
    if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0)
        name = path.substr(prefix.size());
#ifdef _WIN32
    // One spelling of the separator, so that the record reads the same on every system.
    std::replace(name.begin(), name.end(), '\\', '/');
#endif
    // Outside Windows a backslash can be part of a file name, so it stays.
    return name;
}

RecordKeeper::RecordKeeper(const ModPlan& plan, bool install, MessagePort& port)
    : plan_(plan), install_(install), port_(port), source_(RecordSourceOf(plan.modFileName)) {}

// Answers from the record as Begin loaded it; edits made since then do not show here.
bool RecordKeeper::Holds(long id, const std::string& file) const {
    const auto it = holders_.find(file);
    return it != holders_.end() && it->second.count(id) > 0;
}

// An id without an entry still gets a name to show, such as "#7".
std::string RecordKeeper::TitleOf(long id) const {
    const RecordedPatch* p = record_.Find(id);
    return p ? Quoted(NativeFromPatch(p->title)) : "#" + std::to_string(id);
}

// Returns whether the action may go on. Call it once and before the other steps: names_ grows with
// each call, and Apply and Next rely on the lists built here.
bool RecordKeeper::Begin(const std::vector<File>& files, const std::vector<std::string>& createdPaths) {
    files_ = files;
    work_.assign(files.size(), {});
    for (const File& f : files)
        names_.push_back(RecordNameOf(plan_.gamePath, f.path));
    bool exists = false, damaged = false;
    std::string problem;
    // A record that cannot be read now may be read at the next try: nothing is done without it. A
    // damaged one is left for the player to look at, and the files it names are taken as they are.
    if (!LoadRecord(plan_.gamePath, record_, exists, problem, &damaged)) {
        const std::string action = install_ ? "install" : "un-install";
        port_.Show(problem + (damaged ? " The " + action + " goes on without it and leaves it as it is."
                                      : " Nothing was changed."),
                   kInstallerTitle, Icon::Critical, Buttons::Ok);
        return damaged;
    }
    // An un-install that finds no record works without one: Apply goes by first occurrences, and
    // Stage and Publish do nothing.
    enabled_ = exists || install_;
    if (!enabled_)
        return true;
    // own_ and ownSplices_ point into record_, so record_ must not change from here on;
    // AskAboutLayering and Next work on copies.
    for (const RecordedPatch& p : record_.patches) {
        if (p.source == source_)
            own_ = &p;
        for (const RecordedSplice& s : p.splices)
            holders_[s.file].insert(p.id);
    }
    if (own_)
        for (const RecordedSplice& s : own_->splices)
            ownSplices_[{s.file, s.op}] = &s;
    if (install_)
        return AskAboutLayering(createdPaths);
    if (!own_)
        return true;
    // Where a later mod-patch changed this one's text, the bytes to take out no longer stand as
    // this one wrote them, so the later one has to go first.
    const std::vector<long> dependents = DependentsOf(record_, own_->id);
    if (dependents.empty())
        return true;
    std::string names;
    for (long id : dependents)
        names += (names.empty() ? "" : ", ") + TitleOf(id);
    port_.Show("Un-install " + names + " first: " + (dependents.size() == 1 ? "it" : "they") +
                   " changed text that this mod-patch put there. Nothing was changed.",
               kInstallerTitle, Icon::Critical, Buttons::Ok);
    return false;
}

// The files that other installed mod-patches edited are tried in memory first: a splice of this
// install that would change bytes they put there, or a created file of theirs written over, is asked
// about before anything is changed. Only those files are read twice.
bool RecordKeeper::AskAboutLayering(const std::vector<std::string>& createdPaths) {
    // The trial copy is dropped at the end. It gets a fresh entry for this install, even when own_
    // exists, and the ids of the mod-patches underneath are read from that entry's dependsOn.
    InstallRecord trial = record_;
    RecordedPatch& probe = trial.patches.emplace_back();
    probe.id = trial.nextId;
    std::set<long> others;
    for (std::size_t i = 0; i < files_.size(); ++i) {
        const FileSteps& steps = *files_[i].steps;
        const RecordedState* state = record_.StateOf(names_[i]);
        // Only entries still marked installed count, since an entry can outlast its un-install
        // when something of it is left (see Next).
        const bool layered =
            std::any_of(record_.patches.begin(), record_.patches.end(), [&](const RecordedPatch& p) {
                return p.installed && &p != own_ && Holds(p.id, names_[i]);
            });
        if (steps.ops.empty() || !state || !layered)
            continue;
        std::string text;
        // Recorded places mean something only for the recorded bytes, so a file that differs is
        // passed over. The size is compared first, which saves hashing a file of another length.
        if (!TryReadFile(files_[i].path, text) || text.size() != state->size || Hash64(text) != state->hash)
            continue;
        std::vector<bool> applied;
        std::vector<SpliceEdit> edits;
        ApplySplices(std::move(text), steps.splices, applied, &edits);
        // The edits of each file go into the same trial entry, so it ends up with the dependencies
        // of all of them.
        KeepInStep(trial, &trial.patches.back(), names_[i],
                   StepsOfEdits(edits, steps.splices, steps.ops, false), true);
    }
    others.insert(trial.patches.back().dependsOn.begin(), trial.patches.back().dependsOn.end());
    // Created paths are compared by record name with the files of the other installed mod-patches,
    // created or copied. The set names each mod-patch once, however many files it shares.
    for (const std::string& path : createdPaths)
        for (const RecordedPatch& p : record_.patches)
            if (p.installed && &p != own_)
                for (const RecordedFile& f : p.files)
                    if (f.file == RecordNameOf(plan_.gamePath, path))
                        others.insert(p.id);
    if (others.empty())
        return true;
    std::string names;
    for (long id : others)
        names += (names.empty() ? "" : ", ") + TitleOf(id);
    const bool one = others.size() == 1;
    const Answer answer = port_.Show("This mod-patch changes text or files that the mod-patch" +
                                         std::string(one ? " " : "es ") + names +
                                         " put there. If you install it, " + (one ? "that one" : "those") +
                                         " can be un-installed only after this one.\nInstall it anyway?",
                                     kInstallerTitle, Icon::None, Buttons::YesNo);
    return answer == Answer::Yes;
}

// Returns the file's new text and stores in work_[i] what Next needs; nothing is written to the
// disk here. applied gets one answer per operation. A caller that already has the hash of text can
// pass it, which saves hashing the text again.
std::string RecordKeeper::Apply(std::size_t i, std::string text, std::vector<bool>& applied,
                                std::optional<std::uint64_t> hash) {
    const FileSteps& steps = *files_[i].steps;
    Work& work = work_[i];
    work.done = true;
    if (enabled_) {
        if (const RecordedState* state = record_.StateOf(names_[i])) {
            work.known = true;
            work.matches = state->size == text.size() && state->hash == (hash ? *hash : Hash64(text));
        }
    }
    std::string result;
    // The recorded places serve only an un-install of splices this mod-patch has in the file, and
    // only while size and hash show the file as last recorded. In every other case the splices go
    // by first occurrence.
    const bool ownFile = !install_ && own_ && Holds(own_->id, names_[i]);
    if (ownFile && work.matches) {
        result = ApplyExact(files_[i], text, applied, work);
    } else {
        // With ownFile set, this branch is reached only when the file did not match its record, so
        // the flag marks the files that TellChangedSinceInstall names.
        work.changedSince = ownFile;
        std::vector<SpliceEdit> edits;
        result = ApplySplices(std::move(text), steps.splices, applied, enabled_ ? &edits : nullptr);
        // Only an install needs the hashes: they are there for the un-install that may follow.
        if (enabled_)
            work.steps = StepsOfEdits(edits, steps.splices, steps.ops, install_);
    }
    if (enabled_) {
        // Taken for each result, written or not; Next uses them only for the files that were
        // written.
        work.sizeAfter = result.size();
        work.hashAfter = Hash64(result);
    }
    return result;
}

// The operations that the install put in are taken out at their recorded places when the bytes there
// are still their replace texts; any other goes by its first occurrence. An operation that the
// install did not make (it was in place already) is left as it is.
std::string RecordKeeper::ApplyExact(const File& file, const std::string& text, std::vector<bool>& applied,
                                     Work& work) {
    const FileSteps& steps = *file.steps;
    // The index is worked out from the address, so file must be an element of files_ itself and
    // not a copy.
    const std::string& name = names_[static_cast<std::size_t>(&file - files_.data())];
    applied.assign(steps.ops.size(), false);
    struct Placed {
        EditStep step;
        std::string_view put;
        std::size_t k;
    };
    std::vector<Placed> placed;
    std::vector<Splice> plain;
    std::vector<long> plainOps;
    std::vector<std::size_t> plainK;
    for (std::size_t k = 0; k < steps.ops.size(); ++k) {
        const PlannedOperation& op = plan_.ops[static_cast<std::size_t>(steps.ops[k])];
        const auto found = ownSplices_.find({name, steps.ops[k]});
        const RecordedSplice* s = found == ownSplices_.end() ? nullptr : found->second;
        if (!s) {
            // Counts as applied although no edit is made, so the caller does not take it for a
            // text that was not found.
            applied[k] = true;
            continue;
        }
        // The length is tested before the subtraction, which is unsigned and would wrap round:
        // with 10 bytes of text and a length of 4, places up to 6 pass. A splice with changedBy
        // set, or whose search text is not what the install removed, goes to the plain list.
        if (s->changedBy == 0 && s->length == op.replace.size() && s->length <= text.size() &&
            s->place <= text.size() - s->length && text.compare(s->place, s->length, op.replace) == 0 &&
            Hash64(op.search) == s->beforeHash) {
            placed.push_back({{s->place, s->length, op.search.size(), steps.ops[k]}, op.search, k});
            placed.back().step.exact = true;
        } else {
            plain.push_back(steps.splices[k]);
            plainOps.push_back(steps.ops[k]);
            plainK.push_back(k);
        }
    }
    // From the last place to the first, so that an edit does not move the places still to come.
    std::sort(placed.begin(), placed.end(),
              [](const Placed& a, const Placed& b) { return a.step.at > b.step.at; });
    std::vector<EditStep> exact;
    std::vector<std::string_view> puts;
    for (const Placed& p : placed) {
        // With an accepted step at 40, one at 30 that deletes 12 bytes reaches 42 and overlaps, so
        // it goes by its text instead; deleting 10 it ends at 40 and passes. The last accepted
        // step has the lowest place so far, so comparing with that one is enough.
        if (!exact.empty() && p.step.at + p.step.del > exact.back().at) {
            plain.push_back(steps.splices[p.k]);
            plainOps.push_back(steps.ops[p.k]);
            plainK.push_back(p.k);
            continue;
        }
        exact.push_back(p.step);
        puts.push_back(p.put);
        applied[p.k] = true;
    }
    std::string result = SpliceAtPlaces(text, exact, puts);
    work.steps = exact;
    // These run on the text with the exact edits already made. Their places are counted in that
    // text, so their steps must be appended behind the exact ones.
    if (!plain.empty()) {
        std::vector<bool> plainApplied;
        std::vector<SpliceEdit> edits;
        result = ApplySplices(std::move(result), plain, plainApplied, &edits);
        // plainK leads from the shorter plain list back to the operation's position in applied.
        for (std::size_t j = 0; j < plainK.size(); ++j)
            applied[plainK[j]] = plainApplied[j];
        const std::vector<EditStep> more = StepsOfEdits(edits, plain, plainOps, false);
        work.steps.insert(work.steps.end(), more.begin(), more.end());
    }
    return result;
}

// Notes only gather in memory until Next reads them, so they have to be in before Stage. Without a
// record in use, or in an un-install, the call does nothing.
void RecordKeeper::NoteCreated(const std::string& path, bool existed, std::string_view text) {
    if (enabled_ && install_)
        noted_.push_back({RecordedFile::Kind::Created, path, existed, Hash64(text)});
}

void RecordKeeper::NoteCopied(const std::string& path, bool existed, std::uint64_t hash) {
    if (enabled_ && install_)
        noted_.push_back({RecordedFile::Kind::Copied, path, existed, hash});
}

void RecordKeeper::NoteBackup(const std::string& of, const std::string& name) {
    if (enabled_ && install_)
        backups_.emplace_back(of, name);
}

// Takes back only what NoteCreated noted; a note of the same path as a copied file stays.
void RecordKeeper::ForgetCreated(const std::string& path) {
    noted_.erase(std::remove_if(
                     noted_.begin(), noted_.end(),
                     [&](const Noted& n) { return n.kind == RecordedFile::Kind::Created && n.path == path; }),
                 noted_.end());
}

void RecordKeeper::NoteFolders(const std::vector<std::string>& made) {
    if (enabled_ && install_)
        for (const std::string& f : made)
            if (std::find(folders_.begin(), folders_.end(), f) == folders_.end())
                folders_.push_back(f);
}

// The created and copied files, folders and backups of this install, added to its entry; a file that
// an earlier install of it wrote keeps what stood there before that one.
void RecordKeeper::NoteFilesInto(RecordedPatch& own) const {
    const std::string& game = plan_.gamePath;
    // A backup is taken out of this map once a noted file has claimed it, so that the loop over
    // backups_ does not add it a second time.
    std::map<std::string, std::string> backupOf(backups_.begin(), backups_.end());
    // Holds positions, not pointers, because push_back on own.files may move the entries.
    std::map<std::string, std::size_t> known;
    for (std::size_t i = 0; i < own.files.size(); ++i)
        known.emplace(own.files[i].file, i);
    for (const Noted& n : noted_) {
        const std::string name = RecordNameOf(game, n.path);
        std::string backup;
        if (auto b = backupOf.find(n.path); b != backupOf.end()) {
            backup = RecordNameOf(game, b->second);
            backupOf.erase(b);
        }
        // A second note of a name only brings the hash up to date. If a support copy makes a file
        // (existed false) and a create then writes over it (existed true), the entry keeps false:
        // the file was not there before the install.
        if (auto k = known.find(name); k != known.end()) {
            own.files[k->second].hash = n.hash;
            if (!backup.empty())
                own.backups.push_back(backup);
            continue;
        }
        known.emplace(name, own.files.size());
        own.files.push_back({n.kind, name, n.existed, n.hash, backup});
    }
    // A backup whose file was not noted has no file entry to belong to and goes into the
    // mod-patch's own list.
    for (const auto& [of, b] : backups_)
        if (backupOf.count(of))
            own.backups.push_back(RecordNameOf(game, b));
    for (const std::string& f : folders_)
        own.folders.push_back(RecordNameOf(game, f));
}

// Builds the record as it stands once the files for which written(i) is true have been written.
// record_ itself is left alone, so Stage and Publish can each call this. any comes back false when
// an un-install wrote no file, and Stage then leaves the record as it is.
InstallRecord RecordKeeper::Next(const std::function<bool(std::size_t)>& written, bool& any) const {
    InstallRecord next = record_;
    RecordedPatch* own = nullptr;
    for (RecordedPatch& p : next.patches)
        if (p.source == source_)
            own = &p;
    // own points into next.patches, so no entry may be added after this one. With nextId at 4 the
    // new entry gets 4 and the one after it 5.
    if (install_ && !own) {
        own = &next.patches.emplace_back();
        own->id = next.nextId++;
    }
    any = install_;
    // Files found different from their recorded state are marked before any new step is taken in,
    // and whether or not this action writes them.
    for (std::size_t i = 0; i < files_.size(); ++i)
        if (work_[i].known && !work_[i].matches)
            MarkChangedOtherwise(next, names_[i]);
    RecordStepper stepper(next, own, install_);
    for (std::size_t i = 0; i < files_.size(); ++i) {
        const Work& w = work_[i];
        if (!w.done || !written(i))
            continue;
        any = true;
        stepper.Step(names_[i], w.steps);
        next.SetState(names_[i], w.sizeAfter, w.hashAfter);
        if (install_) {
            // Each file has one entry here: installing again replaces the hash instead of adding a
            // second.
            auto e = std::find_if(own->edited.begin(), own->edited.end(),
                                  [&](const RecordedPatch::Edited& x) { return x.file == names_[i]; });
            if (e == own->edited.end())
                own->edited.push_back({names_[i], w.hashAfter});
            else
                e->hash = w.hashAfter;
        }
    }
    stepper.Finish();
    // An un-install that leaves a replace text in some file, seen by a splice longer than 0, keeps
    // its entry marked as installed.
    if (install_) {
        own->title = plan_.patch ? plan_.patch->title : std::string();
        own->source = source_;
        own->time = time_;
        own->installed = true;
        NoteFilesInto(*own);
    } else if (own && std::none_of(own->splices.begin(), own->splices.end(),
                                   [](const RecordedSplice& s) { return s.length > 0; })) {
        // Its deletions are left by the un-install; only a restore can put their text back.
        own->installed = false;
        own->dependsOn.clear();
        // The entry goes only when nothing is left to undo. own is no longer valid after the
        // erase, so nothing may use it below.
        if (own->splices.empty() && own->files.empty() && own->backups.empty() && own->folders.empty())
            next.patches.erase(next.patches.begin() + (own - next.patches.data()));
    }
    return next;
}

// written tells which files count as written at this point; the answers are kept for Publish to
// compare with. Call it once, since stagedWritten_ grows with each call. When it fails staged_ is
// empty, and Publish then does nothing.
bool RecordKeeper::Stage(const std::function<bool(std::size_t)>& written, std::string& error) {
    if (!enabled_)
        return true;
    // Set here alone, so a record that Publish builds anew bears the same time.
    time_ = RecordTimeNow();
    bool any = false;
    const InstallRecord next = Next(written, any);
    if (!any)
        return true;
    std::string dir;
    platform::ErrorCode err{};
    // The folder has to be there before the batch writes the record into it.
    if (!EnsureRecordDir(plan_.gamePath, dir, err)) {
        error = platform::DescribeError(err) + ": " + dir;
        return false;
    }
    staged_ = FormatRecord(next);
    for (std::size_t i = 0; i < files_.size(); ++i)
        stagedWritten_.push_back(written(i));
    batch_.Add(RecordFilePath(plan_.gamePath), staged_, WriteTarget::CreateOrReplace);
    batch_.Flush();
    if (!batch_.AllOk()) {
        error = batch_.Result(0).error;
        staged_.clear();
        return false;
    }
    return true;
}

void RecordKeeper::Publish(const std::function<bool(std::size_t)>& written) {
    if (!enabled_ || staged_.empty())
        return;
    bool same = true;
    // If a file counted as written at Stage but was not written in the end, the staged text would
    // claim an edit that is not there. One differing answer is enough to have the record built
    // anew.
    for (std::size_t i = 0; i < files_.size(); ++i)
        same = same && written(i) == stagedWritten_[i];
    bool any = false;
    const std::string text = same ? staged_ : FormatRecord(Next(written, any));
    // When this publish fails, control falls through to the second write with the same text.
    if (same) {
        batch_.Publish();
        if (batch_.AllOk())
            return;
    } else {
        batch_.Abort();
    }
    // Once more, as a write of its own: the game files are as they are now.
    SafeWriteBatch again;
    again.Add(RecordFilePath(plan_.gamePath), text, WriteTarget::CreateOrReplace);
    again.Publish();
    // A failure here is only shown: the game files are already written and are not turned back.
    if (!again.AllOk())
        port_.Show("The install record could not be brought up to date: " + again.Result(0).error, "Error!",
                   Icon::Critical, Buttons::Ok);
}

// One message names all the files that Apply marked, and nothing is shown when there are none.
void RecordKeeper::TellChangedSinceInstall() const {
    std::vector<std::string> changed;
    for (std::size_t i = 0; i < files_.size(); ++i)
        if (work_[i].changedSince)
            changed.push_back(files_[i].path);
    if (changed.empty())
        return;
    std::string text = changed.size() == 1 ? "This file changed since the install, so its text was put back "
                                             "where it was first found, not where the install put it:"
                                           : "These files changed since the install, so their text was put "
                                             "back where it was first found, not where the install put it:";
    for (const std::string& f : changed)
        text += "\n" + Quoted(f);
    port_.Show(text, kInstallerTitle, Icon::None, Buttons::Ok);
}

} // namespace zarn
