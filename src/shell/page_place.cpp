#include "shell/page_place.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "shell/form_cards.hpp"
#include "shell/field_message.hpp"
#include "shell/german_number_field.hpp"
#include "shell/place_mark.hpp"
#include "shell/tab_order.hpp"

namespace vantero {

namespace {

void restore(QScrollBar* bar, int value) {
    if (bar->value() == value) return;
    // The rebuilt parts must be laid out before the old position fits again.
    settlePendingLayouts();
    bar->setValue(value);
}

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

// The one control of page, shown or about to show itself, with the key, or
// null when none or several have it.
QWidget* sameControl(QWidget* page, const QString& key) {
    QWidget* found = nullptr;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (!isPageControl(w) || !shownSoon(w, page) || placeKey(w, page) != key) continue;
        if (found) return nullptr;
        found = w;
    }
    return found;
}

// The natural height of area's page at its width, without room held below it.
int naturalHeight(QWidget* content) {
    if (content->hasHeightForWidth()) return content->heightForWidth(content->width());
    return content->minimumSizeHint().height();
}

class PagePlaceHold final : public QObject {
public:
    explicit PagePlaceHold(QScrollArea* area) : QObject(area), area_(area), bar_(area->verticalScrollBar()) {
        setObjectName(QStringLiteral("pagePlaceHold"));
        qApp->installEventFilter(this);
        connect(bar_, &QScrollBar::rangeChanged, this, [this](int, int) { keep(); });
        connect(bar_, &QScrollBar::valueChanged, this, [this](int) { scrolled(); });
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            keepFocusFromTheChain(old, now);
            // A focus that went nowhere may go with a widget being taken
            // down, whose parts are half gone: the page is read once it is.
            if (!now) {
                QTimer::singleShot(0, this, [this] { note(); });
                return;
            }
            note();
        });
        watchContent();
    }
    ~PagePlaceHold() override { qApp->removeEventFilter(this); }

    void suspend() { ++suspended_; }
    void resume() {
        if (suspended_ > 0) --suspended_;
        if (suspended_ == 0) note();
    }
    // The control that holds the page now and its distance from the top of
    // the view, when it is still shown on the page.
    QWidget* heldControl() const {
        QWidget* content = area_ ? area_->widget() : nullptr;
        return anchor_ && content && content == content_.data() && content->isAncestorOf(anchor_) && anchor_->isVisible()
                   ? anchor_.data()
                   : nullptr;
    }
    int heldOffset() const { return offset_; }
    // A kept place hands its anchor over: the page stands so that anchor is
    // offset from the top of the view, with the room held at the page's end
    // that the refresh took away under it. An anchor that stands in for the
    // control this hold lost takes it over as a recovery here would.
    void placeAt(QWidget* anchor, int offset) {
        if (!area_ || !bar_ || !anchor) return;
        watchContent();
        if (lost() || seeking_) {
            const StandIn found = standInFor(area_, mark_);
            if (found.control == anchor) return takeOver(found, offset);
        }
        setAnchor(anchor, offset);
        hold();
    }
    // The control chosen afresh from the focus and the pointer as they are now.
    QWidget* heldNow() {
        note();
        return heldControl();
    }
    void releaseRoom() {
        QWidget* content = area_ ? area_->widget() : nullptr;
        if (heldRoom_ && content) content->setMinimumHeight(ownMinimum_);
        heldRoom_ = false;
        if (topRoom_ > 0 && content_) content_->setContentsMargins(ownMargins_);
        topRoom_ = 0;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
                // The anchor or a part around it moved, or the page changed its
                // size; the page itself moves as it scrolls.
                if (chain_.contains(watched) || (watched == content_.data() && event->type() == QEvent::Resize)) keep();
                break;
            case QEvent::MouseButtonPress:
            case QEvent::KeyPress:
            case QEvent::Wheel:
                // The user acts again: a control lost in a rebuild is no longer sought.
                seeking_ = false;
                if (lost()) held_ = false;
                if (event->type() == QEvent::MouseButtonPress && insidePage(qobject_cast<QWidget*>(watched))) note();
                break;
            case QEvent::Enter:
                if (insidePage(qobject_cast<QWidget*>(watched))) note();
                break;
            case QEvent::FocusIn:
                focusReason_ = static_cast<QFocusEvent*>(event)->reason();
                bringIntoView(qobject_cast<QWidget*>(watched), focusReason_);
                break;
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool insidePage(const QWidget* w) const {
        const QWidget* content = area_ ? area_->widget() : nullptr;
        return w && content && content->isAncestorOf(w);
    }
    bool shownInView(QWidget* w) const { return seenInView(area_, w); }
    void watchContent() {
        QWidget* content = area_ ? area_->widget() : nullptr;
        if (content == content_.data()) return;
        releaseRoom();
        content_ = content;
        if (content) {
            ownMinimum_ = content->minimumHeight();
            ownMargins_ = content->contentsMargins();
        }
        held_ = false;
        seeking_ = false;
    }
    bool shown(QWidget* w) const { return w && content_ && area_->widget() == content_.data() && insidePage(w) && w->isVisible(); }
    // The control that held the page was hidden, retired or rebuilt.
    bool lost() const { return held_ && !shown(anchor_); }
    // Takes over the place of the lost control: what stands in for it (the
    // one search every kept place makes too), where it was seen.
    bool recover() {
        // Measured where the rebuilt parts are laid out, not where they were made.
        keeping_ = true;
        settlePendingLayouts();
        keeping_ = false;
        const StandIn found = standInFor(area_, mark_);
        if (!found.control) {
            // Nothing stands in its place yet, or ever (the part around both
            // changed its mode): the nearest control seen beside it that
            // lived through stands where it was, while the lost one is sought.
            // One a third of the view away or more (the chips at the page's
            // top) tells nothing of where the lost one's part now stands.
            const int reach = area_->viewport()->height() / 3;
            for (const PlaceMark::Neighbour& near : mark_.neighbours) {
                if (near.distance > reach) break;
                if (!shown(near.widget)) continue;
                keeping_ = true;
                scrollToKeep(near.widget, near.offset);
                keeping_ = false;
                break;
            }
            return false;
        }
        takeOver(found, found.offset);
        return true;
    }
    // The lost control's place goes to found, offset from the top of the view.
    void takeOver(const StandIn& found, int offset) {
        const bool hadFocus = focusHeld_;
        seeking_ = false;
        setAnchor(found.control, offset);
        scrollToAnchor();
        // The focus was on the lost control (the dialog's opener) and went
        // nowhere in view since (the window took it back to a control out
        // of view): it returns to the one made in its stead.
        QWidget* focus = area_->window()->focusWidget();
        if (found.same && hadFocus && !QApplication::activeModalWidget() &&
            found.control->focusPolicy() != Qt::NoFocus && (!focus || !focus->isVisible() || !shownInView(focus)))
            found.control->setFocus(Qt::OtherFocusReason);
    }
    // Nothing stands in the lost control's place yet (its part is being
    // rebuilt): the page keeps its place and its room until it comes.
    void seek() {
        seeking_ = true;
        const int needed = bar_->value() + area_->viewport()->height();
        if (content_ && needed > content_->minimumHeight() && needed > naturalHeight(content_)) {
            keeping_ = true;
            content_->setMinimumHeight(needed);
            heldRoom_ = true;
            keeping_ = false;
        }
    }
    // The control that holds the page: the focused one of the window in view
    // (also while a dialog of it is up), else the one under the pointer;
    // while a dialog is up, or the hand is outside the page (on a notice's
    // "Rückgängig", a bar of the window) and neither is in view, the one
    // chosen before.
    void note() {
        // A hidden area holds nothing: a dialog closed and being taken
        // down hands its focus on while its page is half gone.
        if (suspended_ || keeping_ || !area_ || !bar_ || !area_->isVisible()) return;
        watchContent();
        if (lost() || seeking_) {
            if (recover()) {
                keep();
            } else if (held_) {
                seek();
            }
            if (held_) return;
        }
        QWidget* chosen = nullptr;
        QWidget* focus = area_->window()->focusWidget();
        if (shownInView(focus)) chosen = focus;
        QWidget* under = QApplication::widgetAt(QCursor::pos());
        if (!chosen && isPageControl(under) && shownInView(under)) chosen = under;
        // The hand is outside when the focus stands outside the page (a
        // notice's "Rückgängig", the window taking it back) and the pointer
        // is not in the page either; no focus at all, or the page's own area
        // holding it, is no hand outside.
        const bool handOutside =
            focus && focus != area_.data() && !insidePage(focus) && !insidePage(under);
        // So does a drop-down's open list: the choice made in it refreshes the page.
        if (!chosen && (QApplication::activeModalWidget() || QApplication::activePopupWidget() || handOutside) &&
            shownInView(anchor_))
            chosen = anchor_;
        setAnchor(chosen);
    }
    void setAnchor(QWidget* anchor, std::optional<int> offset = std::nullopt) {
        // A control after it that left the page (the page was built anew) is looked for again.
        const bool nextLeft = mark_.next && content_ && !content_->isAncestorOf(mark_.next);
        const bool anew = anchor != anchor_.data() || nextLeft;
        anchor_ = anchor;
        held_ = anchor != nullptr;
        if (!anchor) {
            if (anew) {
                mark_ = PlaceMark();
                chain_.clear();
            }
            return;
        }
        offset_ = offset ? *offset : contentTop(area_, anchor) - bar_->value();
        if (anew) {
            // The controls that take its place when it goes.
            mark_ = markPlace(area_, anchor, offset_);
            // The anchor, the control after it and the parts around them up
            // to the page, whose moves the filter on the application sees.
            chain_.clear();
            for (QWidget* from : {anchor, mark_.next.data()})
                for (QWidget* w = from; w && w != content_.data(); w = w->parentWidget())
                    if (!chain_.contains(w)) chain_.push_back(w);
        } else {
            measurePlace(area_, mark_, offset_);
        }
        focusHeld_ = anchor == area_->window()->focusWidget();
    }
    // A scroll of the user's own, or one the program made on purpose (a
    // jump, Tab into a field below): the page is held where it now stands.
    void scrolled() {
        if (keeping_ || suspended_) return;
        if (topRoom_ > 0 && content_ && bar_->value() >= topRoom_) {
            // The room held above is scrolled out of view: it goes, and the
            // page stands as it is seen.
            keeping_ = true;
            const int room = topRoom_;
            setTopRoom(0);
            bar_->setValue(bar_->value() - room);
            keeping_ = false;
        }
        if (heldRoom_ && content_) {
            // The room held below goes as far as the user scrolled up from it.
            const int needed = bar_->value() + area_->viewport()->height();
            if (needed <= std::max(naturalHeight(content_), ownMinimum_)) {
                releaseRoom();
            } else if (needed < content_->minimumHeight()) {
                keeping_ = true;
                content_->setMinimumHeight(needed);
                keeping_ = false;
            }
        }
        note();
    }
    // A focused control of the page that is disabled or hidden (an export
    // button while it works, a part the refresh retires) makes Qt hand the
    // focus down the Tab chain and scroll the page to the control it lands
    // on, one the user never chose. The page's scroll area takes the focus
    // instead: nothing scrolls, and Tab goes on from the place clicked.
    void keepFocusFromTheChain(QWidget* old, QWidget* now) {
        const bool byChain = focusReason_ == Qt::TabFocusReason || focusReason_ == Qt::BacktabFocusReason;
        if (!byChain || !insidePage(old) || !insidePage(now) || (old->isEnabled() && old->isVisible())) return;
        if (area_->focusPolicy() != Qt::NoFocus) {
            area_->setFocus(Qt::OtherFocusReason);
        } else {
            now->clearFocus();
        }
    }
    // A page that grew is laid out in steps: its parts first in the old
    // size, squeezed, then the area gives it its new size, and its layout
    // places them there. A part measured in between looks moved, and room
    // held for that move would squeeze the page for good.
    bool layoutUnsettled() const {
        QWidget* content = content_.data();
        if (!content || !content->layout() || content != area_->widget()) return false;
        return content->layout()->geometry() != content->contentsRect() ||
               content->height() < naturalHeight(content) - 1;
    }
    // Scrolls so that the anchor stands where it was seen.
    void keep() {
        if (suspended_) return;
        if (layoutUnsettled()) {
            // Once the page is laid out in its size; then as it stands.
            if (!keepQueued_) {
                keepQueued_ = true;
                QTimer::singleShot(0, this, [this] {
                    keepQueued_ = false;
                    if (suspended_) return;
                    // Measured once the layouts ran, not while they move the parts.
                    keeping_ = true;
                    settlePendingLayouts();
                    keeping_ = false;
                    hold();
                });
            }
            return;
        }
        hold();
    }
    void hold() {
        if (keeping_ || !area_ || !bar_ || !area_->isVisible()) return;
        QWidget* content = area_->widget();
        if (content && content == content_.data() && (lost() || seeking_)) {
            if (!recover()) return seek();
        }
        if (!anchor_ || !content || content != content_.data() || !content->isAncestorOf(anchor_) ||
            !anchor_->isVisible())
            return;
        scrollToAnchor();
    }
    // Room above the page, for a part above the anchor that went while the
    // page stood at its top.
    void setTopRoom(int room) {
        topRoom_ = room;
        content_->setContentsMargins(ownMargins_.left(), ownMargins_.top() + room, ownMargins_.right(),
                                     ownMargins_.bottom());
        settlePendingLayouts();
    }
    void scrollToAnchor() {
        keeping_ = true;
        scrollToKeep(anchor_, offset_);
        keeping_ = false;
    }
    // Scrolls so that w stands offset from the top of the view.
    void scrollToKeep(QWidget* w, int offset) {
        QWidget* content = content_.data();
        int wanted = contentTop(area_, w) - offset;
        if (topRoom_ > 0 && wanted >= topRoom_) {
            // The control stands where it was seen without the room above
            // (the part came back): the room goes, so no blank band stays.
            setTopRoom(0);
            wanted = contentTop(area_, w) - offset;
        }
        if (wanted < 0) {
            // A part above went at the page's top: the room it took is held
            // above until the user scrolls it out of view.
            setTopRoom(topRoom_ - wanted);
            wanted = contentTop(area_, w) - offset;
        }
        const int needed = wanted + area_->viewport()->height();
        if (wanted > bar_->maximum()) {
            // The page's end came up under the hand: hold the room it lost.
            if (needed > content->minimumHeight()) {
                content->setMinimumHeight(needed);
                heldRoom_ = true;
            }
        } else if (heldRoom_) {
            // Room held below that the page fills again goes as far as it
            // does: a page that fits its view shows no scroll bar for it.
            if (needed <= std::max(naturalHeight(content), ownMinimum_)) {
                content->setMinimumHeight(ownMinimum_);
                heldRoom_ = false;
            } else if (needed < content->minimumHeight()) {
                content->setMinimumHeight(needed);
            }
        }
        if (bar_->value() != std::max(wanted, 0)) bar_->setValue(wanted);
    }
    // Not a focus that comes back where it was: from a closed menu, or with
    // the window after a dialog (the opener holds the page then, and what
    // the user last worked on stays where it is seen).
    void bringIntoView(QWidget* w, Qt::FocusReason reason) {
        if (reason == Qt::MouseFocusReason || reason == Qt::PopupFocusReason ||
            reason == Qt::ActiveWindowFocusReason || !insidePage(w) || !w->isVisible())
            return;
        const int top = contentTop(area_, w) - bar_->value();
        if (top >= 0 && top + w->height() <= area_->viewport()->height()) return;
        // Queued: the field Tab left may still be laid out around it.
        QTimer::singleShot(0, this, [this, focus = QPointer<QWidget>(w)] {
            if (focus && focus == QApplication::focusWidget() && insidePage(focus) && focus->isVisible() &&
                !fullyShown(focus))
                area_->ensureWidgetVisible(focus);
        });
    }
    bool fullyShown(QWidget* w) const {
        const int top = contentTop(area_, w) - bar_->value();
        return top >= 0 && top + w->height() <= area_->viewport()->height();
    }

    QPointer<QScrollArea> area_;
    QPointer<QScrollBar> bar_;
    QPointer<QWidget> content_;
    QPointer<QWidget> anchor_;
    // Where the anchor stood, to find what stands for it when it goes.
    PlaceMark mark_;
    // A control holds the page (gone when another page is shown).
    bool held_ = false;
    bool focusHeld_ = false;
    // The anchor went and nothing stands in its place yet.
    bool seeking_ = false;
    QVector<QObject*> chain_;
    int offset_ = 0;
    Qt::FocusReason focusReason_ = Qt::OtherFocusReason;
    int suspended_ = 0;
    bool keeping_ = false;
    bool keepQueued_ = false;
    bool heldRoom_ = false;
    int ownMinimum_ = 0;
    // Room held above the page, and the page's own margins without it.
    int topRoom_ = 0;
    QMargins ownMargins_;
};

