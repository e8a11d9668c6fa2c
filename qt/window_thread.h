#pragma once

#include <functional>

class QObject;

namespace zarn {

// Runs `work` on the thread of `context` (a window's, the program's main thread) and waits for it to
// end; called on that thread, it runs at once. The caller's thread is blocked meanwhile, so `work`
// may use what the caller holds by reference. Calls from one thread run in the order made.
void OnThreadOf(QObject* context, const std::function<void()>& work);

} // namespace zarn
