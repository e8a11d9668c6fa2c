#pragma once

#include <string>
#include <vector>

namespace zarn {

// The places the game directory dialog browses from, and whether a directory can be opened.
// On Windows the places are the drive letters; elsewhere the mounted file systems and the home
// folder. Paths are 8-bit text in the system's code page with the platform's separator.
class PlacesPort {
public:
    virtual ~PlacesPort() = default;
    // The places as the drive list shows them, in its order.
    virtual std::vector<std::string> Places() = 0;
    // True when the directory exists and its entries can be listed.
    virtual bool CanOpen(const std::string& directory) = 0;
};

} // namespace zarn