// Puts the page back after a refresh: the anchor where it stood, through
// the area's hold where there is one, which keeps the room a shrunken end
// took away under it (the bare bar would clamp and move the anchor down);
// else the old bar value.
void place(QScrollArea* area, QScrollBar* bar, QObject* hold, QWidget* anchor, int offset, int value,
           bool underPointer) {
    const bool anchored = anchor && anchor->isVisible() && area && area->widget() &&
                          area->widget()->isAncestorOf(anchor) &&
                          (underPointer || anchor == QApplication::focusWidget());
    if (auto* h = static_cast<PagePlaceHold*>(hold); h && anchored) {
        settlePendingLayouts();
        h->placeAt(anchor, offset);
        return;
    }
    restore(bar, placeFor(area, anchor, offset, value, underPointer));
}

PagePlaceHold* holdOf(QScrollArea* area) {
    if (!area) return nullptr;
    for (QObject* child : area->children())
        if (child->objectName() == QLatin1String("pagePlaceHold")) return static_cast<PagePlaceHold*>(child);
    return nullptr;
}

}  // namespace

void holdPagePlace(QScrollArea* area) {
    if (!area || holdOf(area)) return;
    // A bar that came and went as the page grew and shrank would move every
    // control by its width sideways.
    if (area->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded)
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    new PagePlaceHold(area);
}

