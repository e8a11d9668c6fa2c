#pragma once

#include "patcher/places_port.h"

namespace zarn {

// The places of this machine: the drive letters on Windows; elsewhere "/", the home folder and the
// mounted file systems a user browses (removable media, other disks), without the system's own
// mounts (/proc, /sys, /dev, /run, snaps and the like).
class QtPlacesPort : public PlacesPort {
public:
    std::vector<std::string> Places() override;
    bool CanOpen(const std::string& directory) override;
};

} // namespace zarn
