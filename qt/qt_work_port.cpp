#include "qt/qt_work_port.h"

#include <QObject>
#include <QThread>

namespace zarn {

QtWorkPort::~QtWorkPort() {
    if (running_) {
        running_->wait();
        delete running_;
    }
}

void QtWorkPort::Start(std::function<void()> work, std::function<void()> done) {
    QThread* thread = QThread::create(std::move(work));
    running_ = thread;
    // Queued: it runs on the context's thread once the work has returned.
    QObject::connect(thread, &QThread::finished, context_, [thread, done = std::move(done)] {
        thread->wait();
        delete thread;
        if (done)
            done();
    });
    thread->start();
}

} // namespace zarn
