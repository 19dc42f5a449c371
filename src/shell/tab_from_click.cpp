#include "shell/tab_from_click.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <optional>

#include "shell/place_mark.hpp"
#include "shell/tab_order.hpp"

namespace vantero {

namespace {

// Watches the presses inside one scroll area's page and the Tab keys the
// area itself receives.
class TabFromClickPlace final : public QObject {
public:
    explicit TabFromClickPlace(QScrollArea* area) : QObject(area), area_(area) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            notePress(watched, static_cast<QMouseEvent*>(event));
        } else if (event->type() == QEvent::KeyPress && watched == area_.data()) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool back = key->key() == Qt::Key_Backtab ||
                              (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
            if ((key->key() == Qt::Key_Tab || back) && moveFromClick(!back)) return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void notePress(QObject* watched, const QMouseEvent* press) {
        auto* w = qobject_cast<QWidget*>(watched);
        QWidget* page = area_ ? area_->widget() : nullptr;
        if (!w || !page || !(w == page || page->isAncestorOf(w))) return;
        // A press no widget took goes on to the parents: the first one hit counts.
        if (press == lastPress_ && press->timestamp() == lastStamp_) return;
        lastPress_ = press;
        lastStamp_ = press->timestamp();
        clickAt_ = w->mapTo(page, press->position().toPoint());
        pressed_ = w;
    }
    // The stops of part that come after (before) the click in reading
    // order: below it, or on its line to its right (left).
    QWidget* stopBeside(QWidget* part, bool forward) const {
        QWidget* page = area_->widget();
        const QPoint at = *clickAt_;
        QWidget* chosen = nullptr;
        for (QWidget* stop : tabStopsInShownOrder(part)) {
            if (!canTakeFocus(stop)) continue;
            const QRect r(stop->mapTo(page, QPoint()), stop->size());
            const bool sameLine = r.top() <= at.y() && r.bottom() >= at.y();
            if (forward && (r.top() > at.y() || (sameLine && r.left() >= at.x()))) return stop;
            if (!forward && (r.bottom() < at.y() || (sameLine && r.right() <= at.x()))) chosen = stop;
        }
        return chosen;
    }
    bool moveFromClick(bool forward) {
        QWidget* page = area_ ? area_->widget() : nullptr;
        if (!page || !clickAt_) return false;
        // Forward from the smallest part around the click that holds a
        // field after it: a click on a field's label goes to that field.
        QWidget* chosen = nullptr;
        QWidget* part = forward && pressed_ && page->isAncestorOf(pressed_) ? pressed_.data() : page;
        for (; part && !chosen; part = part == page ? nullptr : part->parentWidget()) chosen = stopBeside(part, forward);
        if (!chosen) return false;
        clickAt_.reset();
        chosen->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        area_->ensureWidgetVisible(chosen);
        return true;
    }

    QPointer<QScrollArea> area_;
    std::optional<QPoint> clickAt_;
    QPointer<QWidget> pressed_;
    const QMouseEvent* lastPress_ = nullptr;
    quint64 lastStamp_ = 0;
};

}  // namespace

void continueTabFromClickPlace(QScrollArea* area) {
    if (area) new TabFromClickPlace(area);
}

}  // namespace vantero
