#pragma once

#include "common/file_dialog_port.h"
#include "common/message_port.h"

#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zarn::test {

// One message box as the logic showed it.
struct ShownMessage {
    std::string text, title;
    Icon icon;
    Buttons buttons;
    bool operator==(const ShownMessage&) const = default;
};

// A message port that records every box and answers from a script (Ok / Yes when the script is empty).
class ScriptedPort : public MessagePort {
public:
    Answer Show(const std::string& text, const std::string& title, Icon icon, Buttons buttons) override;
    void Beep() override { ++beeps; }

    std::vector<ShownMessage> shown;
    std::deque<Answer> answers;
    int beeps = 0;
    // "TITLE: TEXT" of every box, for compact comparisons.
    std::vector<std::string> Lines() const;
};

// A file dialog that records each request and answers from a script (a cancel when it runs out).
class ScriptedFileDialog : public FileDialogPort {
public:
    std::optional<std::string> ShowOpen(const FileDialogRequest& request) override { return Next(request); }
    std::optional<std::string> ShowSave(const FileDialogRequest& request) override { return Next(request); }
    std::vector<FileDialogRequest> requests;
    std::deque<std::optional<std::string>> answers;

private:
    std::optional<std::string> Next(const FileDialogRequest& request) {
        requests.push_back(request);
        if (answers.empty())
            return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// A fresh temporary directory, removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path as the system's 8-bit text (see platform::FromFsPath).
    std::string str() const;
    // Writes a file (making its folders) below the directory; returns its full path. `relative` is the
    // system's 8-bit text (see platform::ToFsPath), "/" between its parts.
    std::string Write(const std::string& relative, const std::string& content) const;
    std::string Read(const std::string& relative) const;

private:
    std::filesystem::path path_;
};

// Sets an environment variable for the life of the object (unset with a null value), then puts back
// what was there.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void Set(const char* value) const;
    std::string name_, old_;
    bool had_;
};

// The locale of this process as the environment names it: LC_ALL set, LC_CTYPE and LANG cleared.
struct ScopedLocale {
    explicit ScopedLocale(const char* name)
        : all("LC_ALL", name), ctype("LC_CTYPE", nullptr), lang("LANG", nullptr) {}
    ScopedEnv all, ctype, lang;
};

// True in a Windows build run under Wine (which ntdll tells by an export of its own), for the few
// cases that Wine cannot run as Windows does.
bool RunningUnderWine();

// JSON's escaping of a text of printable ASCII, as zarnmod's JSON writes it: backslash and quote
// escaped.
std::string JsonEscaped(const std::string& text);

// The programs' version as their captions write it: major, ".", then minor and revision with nothing
// between them (version 1.0.9 reads 1.09).
std::string CaptionVersion();

std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::string& content);

// A folder's content: every file by its path relative to the folder ("/" between the parts, the
// system's 8-bit text) and its bytes; folders, where asked for, by their path and a final "/" with
// no bytes.
using Tree = std::map<std::string, std::string>;
// The programs' own folder (.zarnmod, the install record) is left out unless `withRecord`.
Tree ReadTree(const std::filesystem::path& root, bool listFolders = false, bool withRecord = false);
// Writes the tree's folders and files below root, making root and the folders; what else root holds
// stays.
void WriteTree(const std::filesystem::path& root, const Tree& tree);

} // namespace zarn::test
