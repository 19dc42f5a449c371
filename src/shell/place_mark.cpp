/*
 * Records where a control stands on a scrolled page and later finds what should hold that place if
 * the control is gone. markPlace collects the anchor, the control after it and the neighbours in
 * view, then measurePlace fills in keys, positions and distances. After the page has changed,
 * standInFor reads that mark and tries the candidates from the closest match to the loosest. Two
 * measures run through it all: tops in page coordinates, which scrolling leaves alone, and offsets
 * from the top of the visible part, which are such a top minus the scroll bar's value.
 */
#include "shell/place_mark.hpp"

#include <QAbstractButton>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cstdlib>

namespace vantero {

namespace {

// How far beyond its own height a neighbour may stand from a lost anchor
// to hold the page in its stead.
constexpr int kNeighbourReachPx = 48;

// The first control in view below anchor, outside it.
QWidget* controlAfter(QScrollArea* area, QWidget* anchor) {
    // Only controls starting at or below this edge count. For an anchor at 100 with height 30, one
    // at 130 qualifies, while one at 120 in the same row does not.
    const int bottom = contentTop(area, anchor) + anchor->height();
    QWidget* best = nullptr;
    int bestTop = 0;
    for (QWidget* w : area->widget()->findChildren<QWidget*>()) {
        if (w == anchor || anchor->isAncestorOf(w) || w->isAncestorOf(anchor) || !isPageControl(w) || !seenInView(area, w))
            continue;
        const int top = contentTop(area, w);
        if (top < bottom || (best && top >= bestTop)) continue;
        best = w;
        bestTop = top;
    }
    return best;
}

// The shown part around w whose hidden child keeps its room (w or a part
// around it, hidden on purpose: a confirmation done), or null.
QWidget* keptRoomOf(QWidget* content, QWidget* w) {
    for (; w && w != content; w = w->parentWidget()) {
        QWidget* around = w->parentWidget();
        // isHidden() is true for a widget hidden itself, not for one merely inside a hidden
        // parent, so the walk finds the part whose own size policy keeps the room.
        if (w->isHidden() && w->sizePolicy().retainSizeWhenHidden() && around && around != content && around->isVisible())
            return around;
    }
    return nullptr;
}

}  // namespace

// Builds a key that a rebuilt control shares with its predecessor, from class, object name, text
// and the named parts around it, innermost first: QPushButton|save|Save<card<form. Unnamed parts
// are skipped, so an added layout wrapper does not change the key. Without text, the key survives
// a new caption.
QString placeKey(const QWidget* w, const QWidget* content, bool withText) {
    QString key = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('|') + w->objectName();
    if (withText) {
        if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
            key += QLatin1Char('|') + button->text();
        } else {
            key += QLatin1Char('|') + w->accessibleName();
        }
    }
    for (const QWidget* part = w->parentWidget(); part && part != content; part = part->parentWidget())
        if (!part->objectName().isEmpty()) key += QLatin1Char('<') + part->objectName();
    return key;
}

// Without a name, caption or accessible name, a key would fit many controls of the same class, so
// measurePlace leaves it empty for those.
bool toldApart(const QWidget* w) {
    const auto* button = qobject_cast<const QAbstractButton*>(w);
    return !w->objectName().isEmpty() || (button && !button->text().isEmpty()) ||
           (!button && !w->accessibleName().isEmpty());
}

int contentTop(QScrollArea* area, QWidget* w) {
    QWidget* content = area->widget();
    if (!content || !w) return 0;
    // mapTo walks up to the content and fails on a widget outside it (a
    // page the frame just took down, a control of the frame itself).
    if (content->isAncestorOf(w)) return w->mapTo(content, QPoint(0, 0)).y();
    return content->mapFromGlobal(w->mapToGlobal(QPoint(0, 0))).y();
}

bool canTakeFocus(const QWidget* w) { return w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus; }

// Buttons count even when their focus policy is NoFocus, since they can still be under the
// pointer.
bool isPageControl(const QWidget* w) {
    return w && (w->focusPolicy() != Qt::NoFocus || qobject_cast<const QAbstractButton*>(w));
}

bool shownOnPage(const QScrollArea* area, const QWidget* w) {
    const QWidget* content = area ? area->widget() : nullptr;
    return w && content && content->isAncestorOf(w) && w->isVisible();
}

bool seenInView(QScrollArea* area, QWidget* w) {
    if (!shownOnPage(area, w)) return false;
    // A partly visible control counts: with height 30, a top of -29 is still in view and -30 is
    // not.
    const int top = contentTop(area, w) - area->verticalScrollBar()->value();
    return top > -w->height() && top < area->viewport()->height();
}

