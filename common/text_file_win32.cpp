// Reading and appending of text_file.h on Windows, through the Windows ANSI API. The POSIX versions
// are in text_file.cpp, and so is the replace, which goes through the batch writer on both systems.
// Both keep the same promises: nothing is ever created, a read-only file is refused.
#include "common/platform_file.h"
#include "common/text_file.h"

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
