/*
 * Builds two display blocks: a grid of key figure tiles that changes its column count with the
 * width, and a read-only table as tall as its content. The tiles are created once and only moved
 * between cells; resizeEvent picks the column count and arrange does the moving when that count
 * differs from the last one.
 */
#include "results/ui/result_blocks.hpp"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QResizeEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vantero {

namespace {

constexpr int kTileGap = 14;

QWidget* buildTile(const KeyFigure& figure, QWidget* parent) {
    auto* tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("keyFigureTile"));
    tile->setMinimumHeight(134);
    // The selector names the tile, so its border and background do not spread to the labels
    // inside.
    tile->setStyleSheet(QStringLiteral("#keyFigureTile{background:#ffffff;border:1px solid #e3e7ea;border-radius:12px;}"));
    auto* layout = new QVBoxLayout(tile);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(10);
    auto* value = new QLabel(figure.value, tile);
    value->setObjectName(QStringLiteral("keyFigureValue"));
    QFont big = value->font();
    big.setPointSizeF(28);
    big.setWeight(QFont::DemiBold);
    value->setFont(big);
    value->setWordWrap(true);
    auto* label = new QLabel(figure.label, tile);
    label->setObjectName(QStringLiteral("keyFigureLabel"));
    QFont small = label->font();
    small.setPointSizeF(12);
    label->setFont(small);
    label->setStyleSheet(QStringLiteral("color:#6b7278;"));
    label->setWordWrap(true);
    // The stretch above the texts pushes them to the bottom, so spare height in a tile gathers at
    // the top.
    layout->addStretch(1);
    layout->addWidget(value);
    layout->addWidget(label);
    return tile;
}

}  // namespace

KeyFigureGrid::KeyFigureGrid(std::vector<KeyFigure> figures, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("keyFigureGrid"));
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(kTileGap);
    grid_->setVerticalSpacing(kTileGap);
    for (const KeyFigure& figure : figures) tiles_.push_back(buildTile(figure, this));
    // columns_ must start at a value other than 1, 2 or 4, or arrange could return early here and
    // leave the tiles unplaced.
    arrange(columnsForWidth(width()));
}

// Width 1000 gives four columns, 999 and 500 give two, 499 gives one. There is no step with three
// columns.
int KeyFigureGrid::columnsForWidth(int width) { return width >= 1000 ? 4 : width >= 500 ? 2 : 1; }

void KeyFigureGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange(columnsForWidth(event->size().width()));
}

// removeWidget takes a tile out of the layout but does not delete it, so the same tiles can be
// added again. With two columns, the fifth tile (index 4) lands in row 2, column 0.
void KeyFigureGrid::arrange(int columns) {
    if (columns == columns_) return;
    for (QWidget* tile : tiles_) grid_->removeWidget(tile);
    // Goes through all four possible columns, because going from four to two would otherwise leave
    // columns 2 and 3 with a stretch that claims width for empty cells. A larger count in
    // columnsForWidth needs a larger bound here.
    for (int c = 0; c < 4; ++c) grid_->setColumnStretch(c, c < columns ? 1 : 0);
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        const int n = static_cast<int>(i);
        grid_->addWidget(tiles_[i], n / columns, n % columns);
    }
    columns_ = columns;
}

KeyFigureGrid* buildKeyFigureGrid(std::vector<KeyFigure> figures, QWidget* parent) {
    return new KeyFigureGrid(std::move(figures), parent);
}

QTableWidget* buildResultTable(const QStringList& header, const std::vector<QStringList>& rows, QWidget* parent) {
    auto* table = new QTableWidget(static_cast<int>(rows.size()), static_cast<int>(header.size()), parent);
    table->setObjectName(QStringLiteral("resultTable"));
    table->setHorizontalHeaderLabels(header);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    // Without wrapping each row keeps one line, which the fixed height computed below relies on.
    table->setWordWrap(false);
    table->setShowGrid(false);
    table->setStyleSheet(QStringLiteral(
        "QHeaderView::section{background:#f1f3f4;font-weight:600;border:none;padding:6px 10px;}"
        "QTableWidget{border:none;background:transparent;}QTableWidget::item{padding:4px 10px;}"));
    QFont bold = table->horizontalHeader()->font();
    bold.setBold(true);
    table->horizontalHeader()->setFont(bold);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < static_cast<int>(header.size()); ++c) {
            // The header decides the column count: a row with two cells under three headings gets
            // an empty third cell, and cells beyond the header are dropped.
            const QString text = c < rows[r].size() ? rows[r][c] : QString();
            table->setItem(static_cast<int>(r), c, new QTableWidgetItem(text));
        }
    }
    // The same row height goes into the section size and the total, so the two must change
    // together. With a font height of 16, rows are 28 px; three rows under a 30 px header give 30
    // + 84 + 18 = 132. The vertical scroll bar is off, so a total set too low would hide the last
    // rows.
    const int rowHeight = table->fontMetrics().height() + 12;
    table->verticalHeader()->setDefaultSectionSize(rowHeight);
    const int headerHeight = table->horizontalHeader()->sizeHint().height();
    // As tall as all rows plus room for the sideways scroll bar.
    table->setFixedHeight(headerHeight + rowHeight * static_cast<int>(rows.size()) + 18);
    table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
    return table;
}

}  // namespace vantero
