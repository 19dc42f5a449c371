/*
 * Swallows pointer and key events for one widget and its descendants while busy is set. setBusy
 * installs the guard as a filter on the application, so it sees the events of child widgets too,
 * including children added later; eventFilter then picks out those inside guarded_.
 */
#include "planner/ui/busy_pointer_guard.hpp"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace vantero {

BusyPointerGuard::BusyPointerGuard(QWidget* guarded) : QObject(guarded), guarded_(guarded) {}

BusyPointerGuard::~BusyPointerGuard() {
    if (busy_ && qApp != nullptr) qApp->removeEventFilter(this);
}

void BusyPointerGuard::setBusy(bool busy) {
    // The early return on an unchanged value keeps install and remove in pairs, which the
    // destructor relies on.
    if (busy == busy_ || qApp == nullptr) return;
    busy_ = busy;
    if (busy) {
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
    }
}

bool BusyPointerGuard::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!busy_ || guarded_ == nullptr || widget == nullptr) return false;
    // isAncestorOf does not count the widget itself, hence the first comparison. Returning true
    // below ends the delivery of the event.
    if (widget != guarded_ && !guarded_->isAncestorOf(widget)) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // Typing goes on in a text; Tab moves on from anything.
        if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
            qobject_cast<QTextEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget)) {
            return false;
        }
        const int key = static_cast<QKeyEvent*>(event)->key();
        return key != Qt::Key_Tab && key != Qt::Key_Backtab;
    }
    default:
        return false;
    }
}

}  // namespace vantero
