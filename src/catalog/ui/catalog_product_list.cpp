/*
 * Shows a long list of products with a small pool of row widgets that are moved and refilled as
 * the view scrolls. The scroll bar's value decides the first position in view, the pooled rows
 * take the positions from there on, and bindRow fills a row when its product changes. New rows,
 * resizing and scrolling all lead to layoutRows, which also carries the keyboard focus along with
 * its product. setUpRow and bindRow must be set before the first layout, because a row made
 * without setUpRow is not wired later.
 */
#include "catalog/ui/catalog_product_list.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace vantero {

// Sets only what is the same for every product; title, summary and favorite stay empty until the
// row is bound.
CatalogProductRow::CatalogProductRow(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    compare = new QCheckBox(this);
    layout->addWidget(compare, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    title = new QLabel(this);
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    summary = new QLabel(this);
    // The list gives every row the height kRowHeight, which cannot grow for a wrapped summary.
    summary->setWordWrap(false);
    text->addWidget(title);
    text->addWidget(summary);
    auto* buttons = new QHBoxLayout;
    favorite = new QToolButton(this);
    details = new QPushButton(QStringLiteral("Technische Daten und Quelle"), this);
    useCapacity = new QPushButton(QStringLiteral("Speicherkapazität im Projekt verwenden"), this);
    add = new QPushButton(QStringLiteral("Zum Projekt hinzufügen"), this);
    more = new QToolButton(this);
    more->setText(QStringLiteral("…"));
    more->setToolTip(QStringLiteral("Weitere Produktaktionen"));
    more->setAccessibleName(QStringLiteral("Weitere Produktaktionen"));
    more->setPopupMode(QToolButton::InstantPopup);
    buttons->addWidget(favorite);
    buttons->addWidget(details);
    buttons->addWidget(useCapacity);
    buttons->addWidget(add);
    buttons->addWidget(more);
    buttons->addStretch();
    text->addLayout(buttons);
    layout->addLayout(text, 1);
}

CatalogProductList::CatalogProductList(QWidget* parent) : QAbstractScrollArea(parent) {
    // An always visible scroll bar keeps the viewport's width, and so the rows' width, the same
    // for short and long lists.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFixedHeight(460);
    verticalScrollBar()->setSingleStep(kRowHeight / 3);
}

// An equal list returns early, so changed data behind the same indexes needs rebindAll. rows_ is
// replaced before updateRange, because a shorter range can move the scroll value and trigger a
// layout at once.
void CatalogProductList::setRows(std::vector<std::size_t> rows) {
    if (rows == rows_) return;
    rows_ = std::move(rows);
    updateRange();
    layoutRows(true);
}

void CatalogProductList::rebindAll() { layoutRows(true); }

void CatalogProductList::scrollToTop() { verticalScrollBar()->setValue(0); }

int CatalogProductList::scrollOffset() const { return verticalScrollBar()->value(); }

void CatalogProductList::setScrollOffset(int offset) {
    // The scroll bar clamps a value to its current range, so the range must be up to date before
    // an offset is restored.
    updateRange();
    verticalScrollBar()->setValue(offset);
}

std::vector<CatalogProductRow*> CatalogProductList::rowsInView() const {
    std::vector<CatalogProductRow*> out;
    for (CatalogProductRow* row : pool_) {
        // isVisibleTo ignores whether the list itself is on screen, so rows also count while a
        // parent is hidden.
        if (row->index >= 0 && row->isVisibleTo(viewport())) out.push_back(row);
    }
    return out;
}

void CatalogProductList::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateRange();
    layoutRows(false);
}

// The distances are ignored: rows are placed from the absolute scroll value, and onScrolled runs
// after they are in place.
void CatalogProductList::scrollContentsBy(int, int) {
    layoutRows(false);
    if (onScrolled) onScrolled(verticalScrollBar()->value());
}

void CatalogProductList::updateRange() {
    const int total = static_cast<int>(rows_.size()) * kRowHeight;
    const int page = viewport()->height();
    verticalScrollBar()->setPageStep(page);
    // With a viewport 460 high, 10 rows give 920 - 460 = 460 as the maximum; 3 rows give 276 -
    // 460, which is raised to 0.
    verticalScrollBar()->setRange(0, std::max(0, total - page));
}

std::vector<QWidget*> CatalogProductRow::controls() const {
    return {compare, favorite, details, useCapacity, add, more};
}

void CatalogProductList::layoutRows(bool rebind) {
    // A pooled row shows another product after the layout: the focus goes
    // with its product, never stays on a control that now means another one.
    int focusedProduct = -1;
    std::size_t focusedControl = 0;
    QWidget* focus = QApplication::focusWidget();
    for (CatalogProductRow* row : pool_) {
        if (!focus || row->index < 0 || !row->isAncestorOf(focus)) continue;
        const std::vector<QWidget*> controls = row->controls();
        for (std::size_t c = 0; c < controls.size(); ++c) {
            if (controls[c] == focus || controls[c]->isAncestorOf(focus)) {
                focusedProduct = row->index;
                focusedControl = c;
            }
        }
    }
    // Focus is noted before this call because placeRows overwrites index, the only link between a
    // widget and its product.
    placeRows(rebind);
    if (focusedProduct >= 0) followFocus(focusedProduct, focusedControl);
}

void CatalogProductList::followFocus(int product, std::size_t control) {
    const QRect view = viewport()->rect();
    for (CatalogProductRow* row : pool_) {
        // The pool reaches a little past the viewport, so a row can be shown to Qt and still lie
        // outside the visible area; such a row must not take the focus.
        if (row->index != product || !row->isVisible() || !view.intersects(row->geometry())) continue;
        QWidget* target = row->controls()[control];
        // Binding may have hidden or disabled the control; the focus then goes to the list.
        if (target->isVisible() && target->isEnabled()) {
            if (!target->hasFocus()) target->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // Scrolled out of view: the focus leaves the rows for the list itself.
    setFocus(Qt::OtherFocusReason);
}

void CatalogProductList::placeRows(bool rebind) {
    const int offset = verticalScrollBar()->value();
    const int first = offset / kRowHeight;
    // The division drops a partly visible row and the offset can cut another at the top, hence 2
    // more. At offset 200 and height 460, first is 2 and 5 + 2 = 7 rows are placed, the first at
    // 184 - 200 = -16.
    const int inView = viewport()->height() / kRowHeight + 2;
    // The pool grows but does not shrink; the viewport is the rows' parent and deletes them.
    while (static_cast<int>(pool_.size()) < inView) {
        auto* row = new CatalogProductRow(viewport());
        if (setUpRow) setUpRow(*row);
        pool_.push_back(row);
    }
    const int width = viewport()->width();
    for (int k = 0; k < static_cast<int>(pool_.size()); ++k) {
        CatalogProductRow* row = pool_[k];
        const int position = first + k;
        if (k >= inView || position >= static_cast<int>(rows_.size())) {
            row->hide();
            // Clearing index makes the row bind again on its next use and keeps it out of the
            // focus search.
            row->index = -1;
            continue;
        }
        const int product = static_cast<int>(rows_[position]);
        // Scrolling from 200 to 270 keeps first at 2 and binds nothing; at 276 it becomes 3 and
        // the rows take new products. index is set before bindRow, so the callback can read it.
        if (rebind || row->index != product) {
            row->index = product;
            if (bindRow) bindRow(*row, rows_[position]);
        }
        row->setGeometry(0, position * kRowHeight - offset, width, kRowHeight);
        row->show();
    }
}

}  // namespace vantero
