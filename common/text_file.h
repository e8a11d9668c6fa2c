#pragma once

#include "common/message_port.h"
#include "common/platform_file.h"

#include <string>
#include <string_view>

namespace zarn {

// Whole-file text access. Text is bytes: nothing is decoded, line ends are neither added nor changed.
// None of the three operations ever creates a file. A failure (a missing file or directory, a
// directory given as a file, a file that may not be written) is shown as a modal "Error!" box with
// the critical icon and the system's description of the failure, and the operation returns normally.

// The whole content; empty when the read failed. An empty file gives an empty text without an error.
std::string ReadFileText(const std::string& path, MessagePort& port);

// Replaces the whole content of an existing file. The new content goes to a temporary file beside
// it, is flushed to disk and then renamed over the file, so the file is always either whole-old or
// whole-new; its permission bits (on Windows its attributes) are kept. A read-only file is not written.
void WriteFileText(const std::string& path, std::string_view text, MessagePort& port);

// Adds the text at the end of an existing file, with nothing before or after it.
void AppendFileText(const std::string& path, std::string_view text, MessagePort& port);

// The same operations as values, for callers that report failures themselves.
struct FileResult {
    bool ok = true;
    std::string error; // the system's description of the failure, with the path
    explicit operator bool() const { return ok; }
};

FileResult TryReadFile(const std::string& path, std::string& content);
// The same into one block of bytes that is not cleared first; a large file is read in a few stretches
// side by side.
FileResult TryReadFile(const std::string& path, platform::FileBytes& content);
FileResult TryReplaceFile(const std::string& path, std::string_view text);
FileResult TryAppendFile(const std::string& path, std::string_view text);

// The "Error!" box for a failed result.
void ReportFileError(const FileResult& result, MessagePort& port);

} // namespace zarn
