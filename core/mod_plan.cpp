/*
 * Supports carrying out a ModPlan: choosing the splices for a file, listing the support directory
 * and noticing files changed since the plan was made. These functions take the plan as read-only
 * and write nothing to disk. FileGroups is the one part with state: its numbering grows from call
 * to call, so the paths to be grouped together must go through the same object.
 */
#include "core/mod_plan.h"

#include "common/hash64.h"
#include "core/game_paths.h"

#include <algorithm>
#include <filesystem>

namespace zarn {
namespace fs = std::filesystem;
namespace {

// Deeper than any real support directory; stops a folder link that points back up the tree.
constexpr int kMaxSupportDepth = 64;

// Appends a folder's entries depth first. On failure, out keeps what was gathered so far, so its
// content counts only when the result is true.
bool ListFolder(const fs::path& dir, const std::string& prefix, int depth, const ModPlan& plan,
                std::vector<SupportEntry>& out, std::string& error) {
    if (depth > kMaxSupportDepth) {
        error = platform::DescribeError(platform::LinkLoopError()) + ": " + platform::FromFsPath(dir);
        return false;
    }
    std::error_code ec;
    std::vector<std::pair<std::string, SupportEntry::Kind>> children;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        // Kept apart from ec, so that an entry whose type cannot be read is listed as Other
        // instead of ending the walk.
        std::error_code typeEc;
        auto kind = it->is_directory(typeEc)      ? SupportEntry::Kind::Folder
                    : it->is_regular_file(typeEc) ? SupportEntry::Kind::File
                                                  : SupportEntry::Kind::Other;
        children.emplace_back(platform::FromFsPath(it->path().filename()), kind);
    }
    if (ec) {
        error = ec.message() + ": " + platform::FromFsPath(dir);
        return false;
    }
    // Directory iteration has no defined order; sorting makes the listing the same on every run.
    std::sort(children.begin(), children.end());
    for (const auto& [name, kind] : children) {
        SupportEntry entry{kind, prefix.empty() ? name : prefix + platform::kSeparator + name, {}, {}};
        const fs::path relative = platform::ToFsPath(entry.relative);
        entry.from = platform::FromFsPath(dir / platform::ToFsPath(name));
        entry.to = platform::FromFsPath(platform::ToFsPath(plan.gamePath) / relative);
        out.push_back(entry);
        if (kind == SupportEntry::Kind::Folder &&
            !ListFolder(dir / platform::ToFsPath(name), entry.relative, depth + 1, plan, out, error))
            return false;
    }
    return true;
}

} // namespace

ModAction ActionOf(const std::string& caption) {
    return caption == "Un-Install" ? ModAction::Uninstall : ModAction::Install;
}

std::uint64_t ContentHash(std::string_view bytes) {
    return Hash64(bytes);
}

// For a replacement, a search text still found does not matter: the replace text may itself
// contain it, as "a b" contains "a".
bool CountsAsInPlace(bool searchFound, bool replaceFound, bool deletion) {
    return deletion ? replaceFound && !searchFound : replaceFound;
}

// Take operations 1, 2 and 3, where 2 is in place and 3 is a deletion not in place. An install
// splices 1 and 3; an un-install splices 1 and 2, without looking at inPlace, and lists 3 under
// deletions.
FileSteps StepsOf(const ModPlan& plan, const std::vector<long>& ops, ModAction action) {
    FileSteps steps;
    for (long n : ops) {
        const PlannedOperation& op = plan.ops[static_cast<std::size_t>(n)];
        if (action == ModAction::Install) {
            if (op.inPlace)
                continue;
            steps.splices.push_back({op.search, op.replace});
        } else if (op.replace.empty()) {
            steps.deletions.push_back(n);
            continue;
        } else {
            steps.splices.push_back({op.replace, op.search});
        }
        steps.ops.push_back(n);
    }
    return steps;
}

FileGroups::Grouped FileGroups::Of(const std::string& path) {
    Grouped grouped;
    if (auto known = byPath_.find(path); known != byPath_.end()) {
        grouped.group = known->second;
        return grouped;
    }
    grouped.newPath = true;
    grouped.id = platform::IdentityOf(path);
    grouped.group = count_;
    // try_emplace keeps the group of a known identity and otherwise enters count_, so group ==
    // count_ holds just for a new file. With count_ at 2, a new spelling of file 0 gets group 0
    // and count_ stays 2. A path without an identity gets a group of its own.
    if (grouped.id)
        grouped.group = byId_.try_emplace(*grouped.id, count_).first->second;
    if (grouped.group == count_) {
        ++count_;
        grouped.newFile = true;
    }
    byPath_.emplace(path, grouped.group);
    return grouped;
}

std::string SupportEntry::Name() const {
    std::string name = relative;
    std::replace(name.begin(), name.end(), platform::kSeparator, '/');
    return name;
}

std::string SupportSource(const ModPlan& plan) {
    return SupportDirPath(plan.modFileName, plan.supportDir);
}

bool ListSupportTree(const ModPlan& plan, std::vector<SupportEntry>& out, std::string& error) {
    const std::string source = SupportSource(plan);
    if (!FolderExists(source)) {
        error = platform::DescribeError(platform::MissingPathError()) + ": " + source;
        return false;
    }
    return ListFolder(platform::ToFsPath(source), "", 0, plan, out, error);
}

std::string FirstChangedSincePlan(const ModPlan& plan) {
    // Files that were not read are passed over. A file that is gone has no stamp now and so
    // differs from the one recorded.
    for (const PlannedFile& file : plan.files)
        if (file.read && platform::StampOf(file.path) != file.stamp)
            return file.path;
    return {};
}

} // namespace zarn
