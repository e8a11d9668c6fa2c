#pragma once

#include "common/message_port.h"

#include <functional>
#include <string>

class QObject;

namespace zarn {

// Runs `work` on the thread of `context` (a window's, the program's main thread) and waits for it to
// end; called on that thread, it runs at once. The caller's thread is blocked meanwhile, so `work`
// may use what the caller holds by reference.
void OnThreadOf(QObject* context, const std::function<void()>& work);

// A message port whose boxes always come up on the thread of `context`, in the order they are asked
// for, whichever thread asks: a worker's box waits for the answer like any other.
class WindowThreadPort : public MessagePort {
public:
    WindowThreadPort(QObject* context, MessagePort& port) : context_(context), port_(port) {}
    Answer Show(const std::string& text, const std::string& title, Icon icon, Buttons buttons) override;
    void Beep() override;

private:
    QObject* context_;
    MessagePort& port_;
};

} // namespace zarn
