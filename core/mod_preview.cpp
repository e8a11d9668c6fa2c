#include "core/mod_preview.h"

#include "common/profile.h"
#include "common/safe_write.h"
#include "common/text_file.h"
#include "core/game_paths.h"
#include "core/splice.h"
#include "core/unified_diff.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <variant>

namespace zarn {
namespace fs = std::filesystem;
namespace {

// Deeper than any real support directory, as the action's own copy.
constexpr int kMaxSupportDepth = 64;

// The support directory's files, relative with "/", folders before what they hold and names in byte
// order: the order in which the action copies them.
bool ListFiles(const fs::path& dir, const std::string& prefix, int depth, std::vector<std::string>& out,
               std::string& error) {
    if (depth > kMaxSupportDepth) {
        error = "Too many levels of folders: " + dir.string();
        return false;
    }
    std::error_code ec;
    std::vector<std::pair<std::string, int>> children; // name, 0 folder / 1 file / 2 other
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        const int kind = it->is_directory(typeEc) ? 0 : it->is_regular_file(typeEc) ? 1 : 2;
        children.emplace_back(it->path().filename().string(), kind);
    }
    if (ec) {
        error = ec.message() + ": " + dir.string();
        return false;
    }
    std::sort(children.begin(), children.end());
    for (const auto& [name, kind] : children) {
        const std::string relative = prefix.empty() ? name : prefix + "/" + name;
        if (kind == 2) {
            error = "Not a regular file: " + (dir / name).string();
            return false;
        }
        if (kind == 1)
            out.push_back(relative);
        else if (!ListFiles(dir / name, relative, depth + 1, out, error))
            return false;
    }
    return true;
}

std::size_t Occurrences(std::string_view text, std::string_view needle) {
    if (needle.empty())
        return text.empty() ? 0 : 1;
    std::size_t count = 0;
    for (std::size_t p = text.find(needle); p != std::string_view::npos;
         p = text.find(needle, p + needle.size()))
        ++count;
    return count;
}

class Planner {
public:
    Planner(const std::string& modFileName, const std::string& gamePath, const LoadedMod& mod, bool install)
        : modFileName_(modFileName), gamePath_(gamePath), mod_(mod) {
        preview_.install = install;
    }
    ModPreview Run();

private:
    // The file of a path, read at first use; files are told apart by identity, so two spellings of
    // one file are one file.
    std::size_t FileOf(const std::string& path) {
        const std::optional<platform::FileIdentity> id = platform::IdentityOf(path);
        Key key = id ? Key(*id) : Key(path);
        if (auto it = byKey_.find(key); it != byKey_.end())
            return it->second;
        PreviewFile file;
        file.path = path;
        file.name = NameOf(path);
        file.exists = FileExists(path);
        if (file.exists)
            TryReadFile(path, file.before);
        file.after = file.before;
        preview_.files.push_back(std::move(file));
        return byKey_[key] = preview_.files.size() - 1;
    }
    std::string NameOf(const std::string& path) const {
        const std::string prefix = JoinGamePath(gamePath_, "");
        std::string name = path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
        std::replace(name.begin(), name.end(), '\\', '/');
        return name;
    }
    void CopySupport();
    void Operations(const ProfileSection& info);
    void Creates(const ProfileSection& info);

