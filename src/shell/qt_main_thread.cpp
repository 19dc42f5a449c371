/*
 * Brings work to the GUI thread as queued calls and runs one-shot timers that are known by an id.
 * A timer's table entry goes when it fires or is cancelled, and destroying the scheduler stops the
 * timers still waiting.
 */
#include "shell/qt_main_thread.hpp"

#include <QMetaObject>

namespace vantero {

QtMainThreadDispatcher::QtMainThreadDispatcher(QObject* receiver) : receiver_(receiver) {}

void QtMainThreadDispatcher::post(std::function<void()> work) {
    // QPointer is read from a worker here; the receiver is the application
    // object, which outlives every worker.
    QObject* receiver = receiver_.data();
    if (!receiver) return;
    // Queued even when the caller is already on the receiver's thread, so post() returns before
    // the work runs.
    QMetaObject::invokeMethod(receiver, [work = std::move(work)]() { work(); }, Qt::QueuedConnection);
}

QtScheduler::QtScheduler(QObject* parent) : parent_(parent) {}

QtScheduler::~QtScheduler() {
    for (auto& [id, timer] : timers_) {
        if (timer) {
            timer->stop();
            timer->deleteLater();
        }
    }
}

Scheduler::TimerId QtScheduler::startOneShot(std::chrono::milliseconds delay, std::function<void()> callback) {
    const TimerId id = nextId_++;
    auto* timer = new QTimer(parent_.data());
    timer->setSingleShot(true);
    timer->setInterval(static_cast<int>(delay.count()));
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, timer, callback = std::move(callback)]() {
        // The entry goes first, so the callback sees this timer as finished and may start or
        // cancel others. deleteLater keeps the timer, and with it this running lambda, alive until
        // control is back in the event loop.
        timers_.erase(id);
        timer->deleteLater();
        callback();
    });
    timers_[id] = timer;
    timer->start();
    return id;
}

void QtScheduler::cancelTimer(TimerId id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    if (it->second) {
        it->second->stop();
        it->second->deleteLater();
    }
    timers_.erase(it);
}

}  // namespace vantero
