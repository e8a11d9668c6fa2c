#pragma once

#include "common/work_port.h"

#include <QPointer>
#include <functional>

class QObject;
class QThread;

namespace zarn {

// Runs each piece of work on a thread of its own; its `done` comes on the thread of `context`.
// Progress is left to a wrapper that shows it.
class QtWorkPort : public WorkPort {
public:
    explicit QtWorkPort(QObject* context) : context_(context) {}
    // Waits for work still running. Work that waits for the context's thread must have ended
    // before: the owner runs its event loop until `done` came.
    ~QtWorkPort() override;
    void Start(std::function<void()> work, std::function<void()> done) override;
    void Progress(const std::string& /*file*/) override {}

private:
    QObject* context_;
    QPointer<QThread> running_;
};

} // namespace zarn
