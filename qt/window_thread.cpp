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

Answer WindowThreadPort::Show(const std::string& text, const std::string& title, Icon icon, Buttons buttons) {
    Answer answer = Answer::Ok;
    OnThreadOf(context_, [&] { answer = port_.Show(text, title, icon, buttons); });
    return answer;
}

void WindowThreadPort::Beep() {
    OnThreadOf(context_, [this] { port_.Beep(); });
}

} // namespace zarn
