#pragma once

#include "common/file_dialog_port.h"
#include "common/message_port.h"
#include "maker/patch_draft.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarn {

inline constexpr const char* kMsgNoEntries = "You haven't made any entries!";
inline constexpr const char* kTitleNoEntries = "No Entries";
inline constexpr const char* kTitleOverwrite = "Overwrite File?";
// "The file "PATH" already exists. Do you wish to overwrite?"
std::string OverwriteQuestion(const std::string& path);

// The save dialog cmndlg1 as the main window sets it up: "Save As...", the two filters, default
// extension "zarn", starting in initDir (the stored ModPath, or the program's directory).
FileDialogRequest SaveDialogSettings(std::string initDir);

// A file (not a directory) of that path exists.
bool FileExistsOnDisk(const std::string& path);

struct SavePorts {
    MessagePort& Messages;
    FileDialogPort& Dialogs;
    std::function<bool(const std::string&)> FileExists = FileExistsOnDisk;
};

using ProfileKeys = std::vector<std::pair<std::string, std::string>>;

// The "Info" keys of a patch in the order they are written: Title, Description, NumOperations,
// NumCreate, CopyPath (only with a Copy Directory entry), FileName1.., CreateFileName1...
// The description is stored with every line break (CR LF, lone CR, lone LF) turned into one blank,
// so that it stays one line of the section; every other text goes in as it is.
ProfileKeys InfoKeys(const PatchDraft& draft, std::string_view title, std::string_view description);

// Writes the keys into section "Info" of the profile file at path, leaving exactly the bytes that
// WriteINI called once for each key in turn would leave, but reading and writing the file once:
// the file is created when missing, an existing one is read and its whole new text put in its place.
// Silent, like WriteINI: returns false when the file could not be read or written.
bool WriteInfoSection(const std::string& path, const ProfileKeys& keys);

// "Save Patch" (cmdSave_Click). With entries in the draft: proposes CleanFileName(title) as the file
// name, shows the save dialog, sets modFileName to the chosen path, asks "Overwrite File?" (Yes/No)
// for an existing file and empties it with WriteFileText on Yes, writes the "Info" keys, and appends
// EntriesText with AppendFileText. Stops without writing when the draft has no entries (a critical
// "No Entries" box), when the dialog is cancelled or yields an empty name, and on No. A failure of
// the file operations is reported by them in an "Error!" box. Returns true when the keys and the
// blocks were written (or their writing was attempted and reported).
bool cmdSave_Click(const PatchDraft& draft, std::string_view title, std::string_view description,
                   FileDialogRequest& cmndlg1, std::string& modFileName, SavePorts& ports);

} // namespace zarn
