#pragma once

#include <functional>
#include <string>

namespace zarn {

// Runs long work away from the window's thread, so that the window stays responsive meanwhile. The
// work talks to the user only through ports that bring each call to the window's thread.
class WorkPort {
public:
    virtual ~WorkPort() = default;
    // Starts `work` and returns; `done` follows on the window's thread once `work` has ended.
    virtual void Start(std::function<void()> work, std::function<void()> done) = 0;
    // Called by the work, on its own thread: the file it is writing now (native text).
    virtual void Progress(const std::string& file) = 0;
};

} // namespace zarn
