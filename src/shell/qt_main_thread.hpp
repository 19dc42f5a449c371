#pragma once
// The Qt side of the workspace's main-thread and timer interfaces: work
// posted from any thread runs as a queued call on the GUI thread, timers
// are one-shot QTimers.
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <map>

#include "workspace/main_thread_dispatcher.hpp"
#include "workspace/scheduler.hpp"

namespace vantero {

class QtMainThreadDispatcher final : public MainThreadDispatcher {
public:
    // receiver lives on the GUI thread; work posted after it is gone is dropped.
    explicit QtMainThreadDispatcher(QObject* receiver);
    void post(std::function<void()> work) override;

private:
    QPointer<QObject> receiver_;
};

class QtScheduler final : public Scheduler {
public:
    explicit QtScheduler(QObject* parent);
    ~QtScheduler() override;
    TimerId startOneShot(std::chrono::milliseconds delay, std::function<void()> callback) override;
    void cancelTimer(TimerId id) override;
    std::size_t pendingCount() const { return timers_.size(); }

private:
    QPointer<QObject> parent_;
    TimerId nextId_ = 1;
    std::map<TimerId, QPointer<QTimer>> timers_;
};

}  // namespace vantero
