#include "maker/save_patch.h"

#include "common/ascii.h"
#include "common/platform_file.h"
#include "common/text_file.h"
#include "maker/profile_builder.h"
#include "maker/text_cleanup.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

namespace zarn {

std::string OverwriteQuestion(const std::string& path) {
    return "The file \"" + path + "\" already exists. Do you wish to overwrite?";
}

FileDialogRequest SaveDialogSettings(std::string initDir) {
    FileDialogRequest dialog;
    dialog.title = "Save As...";
    dialog.filter = "ZARN Files (*.zarn)|*.zarn|All Files (*.*)|*.*";
    dialog.defaultExt = "zarn";
    dialog.initDir = std::move(initDir);
    return dialog;
}

bool FileExistsOnDisk(const std::string& path) {
    return platform::KindOf(path) == platform::PathKind::File;
}

ProfileKeys InfoKeys(const PatchDraft& draft, std::string_view title, std::string_view description) {
    ProfileKeys keys;
    keys.reserve(5 + static_cast<std::size_t>(draft.SearchCount) +
                 static_cast<std::size_t>(draft.CreateCount));
    keys.emplace_back("Title", title);
    keys.emplace_back("Description", LineBreaksToSpace(description));
    keys.emplace_back("NumOperations", std::to_string(draft.SearchCount));
    keys.emplace_back("NumCreate", std::to_string(draft.CreateCount));
    if (draft.HasCopyEntry)
        keys.emplace_back("CopyPath", draft.CopyDirPath);
    for (int n = 1; n <= draft.SearchCount; ++n)
        keys.emplace_back("FileName" + std::to_string(n), draft.SearchFiles[static_cast<std::size_t>(n)]);
    for (int m = 1; m <= draft.CreateCount; ++m)
        keys.emplace_back("CreateFileName" + std::to_string(m),
                          draft.CreateFiles[static_cast<std::size_t>(m)]);
    return keys;
}

namespace {

bool IsProfileBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1a';
}

// What WriteINI key by key leaves in an empty file when nothing makes it more than the section
// line and one line per key in order: no key twice, none that the reader would cut or take for a
// section line, no line break in a value (leading blanks and line breaks, which the writer drops,
// aside). Nothing when the keys need the profile writer's whole rules.
std::optional<std::string> PlainInfoText(const ProfileKeys& keys) {
    // Keys told apart ignoring letter case, in an open table of key numbers.
    std::size_t slots = 16;
    while (slots < 2 * keys.size())
        slots *= 2;
    std::vector<uint32_t> table(slots, 0);
    std::size_t size = 8;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string& key = keys[i].first;
        if (key.empty() || IsProfileBlank(key.front()) || IsProfileBlank(key.back()) || key.front() == '[' ||
            std::any_of(key.begin(), key.end(), [](char c) { return c == '=' || c == '\r' || c == '\n'; }))
            return std::nullopt;
        std::size_t h = 14695981039346656037ull;
        for (char c : key)
            h = (h ^ static_cast<unsigned char>(ToLowerAscii(c))) * 1099511628211ull;
        for (std::size_t s = h & (slots - 1);; s = (s + 1) & (slots - 1)) {
            if (table[s] == 0) {
                table[s] = static_cast<uint32_t>(i + 1);
                break;
            }
            if (EqualsIgnoreCase(keys[table[s] - 1].first, key))
                return std::nullopt; // a key again: the writer replaces its line
        }
        size += key.size() + keys[i].second.size() + 3;
    }
    std::string text;
    text.reserve(size);
    text += "[Info]\r\n";
    for (const auto& [key, value] : keys) {
        std::string_view v = value;
        while (!v.empty() && (IsProfileBlank(v.front()) || v.front() == '\r' || v.front() == '\n'))
            v.remove_prefix(1);
        if (std::any_of(v.begin(), v.end(), [](char c) { return c == '\r' || c == '\n'; }))
            return std::nullopt;
        text.append(key).append("=").append(v).append("\r\n");
    }
    return text;
}

} // namespace

bool WriteInfoSection(const std::string& path, const ProfileKeys& keys) {
    // The file handling is WriteINI's: read an existing file, create a missing one.
    const bool exists = platform::KindOf(path) != platform::PathKind::Missing;
    std::string text;
    if (exists && !TryReadFile(path, text))
        return false;
    std::optional<std::string> plain;
    if (text.empty())
        plain = PlainInfoText(keys);
    std::optional<ProfileBuilder> builder;
    if (!plain) {
        builder.emplace(text, "Info");
        for (const auto& [key, value] : keys)
            builder->Set(key, value);
    }
    if (!exists) {
        // Made empty here, so that the replace below finds the file it may fill.
        platform::OutputFile created;
        platform::ErrorCode err = 0;
        if (!created.CreateNew(path, err) && platform::KindOf(path) == platform::PathKind::Missing)
            return false;
        if (created.IsOpen())
            created.Close(err);
    }
    // A file that was empty (the save empties one it overwrites) or missing holds nothing that a
    // failed write could lose: the keys go straight into it, as the blocks after them do.
    if (text.empty())
        return static_cast<bool>(TryAppendFile(path, plain ? *plain : builder->Text()));
    return static_cast<bool>(TryReplaceFile(path, builder->Text()));
}

bool cmdSave_Click(const PatchDraft& draft, std::string_view title, std::string_view description,
                   FileDialogRequest& cmndlg1, std::string& modFileName, SavePorts& ports) {
    try {
        if (draft.EntryCount == 0) {
            ports.Messages.Show(kMsgNoEntries, kTitleNoEntries, Icon::Critical, Buttons::Ok);
            return false;
        }
        cmndlg1.fileName = CleanFileName(title);
        std::optional<std::string> chosen = ports.Dialogs.ShowSave(cmndlg1);
        if (!chosen)
            return false;
        cmndlg1.fileName = *chosen;
        if (chosen->empty())
            return false;
        modFileName = *chosen;
        if (ports.FileExists(modFileName)) {
            if (ports.Messages.Show(OverwriteQuestion(modFileName), kTitleOverwrite, Icon::None,
                                    Buttons::YesNo) != Answer::Yes)
                return false;
            WriteFileText(modFileName, "", ports.Messages);
        }
        WriteInfoSection(modFileName, InfoKeys(draft, title, description));
        AppendFileText(modFileName, draft.EntriesText, ports.Messages);
        return true;
    } catch (const std::exception& e) {
        // Out of memory for a huge patch, for instance: say so rather than end as if it were saved.
        ports.Messages.Show(std::string("The patch could not be saved: ") + e.what(), "Error!",
                            Icon::Critical, Buttons::Ok);
        return false;
    }
}

} // namespace zarn
