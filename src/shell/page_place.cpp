#include "shell/page_place.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "shell/form_cards.hpp"
#include "shell/german_number_field.hpp"
#include "shell/tab_order.hpp"

namespace vantero {

namespace {

void restore(QScrollBar* bar, int value) {
    if (bar->value() == value) return;
    // The rebuilt parts must be laid out before the old position fits again.
    settlePendingLayouts();
    bar->setValue(value);
}

// Where w stands in the scrolled content of area.
int contentTop(QScrollArea* area, QWidget* w) { return w->mapTo(area->widget(), QPoint(0, 0)).y(); }

// The bar value that shows the focused editor where it stood, so that a part
// above it that grew or shrank in the refresh moves neither it nor what
// follows it; without an editor that lived through, the old value.
// An anchor under the pointer (no editor in view had the focus) holds the
// page without the focus.
int placeFor(QScrollArea* area, QWidget* anchor, int offset, int value, bool underPointer = false) {
    if (!area || !area->widget() || !anchor || (!underPointer && anchor != QApplication::focusWidget()) ||
        !area->widget()->isAncestorOf(anchor) || !anchor->isVisible()) {
        return value;
    }
    settlePendingLayouts();
    return contentTop(area, anchor) - offset;
}

bool canTakeFocus(const QWidget* w) { return w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus; }

// A widget added in the refresh shows itself one turn later (queued by its
// layout); it stands for an editor too unless it or a part above it up to
// page was hidden on purpose.
bool shownSoon(const QWidget* w, const QWidget* page) {
    if (!w || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus) return false;
    for (; w && w != page; w = w->parentWidget()) {
        if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)) return false;
    }
    return w == page && page->isVisible();
}

// Shows now what would show itself one turn later, so the focus can go in.
void showUpTo(QWidget* w, QWidget* page) {
    QVector<QWidget*> chain;
    for (; w && w != page; w = w->parentWidget()) chain.push_front(w);
    for (QWidget* part : chain)
        if (part->isHidden()) part->show();
}

// The one widget of page that stands for the same editor, or null when
// none or several do.
QWidget* sameEditor(QWidget* page, const QString& key, bool byIdentity) {
    QWidget* found = nullptr;
    if (byIdentity) {
        for (GermanNumberField* field : page->findChildren<GermanNumberField*>()) {
            if (field->identity() != key || !shownSoon(field->lineEdit(), page)) continue;
            if (found) return nullptr;
            found = field->lineEdit();
        }
        return found;
    }
    for (QWidget* w : page->findChildren<QWidget*>(key)) {
        if (!shownSoon(w, page)) continue;
        if (found) return nullptr;
        found = w;
    }
    return found;
}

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

void releaseFocusFrom(QWidget* part) {
    QWidget* focus = QApplication::focusWidget();
    if (!part || !focus || !(focus == part || part->isAncestorOf(focus))) return;
    if (QScrollArea* area = enclosingScrollArea(part); area && area->focusPolicy() != Qt::NoFocus) {
        area->setFocus(Qt::OtherFocusReason);
    } else {
        focus->clearFocus();
    }
}

void continueTabFromClickPlace(QScrollArea* area) {
    if (area) new TabFromClickPlace(area);
}

void settlePendingLayouts() {
    for (int round = 0; round < 4; ++round) QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

QScrollArea* enclosingScrollArea(QWidget* widget) {
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w)) return area;
    }
    return nullptr;
}

