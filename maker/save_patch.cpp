#include "save_patch.h"

#include "platform_file.h"
#include "profile_builder.h"
#include "text_cleanup.h"
#include "text_file.h"

#include <exception>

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

bool WriteInfoSection(const std::string& path, const ProfileKeys& keys) {
    // The file handling is WriteINI's: read an existing file, create a missing one.
    const bool exists = platform::KindOf(path) != platform::PathKind::Missing;
    std::string text;
    if (exists && !TryReadFile(path, text))
        return false;
    ProfileBuilder builder(text, "Info");
    for (const auto& [key, value] : keys)
        builder.Set(key, value);
    if (!exists) {
        // Made empty here, so that the replace below finds the file it may fill.
        platform::OutputFile created;
        platform::ErrorCode err = 0;
        if (!created.CreateNew(path, err) && platform::KindOf(path) == platform::PathKind::Missing)
            return false;
        if (created.IsOpen())
            created.Close(err);
    }
    return static_cast<bool>(TryReplaceFile(path, builder.Text()));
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
