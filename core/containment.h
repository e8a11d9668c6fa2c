#pragma once

#include <string>
#include <unordered_set>

namespace zarn {

// Whether paths below a folder stay inside it on the disk, with every link on them followed: a
// name inside the game directory (or inside the mod-patch's folder) may still lead out of it through
// a symbolic link (on Windows also a junction) that the folder holds. Links that lead to another place
// inside it are fine. The folder is resolved once; folders found inside are remembered, so that each
// is looked at once however many files lie in it.
class Containment {
public:
    explicit Containment(const std::string& root);

    // Empty when `path` (the root, the system's separator, and parts below it) stays inside the root;
    // otherwise the part of the path, from its start to the link, that leads outside. A path that
    // does not start with the root, or a root that cannot be resolved, is not looked at (empty).
    // Parts that do not exist yet are made below the last one that does. `lastMayBeLink` false: the
    // last part is known to be no link (or nothing has its name yet), so only the folders are looked at.
    std::string LinkOutside(const std::string& path, bool lastMayBeLink = true);

private:
    bool Outside(const std::string& link) const;
    int Look(const std::string& part) const;
    std::string root_, real_;
    std::unordered_set<std::string> inside_; // folders found inside, as spelt in the paths
};

// The refusals of names that a link leads out: of the game directory (`name` a FileName or
// CreateFileName value) and of the mod-patch's folder (`dir` the CopyPath value), naming the link.
std::string LinkOutOfGame(const std::string& link, const std::string& name);
std::string LinkOutOfModFolder(const std::string& link, const std::string& dir);

// The folder that holds the mod-patch: where its support directory must stay.
std::string ModFolderOf(const std::string& modFileName);

} // namespace zarn
