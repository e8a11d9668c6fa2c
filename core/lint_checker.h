#pragma once

// The patch checker of lint.h as one class, whose checks of the patch itself are in lint.cpp and whose
// checks against the game files are in lint_game.cpp.
#include "common/ascii.h"
#include "common/profile.h"
#include "common/text_file.h"
#include "core/block_locator.h"
#include "core/game_folder.h"
#include "core/lint.h"
#include "core/lint_text.h"
#include "core/mod_patch.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zarn::checks {

class Checker {
public:
    Checker(std::string_view patch, const std::string& modFileName,
            const std::optional<std::string>& gamePath)
        : patch_(patch), lower_(ToLowerAscii(patch)), modFileName_(modFileName), gamePath_(gamePath),
          lines_(patch), index_(patch), info_(patch, "Info") {}

    LintResult Run();

private:
    struct Operation {
        Block search, replace;
        std::string key, name;
        bool nameUsable = false;
    };
    struct Create {
        Block block;
        std::string key, name;
        bool nameUsable = false;
        bool repeated = false; // names the file of an earlier create operation
    };
    struct GameFile {
        FileResult read;
        std::string text, lower;
        std::unique_ptr<Lines> lines;
        LineEnds ends;
    };

    void Error(std::string subject, std::string text) {
        findings_.push_back({Severity::Error, std::move(subject), std::move(text)});
    }
    // An error that makes the installer stop: it refuses the file, stops loading or ends in an error
    // status.
    void Stop(std::string subject, std::string text) {
        Error(std::move(subject), std::move(text));
        stops_ = true;
    }
    void Warning(std::string subject, std::string text) {
        findings_.push_back({Severity::Warning, std::move(subject), std::move(text)});
    }
    std::string LineText(std::size_t pos) const { return "line " + std::to_string(lines_.Of(pos - 1)); }

    bool CheckFile();
    long ReadCount(const char* key, const std::optional<int16_t>& count);
    void CheckSomethingToDo();
    bool IsReadKey(std::string_view key) const;
    void CheckInfoValues();
    void CheckRepeatedCreates();
    void CheckSupportDir();
    // `stops`: a missing name makes the installer stop.
    bool CheckName(const std::string& key, const std::string& name, const std::string& missingConsequence,
                   bool stops);
    void CheckLocated(const Block& block, const char* missingConsequence);
    void CheckHeader(const Block& block, const Regions& regions);
    bool IsCut(const Block& block) const;
    void CheckCut(const Block& block);
    void CheckLineEnds(const std::vector<const Block*>& blocks, const Regions& regions);
    void CheckNameCase();
    void CheckIgnoredHeaders();
    bool CheckGameDirectory();
    void CheckAgainstGame(long n, const Operation& op);
    const GameFile* FileOf(const Operation& op);
    void CheckTexts(long n, const Operation& op, const GameFile& file);
    void CheckRepeats(long n, const Operation& op, const GameFile& file, std::size_t first);
    void CheckTextLineEnds(long n, const Operation& op, const GameFile& file);
    void CheckCreateAgainstGame(long m, const Create& c);
    GameFile& Load(const std::string& path);

    std::string_view patch_;
    std::string lower_;
    const std::string& modFileName_;
    const std::optional<std::string>& gamePath_;
    Lines lines_;
    BlockIndex index_;
    ProfileSection info_;
    PatchReading reading_; // what the installer reads of the patch
    std::vector<HeaderText> headers_;
    std::pair<std::size_t, std::size_t> infoSection_;
    long opCount_ = 0, createCount_ = 0;
    std::vector<Operation> ops_;
    std::vector<Create> creates_;
    std::unique_ptr<GamePathLookup> lookup_;
    std::unordered_map<std::string, GameFile> files_;
    std::vector<Finding> findings_;
    bool stops_ = false;
};

} // namespace zarn::checks
