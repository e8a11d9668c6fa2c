#pragma once

#include "common/message_port.h"
#include "common/safe_write.h"
#include "core/install_record.h"
#include "core/mod_plan.h"
#include "core/record_places.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zarn {

// The full path of a mod-patch file as the record names it.
std::string RecordSourceOf(const std::string& modFileName);

// A game file's name in the record: its path relative to the game directory, "/" between its parts.
std::string RecordNameOf(const std::string& gamePath, const std::string& path);

// The install record's part in one click of the action button: reads the record before anything is
// done, makes the un-install put the search texts back at their recorded places while a file is as
// the programs last wrote it, and stages the new record in the batch that replaces the game files.
// A game directory without a record gets one at its first install; an un-install there works as
// before and writes none. A record that cannot be read is told about once and left alone.
class RecordKeeper {
public:
    struct File {
        std::string path; // the spelling read
        const FileSteps* steps;
    };

    RecordKeeper(const ModPlan& plan, bool install, MessagePort& port);

    // Reads the record. False, after telling the user, when the action must not go on: an un-install
    // of a mod-patch that another one has changed on top of, or an install that changes what another
    // mod-patch put there and that the user declined. Nothing is changed then.
    bool Begin(const std::vector<File>& files, const std::vector<std::string>& createdPaths);

    // The file's text with the click's splices made; applied[k] as ApplySplices gives it for the k-th
    // operation of its steps. Called side by side for different files.
    // `hash`: Hash64 of the text when known already (LoadMod's, for a file unchanged since).
    std::string Apply(std::size_t file, std::string text, std::vector<bool>& applied,
                      std::optional<std::uint64_t> hash = std::nullopt);

    void NoteCreated(const std::string& path, bool existed, std::string_view text);
    void NoteCopied(const std::string& path, bool existed, std::uint64_t hash);
    void NoteBackup(const std::string& of, const std::string& name);
    void NoteFolders(const std::vector<std::string>& made);
    // A created file whose write failed: it is not recorded.
    void ForgetCreated(const std::string& path);
    // The list of the run's temporaries, which the record's temporary goes into first.
    void KeepJournal(TempJournal* journal) { batch_.KeepJournal(journal); }

    // Stages the new record and flushes it to disk, as far as `written(file)` says that the file's
    // new text is staged and flushed; false with the reason when the record cannot be staged. Call it
    // before the game files are renamed.
    bool Stage(const std::function<bool(std::size_t)>& written, std::string& error);
    // Once the game files are renamed: renames the record over the old one, the last of the batch,
    // so that no moment has a record that names bytes not yet in their file. A file whose rename
    // failed in the end makes a record without it.
    void Publish(const std::function<bool(std::size_t)>& written);

    // Un-install: tells of the edited files that changed since the programs last wrote them, so that
    // the first-occurrence rule put the text back.
    void TellChangedSinceInstall() const;

private:
    struct Work {
        bool done = false, known = false, matches = false, changedSince = false;
        std::uint64_t sizeAfter = 0, hashAfter = 0;
        std::vector<EditStep> steps;
    };
    struct Noted {
        RecordedFile::Kind kind;
        std::string path;
        bool existed;
        std::uint64_t hash;
    };
    bool AskAboutLayering(const std::vector<std::string>& createdPaths);
    std::string ApplyExact(const File& file, const std::string& text, std::vector<bool>& applied, Work& work);
    InstallRecord Next(const std::function<bool(std::size_t)>& written, bool& any) const;
    void NoteFilesInto(RecordedPatch& own) const;
    std::string TitleOf(long id) const;

    const ModPlan& plan_;
    const bool install_;
    MessagePort& port_;
    std::string source_;
    bool enabled_ = false;
    InstallRecord record_;
    const RecordedPatch* own_ = nullptr;
    // Who holds splices in which file, and the entry's own splices by file and operation.
    std::map<std::string, std::set<long>> holders_;
    std::map<std::pair<std::string, long>, const RecordedSplice*> ownSplices_;
    bool Holds(long id, const std::string& file) const;
    std::vector<File> files_;
    std::vector<std::string> names_; // of files_, in the record
    std::vector<Work> work_;
    std::vector<Noted> noted_;
    std::vector<std::pair<std::string, std::string>> backups_; // of, name
    std::vector<std::string> folders_;
    std::string time_;
    std::string staged_;              // the record text staged
    std::vector<bool> stagedWritten_; // which files it took as written
    SafeWriteBatch batch_;
};

} // namespace zarn
