// The page place over the real workspace screen: after each action that
// refreshes or rebuilds part of a page, the page stays where it is read
// and the focus stays in the editor the user is in.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "controller_screen.hpp"
#include "shell/german_number_field.hpp"
#include "support/park_fixtures.hpp"

namespace vantero {
namespace {

using vantero::testing::settleEvents;

// Runs a table of user actions against the workspace screen and compares the page's scroll value
// before and after each one. For every case the test loads a project, selects a section, scrolls a
// target widget near the top, notes the scroll value, acts and lets events settle. Widgets are
// looked up by object name or button text at the moment of use, since loading a project or acting
// may replace them.
class PagePlaceScreens : public test::ControllerScreenFixture {
protected:
    void SetUp() override {
        showScreen(QSize(1366, 768), true);
    }
    QScrollBar* bar() const { return screen->findChild<QScrollArea*>(QStringLiteral("pageArea"))->verticalScrollBar(); }
    // The path is the part of the object name after the prefix: "battery.coupling" finds
    // "anchor:battery.coupling". Null when no widget has that name.
    QWidget* anchor(const char* path) const { return screen->findChild<QWidget*>(QStringLiteral("anchor:") + path); }
    // The page scrolled so that w stands a little below the top.
    void scrollTo(QWidget* w) {
        auto* area = screen->findChild<QScrollArea*>(QStringLiteral("pageArea"));
        // Mapping to the area's content widget gives a position that does not depend on the
        // current scroll: a widget at y 900 scrolls to 820. The bar clamps the value to its range,
        // so one at y 50 gives 0.
        bar()->setValue(w->mapTo(area->widget(), QPoint()).y() - 80);
        settleEvents();
    }
    static QPushButton* buttonWithText(QWidget* root, const QString& text) {
        for (QPushButton* b : root->findChildren<QPushButton*>())
            if (b->text() == text && b->isVisible()) return b;
        return nullptr;
    }
};

TEST_F(PagePlaceScreens, EachActionKeepsThePagesPlace) {
    struct Case {
        const char* name;
        std::function<Json(const Json& example)> project;
        int section;
        // Returns the widget to scroll to, then acts.
        std::function<QWidget*()> target;
        std::function<void()> act;
        // The editor that has the focus after the action, by anchor path; empty: none checked.
        const char* focusedField;
    } cases[] = {
        {"Anlage & Verbrauch: DC-Speicher gewählt, dann Tab aus der Kapazität",
         [](const Json& example) {
             Json p = example;
             p["battery"]["enabled"] = true;
             return p;
         },
         3, [this]() { return anchor("battery.coupling"); },
         [this]() {
             auto* combo = anchor("battery.coupling")->findChild<QComboBox*>();
             const int dc = combo->findData(QStringLiteral("dc"));
             combo->setFocus();
             combo->setCurrentIndex(dc);
             // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user,
             // so the signal is sent by hand.
             emit combo->activated(dc);
             QLineEdit* capacity = anchor("battery.usableKwh")->findChild<GermanNumberField*>()->lineEdit();
             QTest::mouseClick(capacity, Qt::LeftButton);
             // Selects the old value so that the typed 12 replaces it.
             QTest::keyClick(capacity, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(capacity, QStringLiteral("12"));
             // Tab goes to whichever widget has the focus by now, not to the capacity pointer.
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
         },
         "battery.powerKw"},
        {"Flächenplaner: Ausschlussfläche zeichnen",
         [](const Json& example) {
             return park_fixtures::reviewedGroundPark(park_fixtures::calculableGroundPark(example),
                                                      park_fixtures::adoptedGroundField(example));
         },
         1,
         [this]() {
             return buttonWithText(screen, QStringLiteral("Ausschlussfläche zeichnen"));
         },
         [this]() {
             QPushButton* draw = buttonWithText(screen, QStringLiteral("Ausschlussfläche zeichnen"));
             draw->setFocus();
             QTest::mouseClick(draw, Qt::LeftButton);
         },
         ""},
    };
    for (const Case& c : cases) {
        // The loop variable hides the fixture's c(), hence this->.
        this->c().replaceCurrentProject(c.project(this->c().referenceData()["exampleProject"]));
        screen->selectWorkspaceSection(c.section);
        settleEvents();
        QWidget* target = c.target();
        ASSERT_NE(target, nullptr) << c.name;
        scrollTo(target);
        const int place = bar()->value();
        // At 0 a page thrown back to its top would pass unnoticed.
        ASSERT_GT(place, 0) << c.name;
        c.act();
        settleEvents();
        EXPECT_EQ(bar()->value(), place) << c.name;
        if (*c.focusedField) {
            QWidget* focus = QApplication::focusWidget();
            // The focus sits in an editor inside the anchor, and isAncestorOf is false for the
            // anchor itself.
            EXPECT_TRUE(focus && anchor(c.focusedField)->isAncestorOf(focus)) << c.name;
        }
    }
}

}  // namespace
}  // namespace vantero