// Can run again on an existing mark to renew its figures without collecting the neighbours anew.
// The anchor and the page must exist, as both are used unchecked.
void measurePlace(QScrollArea* area, PlaceMark& mark, int offset) {
    QWidget* anchor = mark.anchor;
    const QWidget* content = area->widget();
    const int value = area->verticalScrollBar()->value();
    mark.offset = offset;
    mark.top = contentTop(area, anchor);
    mark.height = anchor->height();
    const bool named = !anchor->objectName().isEmpty();
    mark.key = toldApart(anchor) ? placeKey(anchor, content) : QString();
    mark.nameKey = named ? placeKey(anchor, content, false) : QString();
    if (mark.next) mark.nextOffset = contentTop(area, mark.next) - value;
    for (PlaceMark::Neighbour& n : mark.neighbours) {
        // A neighbour no longer shown keeps its earlier figures, because its present position says
        // nothing about the page.
        if (!shownOnPage(area, n.widget)) continue;
        const int top = contentTop(area, n.widget);
        n.offset = top - value;
        n.distance = std::abs(top - mark.top);
    }
    // standInFor relies on this order, nearest first, to stop at the first neighbour too far away.
    std::stable_sort(mark.neighbours.begin(), mark.neighbours.end(),
                     [](const PlaceMark::Neighbour& a, const PlaceMark::Neighbour& b) { return a.distance < b.distance; });
}

PlaceMark markPlace(QScrollArea* area, QWidget* anchor, int offset) {
    PlaceMark mark;
    QWidget* content = area ? area->widget() : nullptr;
    if (!anchor || !content) return mark;
    mark.anchor = anchor;
    mark.next = controlAfter(area, anchor);
    const int value = area->verticalScrollBar()->value();
    const int shown = area->viewport()->height();
    for (QWidget* w : content->findChildren<QWidget*>()) {
        if (w == anchor || !isPageControl(w) || !w->isVisible() || w->isAncestorOf(anchor) || anchor->isAncestorOf(w))
            continue;
        const int top = contentTop(area, w) - value;
        // Stricter than seenInView: the neighbour's top edge itself must be in view. The distance
        // of 0 is a placeholder until measurePlace runs.
        if (top >= 0 && top < shown) mark.neighbours.push_back({w, top, 0});
    }
    measurePlace(area, mark, offset);
    return mark;
}

// The last value of the result is true only for the anchor itself or a control matching its key,
// and false for one that merely holds the place. An empty result means nothing suitable was found.
StandIn standInFor(QScrollArea* area, const PlaceMark& mark) {
    if (shownOnPage(area, mark.anchor)) return {mark.anchor, mark.offset, true};
    QWidget* content = area ? area->widget() : nullptr;
    if (!content) return {};
    if (!mark.key.isEmpty() || !mark.nameKey.isEmpty()) {
        QWidget* byKey = nullptr;
        QWidget* byName = nullptr;
        int keyDistance = 0;
        int nameDistance = 0;
        for (QWidget* w : content->findChildren<QWidget*>()) {
            if (!isPageControl(w) || !w->isVisible()) continue;
            const int d = std::abs(contentTop(area, w) - mark.top);
            if (!mark.key.isEmpty() && placeKey(w, content) == mark.key) {
                // Among equal keys, such as the same button in several rows, the one nearest the
                // old top wins.
                if (!byKey || d < keyDistance) {
                    byKey = w;
                    keyDistance = d;
                }
            } else if (!byKey && !mark.nameKey.isEmpty() && !w->objectName().isEmpty() &&
                       placeKey(w, content, false) == mark.nameKey && (!byName || d < nameDistance)) {
                byName = w;
                nameDistance = d;
            }
        }
        // A full match beats a match by name alone, however much nearer the latter stands.
        if (QWidget* found = byKey ? byKey : byName) return {found, mark.offset, true};
    }
    // A control hidden with its room kept holds the page through that room:
    // a part that appears below it moves what follows, not what stands above.
    if (mark.anchor && content->isAncestorOf(mark.anchor)) {
        // The offset moves from the anchor to the room's top: anchor offset 100, room at 200 and
        // anchor at 240 give 60.
        if (QWidget* room = keptRoomOf(content, mark.anchor))
            return {room, mark.offset + contentTop(area, room) - contentTop(area, mark.anchor), false};
    }
    if (shownOnPage(area, mark.next)) return {mark.next, mark.nextOffset, false};
    // Measured from top to top: an anchor 30 high accepts neighbours up to 108 pixels away.
    const int close = 2 * mark.height + kNeighbourReachPx;
    for (const PlaceMark::Neighbour& n : mark.neighbours) {
        if (n.distance > close) break;
        if (shownOnPage(area, n.widget)) return {n.widget, n.offset, false};
    }
    return {};
}

}  // namespace vantero
