#include "shell/input_guard.hpp"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <cstdlib>
#include <optional>

#include "shell/dialog_keys.hpp"
#include "shell/german_number_field.hpp"
#include "shell/page_place.hpp"
#include "shell/said_edit.hpp"
#include "shell/tab_order.hpp"

namespace vantero {

namespace {

// The drop-down, spin box, slider or number field that owns w (w itself or
// an ancestor inside the same window), or null. Scroll bars only scroll.
QWidget* valueControlOf(QWidget* w) {
    for (; w != nullptr; w = w->parentWidget()) {
        if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<GermanNumberField*>(w)) {
            return w;
        }
        if (qobject_cast<QAbstractSlider*>(w)) return qobject_cast<QScrollBar*>(w) ? nullptr : w;
        if (w->isWindow()) return nullptr;
    }
    return nullptr;
}

// The innermost scroll area w belongs to (its content, viewport, bars or
// itself) when that area lies inside another one of the same window: a list,
// a text box or a scroll area on a page. Null for the page's own area.
QAbstractScrollArea* innerAreaOf(QWidget* w) {
    QAbstractScrollArea* inner = nullptr;
    for (; w != nullptr; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
            if (inner != nullptr) return inner;
            inner = area;
        }
        if (w->isWindow()) return nullptr;
    }
    return nullptr;
}

// The user clicked into area (or reached it by Tab): the focus is in it.
bool clickedInto(const QAbstractScrollArea* area) {
    const QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && (focus == area || area->isAncestorOf(focus));
}

// Whether the wheel would move area's bar: the bar of the wheel's main
// direction has room left that way (up or left for a positive turn).
bool scrollsFurther(const QAbstractScrollArea* area, const QWheelEvent& wheel) {
    const QPoint turn = wheel.angleDelta().isNull() ? wheel.pixelDelta() : wheel.angleDelta();
    const bool across = std::abs(turn.x()) > std::abs(turn.y());
    const int delta = across ? turn.x() : turn.y();
    const QScrollBar* bar = across ? area->horizontalScrollBar() : area->verticalScrollBar();
    if (delta == 0 || bar == nullptr || !bar->isEnabled()) return false;
    return delta > 0 ? bar->value() > bar->minimum() : bar->value() < bar->maximum();
}

}  // namespace

void scrollPageAround(QWidget* control, const QWheelEvent& wheel) {
    for (QWidget* w = control->parentWidget(); w != nullptr; w = w->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(w);
        if (area == nullptr) {
            if (w->isWindow()) return;
            continue;
        }
        QWidget* viewport = area->viewport();
        const QPointF global = wheel.globalPosition();
        QWheelEvent forwarded(viewport->mapFromGlobal(global), global, wheel.pixelDelta(), wheel.angleDelta(),
                              wheel.buttons(), wheel.modifiers(), wheel.phase(), wheel.inverted(),
                              wheel.source());
        QCoreApplication::sendEvent(viewport, &forwarded);
        return;
    }
}

namespace {

class InputGuard final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Polish:
                if (auto* w = qobject_cast<QWidget*>(watched)) {
                    dropWheelFocus(w);
                    if (saysItDeletes(w)) makeClickOnlyDelete(w);
                }
                break;
            case QEvent::ToolTipChange:
                if (auto* w = qobject_cast<QWidget*>(watched); w && saysItDeletes(w)) makeClickOnlyDelete(w);
                break;
            case QEvent::FocusIn:
                // A button that came to say it deletes after it was shown: Tab goes on past it.
                if (auto* w = qobject_cast<QWidget*>(watched)) {
                    const auto reason = static_cast<QFocusEvent*>(event)->reason();
                    if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && saysItDeletes(w)) {
                        makeClickOnlyDelete(w);
                        passTabOn(w, reason == Qt::TabFocusReason);
                    } else if (reason != Qt::MouseFocusReason && w != pressedDeleting_.data() && saysItDeletes(w)) {
                        // Handed over by the program (a refresh finding a
                        // control of the same place, a window's return): a
                        // Space or Enter would remove what the user never
                        // pressed. The page's area takes the focus.
                        releaseFocusFrom(w);
                    }
                }
                break;
            case QEvent::Wheel:
                if (auto* w = qobject_cast<QWidget*>(watched)) {
                    QWidget* control = valueControlOf(w);
                    // An open drop-down list is a window of its own and
                    // scrolls its entries; a closed control never turns.
                    if (control != nullptr) {
                        scrollPageAround(control, *static_cast<QWheelEvent*>(event));
                        return true;
                    }
                    // An inner area passed on the way down the page, or one
                    // at its end, hands the wheel on to the area around it.
                    QAbstractScrollArea* inner = innerAreaOf(w);
                    const auto& wheel = *static_cast<QWheelEvent*>(event);
                    if (inner != nullptr && !(clickedInto(inner) && scrollsFurther(inner, wheel))) {
                        scrollPageAround(inner, wheel);
                        return true;
                    }
                }
                break;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                if (auto* w = qobject_cast<QWidget*>(watched)) {
                    if (slidUnderAfterRemoval(w, *static_cast<QMouseEvent*>(event))) {
                        swallowedPress_ = w;
                        // Qt gave it the click's focus before this filter saw the press.
                        releaseFocusFrom(w);
                        return true;
                    }
                    if (saysItDeletes(w)) pressedDeleting_ = w;
                    if (event->type() == QEvent::MouseButtonPress) finishOnPressOutside(w);
                }
                break;
            case QEvent::MouseButtonRelease:
                if (auto* w = qobject_cast<QWidget*>(watched)) {
                    if (swallowedPress_ == w) {
                        swallowedPress_ = nullptr;
                        return true;
                    }
                    const auto* mouse = static_cast<QMouseEvent*>(event);
                    if (mouse->button() == Qt::LeftButton && w->isEnabled() && w->rect().contains(mouse->position().toPoint()) &&
                        saysItDeletes(w)) {
                        noteClick(w, mouse->globalPosition().toPoint());
                    }
                }
                break;
            case QEvent::MouseMove:
                if (removedAt_ && (static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - *removedAt_)
                                          .manhattanLength() > QApplication::startDragDistance()) {
                    removedAt_.reset();
                }
                break;
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
                // A key is the hand acting anew.
                if (event->type() == QEvent::KeyPress) removedAt_.reset();
                // Space clicks a button at its release, Enter at its press.
                if (auto* w = qobject_cast<QWidget*>(watched); w && saysItDeletes(w)) {
                    const int key = static_cast<QKeyEvent*>(event)->key();
                    const bool space = key == Qt::Key_Space && event->type() == QEvent::KeyRelease;
                    const bool enter = (key == Qt::Key_Return || key == Qt::Key_Enter) && event->type() == QEvent::KeyPress;
                    if (space || enter) noteClick(w, std::nullopt);
                }
                break;
            case QEvent::Shortcut:
                GermanNumberField::finishFocusedEdit();
                break;
            case QEvent::Close:
                if (auto* w = qobject_cast<QWidget*>(watched); w != nullptr && w->isWindow()) {
                    GermanNumberField::finishFocusedEdit();
                }
                break;
            default:
                break;
        }
        return false;
    }

