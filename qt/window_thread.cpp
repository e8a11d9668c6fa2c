/*
 * Runs work directly on context's own thread, because a blocking queued call from there would wait
 * on itself.
 */
#include "qt/window_thread.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

namespace zarn {

void OnThreadOf(QObject* context, const std::function<void()>& work) {
    if (QThread::currentThread() == context->thread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(context, work, Qt::BlockingQueuedConnection);
}

} // namespace zarn
