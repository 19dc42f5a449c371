// An action's outcome brought into view: the least scroll that shows it
// whole, from its top when it is taller than the view, through nested
// scroll areas, and no scroll when it is seen already or not shown.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

#include "fake_workspace.hpp"
#include "shell/outcome_view.hpp"

namespace vantero {
namespace {

using vantero::testing::settleEvents;

// The outcome's rows in the viewport of area (which may hold it deeper).
QRect inViewport(QScrollArea& area, QWidget* outcome) {
    return QRect(outcome->mapTo(area.viewport(), QPoint(0, 0)), outcome->size());
}

// A page of 2.000 px in a view of 400 px: a spacer, the outcome of the
// given height at the given row, a spacer below.
struct Page {
    std::unique_ptr<QScrollArea> area = std::make_unique<QScrollArea>();
    QWidget* page = new QWidget;
    QLabel* outcome = nullptr;

    Page(int row, int height) {
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        area->resize(600, 400);
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addSpacing(row);
        outcome = new QLabel(QStringLiteral("Zuerst die tatsächliche AC-Leistung des Wechselrichters eintragen."), page);
        outcome->setFixedHeight(height);
        column->addWidget(outcome);
        column->addSpacing(2000 - row - height);
        area->setWidget(page);
        area->show();
        settleEvents();
    }
};

TEST(ShowInView, TheLeastScrollThatShowsTheOutcome) {
    vantero::testing::ensureTestApplication();
    struct Case {
        const char* name;
        int row;
        int height;
        int scrolledTo;
        int expectedValue;  // -1: any value that shows it
    } cases[] = {
        {"below the view: its foot at the foot", 1200, 40, 0, 1200 + 40 + 8 - 400},
        {"above the view: its top at the top", 100, 40, 900, 100 - 8},
        {"in view: nothing moves", 500, 40, 300, 300},
        {"taller than the view, below: from its top", 1000, 900, 0, 1000 - 8},
        {"taller than the view and filling it: nothing moves", 1000, 900, 1200, 1200},
    };
    for (const Case& c : cases) {
        Page page(c.row, c.height);
        QScrollBar* bar = page.area->verticalScrollBar();
        bar->setValue(c.scrolledTo);
        showInView(page.outcome);
        EXPECT_EQ(bar->value(), c.expectedValue) << c.name;
        const QRect shown = inViewport(*page.area, page.outcome);
        const QRect view = page.area->viewport()->rect();
        if (c.height <= view.height()) EXPECT_TRUE(view.contains(shown)) << c.name;
        else EXPECT_GE(shown.intersected(view).height(), view.height() / 2) << c.name;
        EXPECT_TRUE(isInView(page.outcome)) << c.name;
    }
}

TEST(ShowInView, HiddenOutcomeMovesNothingAndFocusStays) {
    vantero::testing::ensureTestApplication();
    Page page(1500, 40);
    auto* field = new QLineEdit(page.page);
    field->move(0, 10);
    field->show();
    page.area->activateWindow();
    field->setFocus();
    settleEvents();
    ASSERT_EQ(QApplication::focusWidget(), field);
    QScrollBar* bar = page.area->verticalScrollBar();
    page.outcome->hide();
    showInView(page.outcome);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_FALSE(isInView(page.outcome));
    page.outcome->show();
    showInView(page.outcome);
    EXPECT_GT(bar->value(), 0);
    EXPECT_TRUE(isInView(page.outcome));
    EXPECT_EQ(QApplication::focusWidget(), field);

    // Added to the shown page by the action, it shows itself one turn later.
    bar->setValue(0);
    auto* added = new QLabel(QStringLiteral("3 Vorschläge"), page.page);
    added->setFixedHeight(30);
    static_cast<QVBoxLayout*>(page.page->layout())->addWidget(added);
    showInView(added);
    settleEvents();
    EXPECT_TRUE(added->isVisible());
    EXPECT_TRUE(isInView(added));
    EXPECT_GT(bar->value(), 1500);
}

// A result area that the action fills: its cards show themselves one turn
// later, and the area is brought into view with them.
TEST(ShowInView, AnAreaGivenItsPartsByTheActionIsShownWithThem) {
    vantero::testing::ensureTestApplication();
    Page page(1200, 10);
    page.outcome->setMinimumHeight(0);
    page.outcome->setMaximumHeight(QWIDGETSIZE_MAX);
    auto* area = new QWidget(page.page);
    auto* cards = new QVBoxLayout(area);
    cards->setContentsMargins(0, 0, 0, 0);
    static_cast<QVBoxLayout*>(page.page->layout())->insertWidget(2, area);
    settleEvents();
    auto* card = new QLabel(QStringLiteral("Bester Kapitalwert"), area);
    card->setFixedHeight(300);
    cards->addWidget(card);
    showInView(area);
    settleEvents();
    ASSERT_TRUE(card->isVisible());
    EXPECT_TRUE(page.area->viewport()->rect().contains(QRect(area->mapTo(page.area->viewport(), QPoint()), area->size())));
}

// A dialog's own scroll area inside a scrolling page: both move.
TEST(ShowInView, NestedScrollAreasBothShowIt) {
    vantero::testing::ensureTestApplication();
    QScrollArea outer;
    outer.setWidgetResizable(true);
    outer.resize(600, 400);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->addSpacing(900);
    auto* inner = new QScrollArea(page);
    inner->setWidgetResizable(true);
    inner->setFixedHeight(200);
    auto* innerPage = new QWidget;
    auto* innerColumn = new QVBoxLayout(innerPage);
    innerColumn->addSpacing(700);
    auto* outcome = new QLabel(QStringLiteral("Markt-CSV: Preis/Grenze in Zeile 2 ungültig."), innerPage);
    outcome->setFixedHeight(30);
    innerColumn->addWidget(outcome);
    innerColumn->addSpacing(300);
    inner->setWidget(innerPage);
    column->addWidget(inner);
    column->addSpacing(900);
    outer.setWidget(page);
    outer.show();
    settleEvents();
    showInView(outcome);
    EXPECT_TRUE(inner->viewport()->rect().contains(inViewport(*inner, outcome)));
    EXPECT_TRUE(outer.viewport()->rect().contains(inViewport(outer, outcome)));
    EXPECT_TRUE(isInView(outcome));
}

}  // namespace
}  // namespace vantero
