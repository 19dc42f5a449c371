/*
 * Builds and runs a modal, read-only dialog that lists table heights section by section. The
 * planner is evaluated once into plain text content, each section becomes a name label and a
 * table, and all of them sit on one scrolling page between an intro and a closing text. Tables are
 * made exactly as tall as their rows, so only the page scrolls.
 */
#include "planner/ui/table_heights_dialog.hpp"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

#include "planner/planner_screen_state.hpp"
#include "planner/planner_terrain.hpp"
#include "shell/dialog_keys.hpp"

namespace vantero {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// Returns the section's table filled and sized; the parent owns it. Each row is read at four
// positions, matching the four columns set up here.
QTableWidget* heightsTable(const TableHeightsSection& section, QWidget* parent) {
    auto* table = new QTableWidget(static_cast<int>(section.rows.size()), 4, parent);
    QStringList header;
    for (const char* text : kTableHeightsHeader) header << QString::fromUtf8(text);
    table->setHorizontalHeaderLabels(header);
    table->verticalHeader()->setVisible(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Without a vertical bar a table lower than its content would cut off rows, so the fixed
    // height set at the end has to cover all of them.
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int r = 0; r < static_cast<int>(section.rows.size()); ++r) {
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(q(section.rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]));
            item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
            table->setItem(r, c, item);
        }
    }
    table->resizeColumnsToContents();
    // Widths are fitted to the text first and then raised to at least 150 px: a column measured at
    // 90 becomes 150, one at 210 stays 210.
    for (int c = 0; c < 4; ++c) table->setColumnWidth(c, std::max(table->columnWidth(c), 150));
    // The page scrolls, not the table: it is as high as its rows.
    int height = table->horizontalHeader()->sizeHint().height() + 2 * table->frameWidth() + 18;
    for (int r = 0; r < table->rowCount(); ++r) height += table->rowHeight(r);
    table->setFixedHeight(height);
    return table;
}

}  // namespace

// The content is a snapshot taken here; later changes to the planner do not reach an open dialog.
QDialog* buildTableHeightsDialog(const Json& planner, QWidget* parent) {
    const TableHeightsContent content = tableHeightsContent(planner);
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("tableHeightsDialog"));
    dialog->setWindowTitle(QStringLiteral("Tischhöhen im Gelände"));
    dialog->setModal(true);
    auto* outer = new QVBoxLayout(dialog);
    auto* title = new QLabel(QStringLiteral("Tischhöhen im Gelände"), dialog);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    outer->addWidget(title);
    auto* scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedSize(820, 540);
    auto* page = new QWidget(scroll);
    // The page is 20 px narrower than the scroll area, which leaves room for the vertical bar. The
    // horizontal bar is off, so a wider page would be cut off at the side.
    page->setFixedWidth(800);
    auto* column = new QVBoxLayout(page);
    auto* intro = new QLabel(q(content.intro), page);
    intro->setWordWrap(true);
    column->addWidget(intro);
    column->addSpacing(16);
    for (const TableHeightsSection& section : content.sections) {
        auto* name = new QLabel(q(section.name), page);
        name->setStyleSheet(QStringLiteral("font-weight: 700;"));
        column->addWidget(name);
        column->addWidget(heightsTable(section, page));
    }
    auto* closing = new QLabel(q(content.closing), page);
    closing->setWordWrap(true);
    column->addWidget(closing);
    // Takes up the spare height, so a short list stays at the top instead of being spread over the
    // page.
    column->addStretch(1);
    scroll->setWidget(page);
    outer->addWidget(scroll);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Schließen"), dialog);
    setWithoutAcceptingButton(*dialog);
    buttons->addWidget(close);
    outer->addLayout(buttons);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    return dialog;
}

void showTableHeightsDialog(PlannerScreenState& state, QWidget* parent) {
    // The dialog is deleted as soon as it closes; left to its parent alone, a new one would pile
    // up there with each call.
    std::unique_ptr<QDialog> dialog(buildTableHeightsDialog(state.planner, parent));
    dialog->exec();
}

}  // namespace vantero
