/*
 * Fills drafts for tests through cmdAdd_Click, so entries pass the usual checks. A shown message
 * counts as a refusal and throws, which stops the test before it uses an incomplete draft.
 */
#pragma once

#include "common/file_dialog_port.h"
#include "maker/patch_draft.h"
#include "test_support.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace zarn::test {

// Adds an entry that must be accepted.
inline void Add(PatchDraft& draft, EntryMode mode, std::string_view file, std::string_view search = {},
                std::string_view replace = {}) {
    ScriptedPort port;
    cmdAdd_Click(draft, mode, file, search, replace, port);
    if (!port.shown.empty())
        throw std::runtime_error("entry refused: " + port.shown.front().text);
}

} // namespace zarn::test
