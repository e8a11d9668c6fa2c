#include "core/mod_plan.h"

#include "core/game_paths.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace zarn {
namespace fs = std::filesystem;
namespace {

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ull;
constexpr std::uint64_t kPrime4 = 0x85EBCA77C2B2AE63ull;
constexpr std::uint64_t kPrime5 = 0x27D4EB2F165667C5ull;

constexpr std::uint64_t RotateLeft(std::uint64_t x, int bits) {
    return (x << bits) | (x >> (64 - bits));
}
std::uint64_t Load64(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
std::uint64_t Load32(const char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
constexpr std::uint64_t Round(std::uint64_t lane, std::uint64_t word) {
    return RotateLeft(lane + word * kPrime2, 31) * kPrime1;
}
constexpr std::uint64_t MergeLane(std::uint64_t hash, std::uint64_t lane) {
    return (hash ^ Round(0, lane)) * kPrime1 + kPrime4;
}

// Deeper than any real support directory; stops a folder link that points back up the tree.
constexpr int kMaxSupportDepth = 64;

bool ListFolder(const fs::path& dir, const std::string& prefix, int depth, const ModPlan& plan,
                std::vector<SupportEntry>& out, std::string& error) {
    if (depth > kMaxSupportDepth) {
        error = platform::DescribeError(platform::LinkLoopError()) + ": " + platform::FromFsPath(dir);
        return false;
    }
    std::error_code ec;
    std::vector<std::pair<std::string, SupportEntry::Kind>> children;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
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
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    std::uint64_t hash = kPrime5;
    if (bytes.size() >= 32) {
        std::uint64_t v1 = kPrime1 + kPrime2, v2 = kPrime2, v3 = 0, v4 = 0 - kPrime1;
        for (const char* const last = end - 32; p <= last; p += 32) {
            v1 = Round(v1, Load64(p));
            v2 = Round(v2, Load64(p + 8));
            v3 = Round(v3, Load64(p + 16));
            v4 = Round(v4, Load64(p + 24));
        }
        hash = RotateLeft(v1, 1) + RotateLeft(v2, 7) + RotateLeft(v3, 12) + RotateLeft(v4, 18);
        hash = MergeLane(MergeLane(MergeLane(MergeLane(hash, v1), v2), v3), v4);
    }
    hash += bytes.size();
    for (; end - p >= 8; p += 8)
        hash = RotateLeft(hash ^ Round(0, Load64(p)), 27) * kPrime1 + kPrime4;
    if (end - p >= 4) {
        hash = RotateLeft(hash ^ (Load32(p) * kPrime1), 23) * kPrime2 + kPrime3;
        p += 4;
    }
    for (; p < end; ++p)
        hash = RotateLeft(hash ^ (static_cast<unsigned char>(*p) * kPrime5), 11) * kPrime1;
    hash ^= hash >> 33;
    hash *= kPrime2;
    hash ^= hash >> 29;
    hash *= kPrime3;
    hash ^= hash >> 32;
    return hash;
}

bool CountsAsInPlace(bool searchFound, bool replaceFound, bool deletion) {
    return deletion ? replaceFound && !searchFound : replaceFound;
}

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

} // namespace zarn