private:
    // The click of a control that deletes is said as its removal; the note
    // ends once the click has acted.
    void noteClick(QWidget* control, std::optional<QPoint> at) {
        noteDeletingClick(control);
        const QPointer<QWidget> remover(control);
        QTimer::singleShot(0, this, [this, remover, at] {
            if (!endDeletingClick() || !at) return;
            removedAt_ = at;
            remover_ = remover;
        });
    }
    // After a removal by click the next row's control that deletes may stand
    // where the removed one stood: until the pointer moves, a press there
    // removes nothing more (nor until a key is pressed). The same control
    // pressed again (it stayed) acts.
    bool slidUnderAfterRemoval(QWidget* w, const QMouseEvent& press) const {
        if (!removedAt_ || w == remover_.data() || !saysItDeletes(w)) return false;
        return (press.globalPosition().toPoint() - *removedAt_).manhattanLength() <= QApplication::startDragDistance();
    }

    std::optional<QPoint> removedAt_;
    QPointer<QWidget> remover_;
    QPointer<QWidget> swallowedPress_;
    // The control that deletes the user pressed last: it may keep its focus.
    QPointer<QWidget> pressedDeleting_;

    static void passTabOn(QWidget* from, bool forward) {
        for (QWidget* w = forward ? from->nextInFocusChain() : from->previousInFocusChain(); w && w != from;
             w = forward ? w->nextInFocusChain() : w->previousInFocusChain()) {
            if (w->window() != from->window()) continue;
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() && !w->focusProxy()) {
                w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return;
            }
        }
        from->clearFocus();
    }
    // The wheel never hands out the focus: not to a value control, nor to a
    // scroll area, which would then keep the wheel.
    static void dropWheelFocus(QWidget* w) {
        const bool takesWheel = valueControlOf(w) == w || qobject_cast<QAbstractScrollArea*>(w) != nullptr;
        if (takesWheel && (w->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus) {
            w->setFocusPolicy(Qt::StrongFocus);
        }
    }

    // A press elsewhere (a label, the page, a button that takes no focus)
    // ends the edit. Queued, so a refresh caused by the stored value never
    // deletes the pressed widget under the running press; it still runs
    // before the release that would click.
    static void finishOnPressOutside(QWidget* pressed) {
        QWidget* focus = QApplication::focusWidget();
        if (focus == nullptr || focus == pressed || focus->isAncestorOf(pressed)) return;
        QPointer<GermanNumberField> field = GermanNumberField::fieldOf(focus);
        if (!field || field->isAncestorOf(pressed) || !field->editPending()) return;
        QMetaObject::invokeMethod(
            field.data(),
            [field]() {
                if (field) field->finishEdit();
            },
            Qt::QueuedConnection);
    }
};

}  // namespace

void installInputGuard() {
    static QPointer<InputGuard> guard;
    if (guard || qApp == nullptr) return;
    guard = new InputGuard(qApp);
    qApp->installEventFilter(guard);
    installDialogKeys();
}

}  // namespace vantero