QWidget* controlHeldStill(QScrollArea* area) {
    PagePlaceHold* hold = holdOf(area);
    return hold ? hold->heldNow() : nullptr;
}

void releaseHeldRoom(QScrollArea* area) {
    if (PagePlaceHold* hold = holdOf(area)) hold->releaseRoom();
    // So does the room kept under fields whose message went.
    if (area) letKeptMessageRoomGo(area->widget());
}

void showPageTop(QScrollArea* area) {
    if (!area) return;
    releaseHeldRoom(area);
    QScrollBar* bar = area->verticalScrollBar();
    bar->setSliderPosition(bar->minimum());
    // Told as a scroll of the user's own, which a kept place leaves standing.
    bar->triggerAction(QAbstractSlider::SliderMove);
}

void releaseFocusFrom(QWidget* part) {
    QWidget* focus = QApplication::focusWidget();
    if (!part || !focus || !(focus == part || part->isAncestorOf(focus))) return;
    if (QScrollArea* area = enclosingScrollArea(part); area && area->focusPolicy() != Qt::NoFocus) {
        area->setFocus(Qt::OtherFocusReason);
    } else {
        focus->clearFocus();
    }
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
        if (PagePlaceHold* hold = holdOf(area)) {
            hold->suspend();
            hold_ = hold;
        }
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
        } else if (!focus->objectName().isEmpty()) {
            focusKey_ = focus->objectName();
        } else if (toldApart(focus)) {
            // A drop-down without a name of its own: by its kind and caption.
            focusKey_ = placeKey(focus, page);
            focusByPlaceKey_ = true;
        }
        if (auto* edit = qobject_cast<QLineEdit*>(focus)) caret_ = edit->cursorPosition();
    }
    // No focus in the page and the window not active again yet (a dialog
    // just closed, its accepting button over another control): the
    // window's focused control, mostly the dialog's opener, holds the page
    // it returns to, not the control the hand came to rest on.
    if (!anchorOffset_ && !focused_ && area_ && area_->widget()) {
        QWidget* kept = area_->window()->focusWidget();
        if (kept && kept != QApplication::focusWidget() && page->isAncestorOf(kept) && seenInView(area_, kept)) {
            pointed_ = kept;
            byPointer_ = true;
            byWindowFocus_ = true;
            anchorOffset_ = contentTop(area_, kept) - value_;
        }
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
    // Neither (a dialog just closed, the focus not back yet): the control the
    // page was held by, the one that opened the dialog.
    if (!anchorOffset_ && hold_) {
        auto* hold = static_cast<PagePlaceHold*>(hold_.data());
        if (QWidget* held = hold->heldControl()) {
            pointed_ = held;
            byPointer_ = true;
            anchorOffset_ = hold->heldOffset();
        }
    }
    // What stands for the anchor when the refresh makes it anew (a
    // drop-down bound to its value) or takes it away.
    if (anchorOffset_ && area_ && area_->widget())
        mark_ = std::make_unique<PlaceMark>(
            markPlace(area_, byPointer_ ? pointed_.data() : focused_.data(), *anchorOffset_));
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

QWidget* KeepPagePlace::restoreFocus() {
    // An editor that lived through the refresh keeps the focus it had.
    if (focused_ && canTakeFocus(focused_)) {
        if (QApplication::focusWidget() != focused_) focused_->setFocus(Qt::OtherFocusReason);
        return nullptr;
    }
    if (!page_ || focusKey_.isEmpty()) return nullptr;
    // Where the retired editor's focus went on its own (the next control of
    // the tab chain) keys typed on would be lost: the new editor of the
    // same field takes it.
    QWidget* editor =
        focusByPlaceKey_ ? sameControl(page_, focusKey_) : sameEditor(page_, focusKey_, focusByIdentity_);
    if (!editor) return nullptr;
    showUpTo(editor, page_);
    editor->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(editor); edit && caret_ >= 0)
        edit->setCursorPosition(std::min(caret_, static_cast<int>(edit->text().size())));
    return editor;
}

