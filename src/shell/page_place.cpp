#include "shell/page_place.hpp"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <memory>

namespace vantero {

namespace {

void restore(QScrollBar* bar, int value) {
    if (bar->value() == value) return;
    // The rebuilt parts must be laid out before the old position fits again.
    settlePendingLayouts();
    bar->setValue(value);
}

}  // namespace

void settlePendingLayouts() {
    for (int round = 0; round < 4; ++round) QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

QScrollArea* enclosingScrollArea(QWidget* widget) {
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w)) return area;
    }
    return nullptr;
}

KeepPagePlace::KeepPagePlace(QWidget* page) {
    if (QScrollArea* area = enclosingScrollArea(page)) {
        bar_ = area->verticalScrollBar();
        value_ = bar_->value();
    }
    QWidget* focus = QApplication::focusWidget();
    if (focus && page && page->isAncestorOf(focus)) focused_ = focus;
}

KeepPagePlace::~KeepPagePlace() {
    // An editor that survived the refresh keeps the focus it had.
    if (focused_ && focused_->isVisible() && focused_->isEnabled() && QApplication::focusWidget() != focused_)
        focused_->setFocus(Qt::OtherFocusReason);
    if (!bar_) return;
    restore(bar_, value_);
    // Parts added in the refresh show themselves one turn later; a layout
    // without them pulls the page up once more. A scroll of the user's own
    // in between stands.
    auto scrolled = std::make_shared<bool>(false);
    const auto watch = QObject::connect(bar_, &QAbstractSlider::actionTriggered, bar_,
                                        [scrolled](int) { *scrolled = true; });
    QTimer::singleShot(0, bar_, [bar = bar_, value = value_, scrolled, watch] {
        QObject::disconnect(watch);
        if (bar && !*scrolled) restore(bar, value);
    });
}

}  // namespace vantero