KeepPagePlace::KeepPagePlace(QWidget* page) : page_(page) {
    if (QScrollArea* area = enclosingScrollArea(page)) {
        area_ = area;
        bar_ = area->verticalScrollBar();
        value_ = bar_->value();
    }
    if (!page) return;
    QWidget* focus = QApplication::focusWidget();
    if (focus && page->isAncestorOf(focus)) {
        focused_ = focus;
        // Only an editor in view holds the page; one scrolled away from does not.
        if (area_ && area_->widget() && area_->widget()->isAncestorOf(focus)) {
            const int offset = contentTop(area_, focus) - value_;
            if (offset >= 0 && offset < area_->viewport()->height()) anchorOffset_ = offset;
        }
        if (GermanNumberField* field = GermanNumberField::fieldOf(focus); field && !field->identity().isEmpty()) {
            focusKey_ = field->identity();
            focusByIdentity_ = true;
        } else {
            focusKey_ = focus->objectName();
        }
        if (auto* edit = qobject_cast<QLineEdit*>(focus)) caret_ = edit->cursorPosition();
    }
    // Without an editor in view, the control under the pointer stays where it
    // is seen: it is the one about to be clicked.
    if (!anchorOffset_ && area_ && area_->widget() && area_->viewport()->underMouse()) {
        QWidget* under = QApplication::widgetAt(QCursor::pos());
        const bool control = under && (under->focusPolicy() != Qt::NoFocus || qobject_cast<QAbstractButton*>(under));
        if (control && area_->widget()->isAncestorOf(under)) {
            const int offset = contentTop(area_, under) - value_;
            if (offset > -under->height() && offset < area_->viewport()->height()) {
                pointed_ = under;
                byPointer_ = true;
                anchorOffset_ = offset;
            }
        }
    }
    // A key that several groups share names none of them.
    QSet<QString> shared;
    for (CollapsibleGroup* group : page->findChildren<CollapsibleGroup*>()) {
        groups_.push_back(group);
        if (group->key().isEmpty()) continue;
        if (groupsOpen_.contains(group->key())) shared.insert(group->key());
        groupsOpen_.insert(group->key(), group->isOpen());
    }
    for (const QString& key : shared) groupsOpen_.remove(key);
}

void KeepPagePlace::restoreGroups() {
    if (!page_ || groupsOpen_.isEmpty()) return;
    for (CollapsibleGroup* group : page_->findChildren<CollapsibleGroup*>()) {
        // A group that lived through the refresh keeps what the page set.
        if (groups_.contains(QPointer<CollapsibleGroup>(group))) continue;
        const auto was = groupsOpen_.constFind(group->key());
        if (was != groupsOpen_.constEnd() && group->isOpen() != *was) group->setOpen(*was);
    }
}

void KeepPagePlace::restoreFocus() {
    // An editor that lived through the refresh keeps the focus it had.
    if (focused_ && canTakeFocus(focused_)) {
        if (QApplication::focusWidget() != focused_) focused_->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!page_ || focusKey_.isEmpty()) return;
    // Where the retired editor's focus went on its own (the next control of
    // the tab chain) keys typed on would be lost: the new editor of the
    // same field takes it.
    QWidget* editor = sameEditor(page_, focusKey_, focusByIdentity_);
    if (!editor) return;
    showUpTo(editor, page_);
    editor->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(editor); edit && caret_ >= 0)
        edit->setCursorPosition(std::min(caret_, static_cast<int>(edit->text().size())));
}

KeepPagePlace::~KeepPagePlace() {
    // Parts the refresh made would be reached last by Tab, after the page.
    if (page_) orderTabChain(page_);
    restoreGroups();
    restoreFocus();
    if (!bar_) return;
    // A pointed widget the refresh retired holds nothing, and neither does the focus then.
    const bool underPointer = byPointer_;
    QPointer<QWidget> anchor = anchorOffset_ ? (underPointer ? pointed_ : focused_) : QPointer<QWidget>();
    restore(bar_, placeFor(area_, anchor, anchorOffset_.value_or(0), value_, underPointer));
    // Parts added in the refresh show themselves one turn later; a layout
    // without them pulls the page up once more. A scroll of the user's own
    // in between stands, and so does the place a move of the focus (Tab into
    // the next field) scrolled to.
    auto scrolled = std::make_shared<bool>(false);
    const auto watch = QObject::connect(bar_, &QAbstractSlider::actionTriggered, bar_,
                                        [scrolled](int) { *scrolled = true; });
    QTimer::singleShot(0, bar_, [area = area_, bar = bar_, value = value_, scrolled, watch, anchor,
                                 offset = anchorOffset_.value_or(0), underPointer,
                                 focus = QPointer<QWidget>(QApplication::focusWidget())] {
        QObject::disconnect(watch);
        // A focus gone to another window (a dialog the action opened)
        // scrolled nothing here; one moved on inside the page did.
        QWidget* now = QApplication::focusWidget();
        const bool movedInPage = now != focus && now && area && area->isAncestorOf(now);
        if (bar && !*scrolled && !movedInPage) restore(bar, placeFor(area, anchor, offset, value, underPointer));
    });
}

}  // namespace vantero
