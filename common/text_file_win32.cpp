// The whole-file operations of text_file.h on Windows, through the Windows ANSI API. The POSIX
// versions are in text_file.cpp; both keep the same promises: nothing is ever created, a replaced
// file is whole-old or whole-new, a read-only file is refused.
#include "platform_file.h"
#include "text_file.h"

namespace zarn {
namespace {

using platform::ErrorCode;

FileResult Failure(ErrorCode err, const std::string& path) {
    return FileResult{false, platform::DescribeError(err) + ": " + path};
}

// The file must exist, be no directory and be writable.
FileResult InspectWritableFile(const std::string& path, platform::PathInfo& info) {
    ErrorCode err = 0;
    if (!platform::Inspect(path, info, err))
        return Failure(err, path);
    if (info.kind == platform::PathKind::Directory)
        return Failure(platform::NotAFileError(), path);
    if (info.readOnly)
        return Failure(platform::AccessDeniedError(), path);
    return {};
}

} // namespace

FileResult TryReadFile(const std::string& path, std::string& content) {
    ErrorCode err = 0;
    if (!platform::ReadWholeFile(path, content, err))
        return Failure(err, path);
    return {};
}

FileResult TryReplaceFile(const std::string& path, std::string_view text) {
    platform::PathInfo info;
    if (auto r = InspectWritableFile(path, info); !r)
        return r;
    ErrorCode err = 0;
    platform::OutputFile temp;
    if (!temp.CreateTempBeside(path, info, err))
        return Failure(err, path);
    const std::string tempPath = temp.Path();
    if (!temp.WriteAll(text, err) || !temp.Flush(err) || !temp.Close(err)) {
        ErrorCode ignored = 0;
        if (temp.IsOpen())
            temp.Close(ignored);
        platform::RemoveQuietly(tempPath);
        return Failure(err, path);
    }
    // Refused while another program holds the file open without sharing delete access: the file then
    // stays as it was.
    if (!platform::ReplaceAtomically(tempPath, path, err)) {
        platform::RemoveQuietly(tempPath);
        return Failure(err, path);
    }
    return {};
}

FileResult TryAppendFile(const std::string& path, std::string_view text) {
    platform::PathInfo info;
    if (auto r = InspectWritableFile(path, info); !r)
        return r;
    ErrorCode err = 0;
    platform::OutputFile file;
    if (!file.OpenForAppend(path, err) || !file.WriteAll(text, err) || !file.Close(err))
        return Failure(err, path);
    return {};
}

} // namespace zarn
