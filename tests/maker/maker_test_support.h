#pragma once

#include "file_dialog_port.h"
#include "patch_draft.h"
#include "test_support.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace zarn::test {

// A file dialog that records each request and answers from a script (cancel when the script is empty).
class ScriptedDialogPort : public FileDialogPort {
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
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
};

// Adds an entry that must be accepted.
inline void Add(PatchDraft& draft, EntryMode mode, std::string_view file, std::string_view search = {},
                std::string_view replace = {}) {
    ScriptedPort port;
    cmdAdd_Click(draft, mode, file, search, replace, port);
    if (!port.shown.empty())
        throw std::runtime_error("entry refused: " + port.shown.front().text);
}

} // namespace zarn::test
