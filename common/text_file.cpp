/*
 * Reads, appends to and replaces whole files, giving each outcome as a FileResult. The functions
 * that take a MessagePort call the Try versions and hand the result to ReportFileError. Appending
 * writes into the file itself after checking it, while replacing goes through SafeWriteBatch.
 */
#include "common/text_file.h"

#include "common/platform_file.h"
#include "common/safe_write.h"

namespace zarn {
namespace {

using platform::ErrorCode;

FileResult Failure(ErrorCode err, const std::string& path) {
    return FileResult{false, platform::DescribeError(err) + ": " + path};
}

} // namespace

FileResult TryReadFile(const std::string& path, std::string& content) {
    ErrorCode err = 0;
    if (!platform::ReadWholeFile(path, content, err))
        return Failure(err, path);
    return {};
}

FileResult TryReadFile(const std::string& path, platform::FileBytes& content) {
    ErrorCode err = 0;
    if (!platform::ReadWholeFile(path, content, err))
        return Failure(err, path);
    return {};
}

// The file must exist, be no directory and be writable: appending never creates a file.
FileResult TryAppendFile(const std::string& path, std::string_view text) {
    platform::PathInfo info;
    ErrorCode err = 0;
    // These checks come before the open, so a refused file is never opened for writing.
    if (!platform::Inspect(path, info, err))
        return Failure(err, path);
    if (info.kind == platform::PathKind::Directory)
        return Failure(platform::NotAFileError(), path);
    if (info.readOnly)
        return Failure(platform::AccessDeniedError(), path);
    platform::OutputFile file;
    // The chain stops at the first step that fails, so err describes that step. Close counts as
    // well, because a write error may show only there.
    if (!file.OpenForAppend(path, err) || !file.WriteAll(text, err) || !file.Close(err))
        return Failure(err, path);
    return {};
}

// One batch of one write on every system: a temporary beside the file, flushed, then renamed over it.
FileResult TryReplaceFile(const std::string& path, std::string_view text) {
    SafeWriteBatch batch;
    // A failed Add needs no check here: its error stays in the batch under this index. The result
    // is read after Publish, since the flush or the rename can still fail.
    const std::size_t write = batch.Add(path, text, WriteTarget::Existing);
    batch.Publish();
    return batch.Result(write);
}

void ReportFileError(const FileResult& result, MessagePort& port) {
    // A success shows nothing, so callers pass every result on unchecked.
    if (!result)
        port.Show(result.error, "Error!", Icon::Critical, Buttons::Ok);
}

std::string ReadFileText(const std::string& path, MessagePort& port) {
    std::string content;
    ReportFileError(TryReadFile(path, content), port);
    return content;
}

void WriteFileText(const std::string& path, std::string_view text, MessagePort& port) {
    ReportFileError(TryReplaceFile(path, text), port);
}

void AppendFileText(const std::string& path, std::string_view text, MessagePort& port) {
    ReportFileError(TryAppendFile(path, text), port);
}

} // namespace zarn