KeepPagePlace::~KeepPagePlace() {
    // The hold goes on from the place kept here.
    const std::shared_ptr<void> resume(nullptr, [hold = hold_](void*) {
        if (hold) static_cast<PagePlaceHold*>(hold.data())->resume();
    });
    // Parts the refresh made would be reached last by Tab, after the page.
    if (page_) orderTabChain(page_);
    restoreGroups();
    QWidget* madeAnew = restoreFocus();
    if (!bar_) return;
    // A pointed widget the refresh retired holds nothing, and neither does the focus then.
    bool underPointer = byPointer_;
    QPointer<QWidget> anchor = anchorOffset_ ? (underPointer ? pointed_ : focused_) : QPointer<QWidget>();
    // The focused editor made anew in the refresh (a drop-down rebuilt for
    // its new value) is the one the user works in: it stands where the old
    // one stood, whatever its neighbours did.
    if (anchorOffset_ && !underPointer && madeAnew && area_ && area_->widget() &&
        area_->widget()->isAncestorOf(madeAnew))
        anchor = madeAnew;
    int offset = anchorOffset_.value_or(0);
    // A focused control that the refresh disabled (the button whose own
    // click did it) gave its focus away, but it still stands under the hand
    // and holds the page.
    if (!underPointer && anchor && anchor->isVisible() && !anchor->isEnabled()) underPointer = true;
    if (mark_ && area_ && !shownOnPage(area_, anchor)) {
        // The anchor was hidden, taken away or made anew in the refresh:
        // what stands for it holds the page. Where nothing does, a whole
        // part went and the page keeps its value.
        settlePendingLayouts();
        const StandIn found = standInFor(area_, *mark_);
        anchor = found.control;
        offset = found.offset;
        underPointer = true;
        // The window's focus goes back to the opener made anew, where the
        // window's activation gives it.
        QWidget* now = area_->window()->focusWidget();
        if (byWindowFocus_ && found.same && found.control->focusPolicy() != Qt::NoFocus && (!now || !seenInView(area_, now)))
            found.control->setFocus(Qt::OtherFocusReason);
    }
    place(area_, bar_, hold_, anchor, offset, value_, underPointer);
    // Parts added in the refresh show themselves one turn later; a layout
    // without them pulls the page up once more. A scroll of the user's own
    // in between stands, and so does the place a move of the focus (Tab into
    // the next field) scrolled to.
    auto scrolled = std::make_shared<bool>(false);
    const auto watch = QObject::connect(bar_, &QAbstractSlider::actionTriggered, bar_,
                                        [scrolled](int) { *scrolled = true; });
    QTimer::singleShot(0, bar_, [area = area_, bar = bar_, hold = hold_, value = value_, scrolled, watch, anchor,
                                 offset, underPointer, held = anchorOffset_.has_value(),
                                 focus = QPointer<QWidget>(byWindowFocus_ && area_ ? area_->window()->focusWidget()
                                                                                   : QApplication::focusWidget())] {
        QObject::disconnect(watch);
        // A focus gone to another window (a dialog the action opened)
        // scrolled nothing here; one moved on inside the page did.
        QWidget* now = QApplication::focusWidget();
        const bool movedInPage = now != focus && now && area && area->isAncestorOf(now);
        // An anchor the refresh retired, with no neighbour to stand in for
        // it: the hold keeps the place of what stands in for it, and the old
        // bar value would undo that.
        const bool retired = hold && held && (!anchor || !anchor->isVisible());
        if (bar && !*scrolled && !movedInPage && !retired) place(area, bar, hold, anchor, offset, value, underPointer);
    });
}

}  // namespace vantero
