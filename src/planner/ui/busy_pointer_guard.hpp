#pragma once
// While a layout job runs, the planner's blocks take no pointer input and
// no key that would press a button, yet stay enabled: a disabled parent
// would take the focus from the field being typed in, and its keys would be
// lost. Text fields keep their keys, Tab still moves on.
#include <QObject>
#include <QPointer>

class QWidget;

namespace vantero {

class BusyPointerGuard final : public QObject {
public:
    explicit BusyPointerGuard(QWidget* guarded);
    ~BusyPointerGuard() override;
    BusyPointerGuard(const BusyPointerGuard&) = delete;
    BusyPointerGuard& operator=(const BusyPointerGuard&) = delete;

    void setBusy(bool busy);
    bool busy() const { return busy_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> guarded_;
    bool busy_ = false;
};

}  // namespace vantero
