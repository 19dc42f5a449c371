/*
 * Places items in wrapping rows and puts revealed items in rows below the row of their revealer.
 * setGeometry and heightForWidth share arrange, one moving the items and the other only measuring,
 * so both come to the same height for a width. arrange starts arrangeLevel on the main flow, which
 * calls itself for the widgets of each finished row. items_ gives the order and owns the layout
 * items; revealed_ holds the pairs in pointers that turn null when a widget is destroyed.
 */
#include "shell/flow_layout.hpp"

#include <QWidget>
#include <algorithm>

namespace vantero {

namespace {

// Revealed items reveal others in turn (a tick inside a ticked block); a
// loop of revealers stops here.
constexpr int kMaxRevealDepth = 8;

}  // namespace

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent), gap_(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

// The caller owns the item taken. Null past the end is what stops the loops that empty the layout.
QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) return nullptr;
    return items_.takeAt(index);
}

void FlowLayout::clearItems() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::setRevealedBy(QWidget* revealed, QWidget* revealer) {
    // The old pair goes first, so a widget has at most one revealer; pairs of destroyed widgets go
    // with it. A widget can't reveal itself, as the main flow would then never reach it.
    std::erase_if(revealed_, [revealed](const Revealed& r) { return !r.revealed || r.revealed == revealed; });
    if (revealed != nullptr && revealer != nullptr && revealer != revealed) revealed_.push_back({revealed, revealer});
    invalidate();
}

QWidget* FlowLayout::revealerOf(const QWidget* revealed) const {
    for (const Revealed& r : revealed_) {
        if (r.revealed == revealed) return r.revealer;
    }
    return nullptr;
}

// A hidden revealer still counts as an item here, so what it reveals stays unplaced until it
// shows.
const QWidget* FlowLayout::levelOf(const QLayoutItem* item) const {
    const QWidget* revealer = revealerOf(item->widget());
    if (revealer == nullptr) return nullptr;
    for (const QLayoutItem* other : items_) {
        if (other->widget() == revealer) return revealer;
    }
    return nullptr;
}

int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

// Rows can wrap down to one item each, so the largest single item sets the minimum.
QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : items_) {
        if (!item->isEmpty()) size = size.expandedTo(item->minimumSize());
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        const QSize hint = item->sizeHint();
        // Measures one unwrapped row: widths 100, 80 and 60 with a gap of 12 give 100 + 92 + 72 =
        // 264.
        width += hint.width() + (width > 0 ? gap_ : 0);
        height = std::max(height, hint.height());
    }
    return {width, height};
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

std::optional<int> FlowLayout::arrangeLevel(const QRect& area, int y, const QWidget* revealer, bool apply,
                                            int depth) const {
    int x = area.x();
    int rowHeight = 0;
    bool placed = false;
    // The items of the row being filled: what they reveal goes below it.
    std::vector<const QWidget*> row;
    // Reads y and rowHeight by reference, so it must run before they are set for the next row. A
    // widget that reveals nothing visible adds no gap.
    const auto closeRow = [&] {
        int below = y + rowHeight;
        for (const QWidget* w : row) {
            if (depth >= kMaxRevealDepth) break;
            if (const auto sub = arrangeLevel(area, below + gap_, w, apply, depth + 1)) below = *sub;
        }
        row.clear();
        return below;
    };
    for (QLayoutItem* item : items_) {
        if (item->isEmpty() || levelOf(item) != revealer) continue;
        QSize size = item->sizeHint();
        size.setWidth(std::min(size.width(), std::max(area.width(), 1)));
        // The first item of a row never wraps. In an area 200 wide with a gap of 12, an item of 80
        // after one of 120 would end at 132 + 80 = 212 and starts a new row.
        if (x > area.x() && x + size.width() > area.x() + area.width()) {
            y = closeRow() + gap_;
            x = area.x();
            rowHeight = 0;
        }
        if (apply) item->setGeometry(QRect(QPoint(x, y), size));
        if (item->widget() != nullptr) row.push_back(item->widget());
        x += size.width() + gap_;
        rowHeight = std::max(rowHeight, size.height());
        placed = true;
    }
    // Nothing, rather than y, tells closeRow that this level took no room.
    if (!placed) return std::nullopt;
    return closeRow();
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int bottom = arrangeLevel(area, area.y(), nullptr, apply, 0).value_or(area.y());
    // The result is a height with both margins, not a position; without visible items only the
    // margins remain.
    return bottom - rect.y() + contentsMargins().bottom();
}

}  // namespace vantero