    using Key = std::variant<platform::FileIdentity, std::string>;
    const std::string& modFileName_;
    const std::string& gamePath_;
    const LoadedMod& mod_;
    ModPreview preview_;
    std::map<Key, std::size_t> byKey_;
};

void Planner::CopySupport() {
    preview_.supportDir = mod_.SupportDir;
    if (mod_.SupportDir.empty())
        return;
    const fs::path source = SupportDirPath(modFileName_, mod_.SupportDir);
    std::vector<std::string> relatives;
    if (!FolderExists(source.string())) {
        preview_.problem = "The support directory " + source.string() + " does not exist.";
        return;
    }
    if (!ListFiles(source, "", 0, relatives, preview_.problem))
        return;
    for (const std::string& relative : relatives) {
        std::string content;
        if (FileResult read = TryReadFile((source / relative).string(), content); !read) {
            preview_.problem = read.error;
            return;
        }
        const std::size_t f = FileOf((fs::path(gamePath_) / relative).string());
        preview_.files[f].after = std::move(content);
        preview_.supportFiles.push_back(f);
    }
}

void Planner::Operations(const ProfileSection& info) {
    for (long n = 1; n <= mod_.OpCount; ++n) {
        OperationPreview op;
        op.number = n;
        op.file = EntryName(info.Get("FileName" + std::to_string(n)));
        const bool reached = static_cast<std::size_t>(n) < mod_.TargetPaths.size() &&
                             mod_.TargetPaths[n] != "0" && !mod_.TargetPaths[n].empty();
        if (!reached) {
            op.state = OpState::NotChecked;
        } else if (!FileExists(mod_.TargetPaths[n])) {
            op.state = OpState::FileMissing;
        } else {
            const std::size_t f = FileOf(mod_.TargetPaths[n]);
            op.fileIndex = static_cast<long>(f);
            std::string& text = preview_.files[f].after;
            const std::string& search = mod_.SearchTexts[n];
            const std::string& replace = mod_.ReplaceTexts[n];
            if (preview_.install && mod_.OpInstalled[n]) {
                op.state = OpState::InPlace;
            } else if (!preview_.install && replace.empty()) {
                op.state = OpState::Deletion; // where the deleted text stood cannot be known
            } else {
                const Splice splice = preview_.install ? Splice{search, replace} : Splice{replace, search};
                op.found = Occurrences(text, splice.from);
                std::vector<bool> applied;
                text = ApplySplices(std::move(text), {splice}, applied);
                if (!applied[0])
                    op.state = OpState::NotFound;
                else if (op.found > 1)
                    op.state = OpState::FoundTimes;
                else if (preview_.install && replace.empty())
                    op.state = OpState::Deletion;
                else
                    op.state = preview_.install ? OpState::WillApply : OpState::InPlace;
            }
        }
        preview_.operations.push_back(std::move(op));
    }
}

void Planner::Creates(const ProfileSection& info) {
    for (long m = 1; m <= mod_.CreateFileCount; ++m) {
        CreatePreview c;
        c.number = m;
        c.file = EntryName(info.Get("CreateFileName" + std::to_string(m)));
        const bool reached = static_cast<std::size_t>(m) < mod_.CreatePaths.size() &&
                             mod_.CreatePaths[m] != "0" && !mod_.CreatePaths[m].empty();
        if (reached) {
            c.exists = FileExists(mod_.CreatePaths[m]);
            if (preview_.install && static_cast<std::size_t>(m) < mod_.CreateTexts.size()) {
                const std::size_t f = FileOf(mod_.CreatePaths[m]);
                preview_.files[f].after = mod_.CreateTexts[m];
                c.fileIndex = static_cast<long>(f);
            }
        }
        preview_.creates.push_back(std::move(c));
    }
}

ModPreview Planner::Run() {
    // The names as the patch writes them; LoadedMod holds only the paths found.
    std::string patch;
    TryReadFile(modFileName_, patch);
    const ProfileSection info(patch, "Info");
    CopySupport();
    Operations(info);
    Creates(info);
    return std::move(preview_);
}

std::string Plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

ModPreview PreviewModAction(const std::string& modFileName, const std::string& gamePath, const LoadedMod& mod,
                            bool install) {
    return Planner(modFileName, gamePath, mod, install).Run();
}

std::string StateText(const OperationPreview& op) {
    switch (op.state) {
    case OpState::InPlace:
        return "in place";
    case OpState::WillApply:
        return "will be applied";
    case OpState::Deletion:
        return "deletion";
    case OpState::NotFound:
        return "text not found";
    case OpState::FoundTimes:
        return "found " + std::to_string(op.found) + " times";
    case OpState::FileMissing:
        return "file not found";
    case OpState::NotChecked:
        return "not checked";
    }
    return {};
}

std::string CreateStateText(const ModPreview& preview, const CreatePreview& c) {
    if (c.exists)
        return "exists";
    return preview.install && c.fileIndex >= 0 ? "will be created" : "not there";
}

std::string FileDiff(const PreviewFile& file) {
    const std::string oldName = file.exists ? file.name : "/dev/null";
    if (file.before == file.after)
        return {};
    if (file.before.find('\0') != std::string::npos || file.after.find('\0') != std::string::npos)
        return "Binary files " + oldName + " and " + file.name + " differ\n";
    return UnifiedDiff(file.before, file.after, oldName, file.name);
}

std::string PreviewDiff(const ModPreview& preview) {
    std::string out;
    for (const PreviewFile& file : preview.files)
        out += FileDiff(file);
    return out;
}

std::vector<DetailsRow> DetailsRows(const ModPreview& preview) {
    std::vector<DetailsRow> rows;
    for (const OperationPreview& op : preview.operations) {
        DetailsRow row{std::to_string(op.number), op.file, StateText(op), {}};
        if (op.fileIndex >= 0)
            row.files.push_back(static_cast<std::size_t>(op.fileIndex));
        rows.push_back(std::move(row));
    }
    for (const CreatePreview& c : preview.creates) {
        DetailsRow row{std::to_string(c.number), "create: " + c.file, CreateStateText(preview, c), {}};
        if (c.fileIndex >= 0)
            row.files.push_back(static_cast<std::size_t>(c.fileIndex));
        rows.push_back(std::move(row));
    }
    if (!preview.supportDir.empty()) {
        DetailsRow row{"", "support: " + preview.supportDir,
                       preview.problem.empty()
                           ? Plural(preview.supportFiles.size(), "file to copy", "files to copy")
                           : "cannot be copied",
                       preview.supportFiles};
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string RowDiff(const ModPreview& preview, const DetailsRow& row) {
    std::string out;
    for (std::size_t f : row.files)
        out += FileDiff(preview.files[f]);
    return out;
}

} // namespace zarn
