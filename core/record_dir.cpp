/*
 * Builds the path of the record folder and makes the folder on demand, telling one that is already
 * there from a file in its way.
 */
#include "core/record_dir.h"

namespace zarn {

std::string RecordDirPath(const std::string& gamePath) {
    std::string path = gamePath;
    // An empty game path gets no separator, which would turn the result into a path from the root.
    if (!path.empty() && std::string_view(platform::kSeparators).find(path.back()) == std::string_view::npos)
        path += platform::kSeparator;
    return path + kRecordDirName;
}

bool EnsureRecordDir(const std::string& gamePath, std::string& path, platform::ErrorCode& err) {
    path = RecordDirPath(gamePath);
    switch (platform::KindOf(path)) {
    case platform::PathKind::Directory:
        return true;
    case platform::PathKind::File:
        err = platform::NotAFolderError();
        return false;
    case platform::PathKind::Missing:
        break;
    }
    if (!platform::MakeFolder(path, err)) {
        // Another run may have made it in the meantime.
        if (platform::IsExisting(err) && platform::KindOf(path) == platform::PathKind::Directory)
            return true;
        return false;
    }
    platform::MarkHidden(path);
    return true;
}

} // namespace zarn
