#pragma once

#include <optional>
#include <string>

namespace zarn {

// What a program asks of the common file dialog. Texts are 8-bit text in the system's code page;
// paths (initDir, a fileName that is a full path, the path chosen) are native text (code_page.h), the
// bytes of the file system.
struct FileDialogRequest {
    std::string title;      // the dialog's caption
    std::string filter;     // "ZARN Files (*.zarn)|*.zarn|All Files (*.*)|*.*": pairs of caption and pattern
    std::string defaultExt; // added to a typed name without extension, without the dot ("zarn")
    std::string initDir;    // where the dialog starts; may name a file, then it starts in that file's folder
    std::string fileName;   // the name proposed or selected when the dialog opens
};

// The modal open and save dialogs. Each returns the chosen file's full path, or nothing when the
// user cancelled.
class FileDialogPort {
public:
    virtual ~FileDialogPort() = default;
    virtual std::optional<std::string> ShowOpen(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> ShowSave(const FileDialogRequest& request) = 0;
};

} // namespace zarn
