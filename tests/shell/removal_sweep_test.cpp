// A removal by a control that deletes is said with "Rückgängig" and can be
// taken back, on every page of the example house, a GGV project with its
// units and a ground park; the next row's control that deletes, brought
// under the pointer by a removal, removes nothing more until the pointer
// moves, and Ctrl+Z takes the removals back one by one.
#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>

#include "consumption/consumption_timeline.hpp"
#include "consumption/ui/ggv_form.hpp"
#include "controller_screen.hpp"
#include "shell/feedback.hpp"
#include "shell/german_number_field.hpp"
#include "shell/tab_order.hpp"
#include "shell/workspace_page_frame.hpp"
#include "shell/workspace_sections.hpp"

namespace vantero {
namespace {

using vantero::testing::settleEvents;

constexpr int kInputsSection = 3;

class RemovalSweep : public test::ControllerScreenFixture {
protected:
    void SetUp() override { showScreen(QSize(1366, 768), true); }

    QScrollArea* area() const { return screen->findChild<QScrollArea*>(QStringLiteral("pageArea")); }
    int top(QWidget* w) const { return w->mapTo(area()->widget(), QPoint()).y(); }
    void open(const Json& project, int section) {
        openSaved(project, section);
        delete currentSnackBar(screen);
    }
    // The shown controls of the page that delete, in shown order.
    std::vector<QAbstractButton*> deletingControls() const {
        std::vector<QAbstractButton*> found;
        for (QAbstractButton* b : area()->widget()->findChildren<QAbstractButton*>()) {
            if (b->isVisible() && b->isEnabled() && saysItDeletes(b)) found.push_back(b);
        }
        std::stable_sort(found.begin(), found.end(), [this](QWidget* a, QWidget* b) { return top(a) < top(b); });
        return found;
    }
    // Scrolls w into the middle of the view and clicks it with the pointer on it.
    QPoint clickWithPointer(QWidget* w) {
        area()->verticalScrollBar()->setValue(top(w) - area()->viewport()->height() / 2);
        settleEvents();
        const QPoint at(w->width() / 2, w->height() / 2);
        const QPoint global = w->mapToGlobal(at);
        QCursor::setPos(global);
        QTest::mouseMove(w, at);
        settleEvents();
        QTest::mouseClick(w, Qt::LeftButton, {}, at);
        settleEvents();
        return global;
    }
    // Clicks where the pointer rests, on whatever stands there now.
    void clickAgainAt(QPoint global) {
        QWidget* there = QApplication::widgetAt(global);
        ASSERT_NE(there, nullptr);
        QTest::mouseClick(there, Qt::LeftButton, {}, there->mapFromGlobal(global));
        settleEvents();
    }
    QPushButton* offer() const {
        QFrame* bar = currentSnackBar(screen);
        auto* button = bar ? bar->findChild<QPushButton*>(QStringLiteral("snackBarAction")) : nullptr;
        return button && button->isVisible() && button->text() == QStringLiteral("Rückgängig") ? button : nullptr;
    }
    QString said() const {
        QFrame* bar = currentSnackBar(screen);
        auto* label = bar ? bar->findChild<QLabel*>(QStringLiteral("snackBarText")) : nullptr;
        return label ? label->text() : QString();
    }
    GgvForm* ggvForm() const { return area()->widget()->findChild<GgvForm*>(); }
    const Json& project() { return c().project(); }

    // The GGV project with its consumption per unit, as "Verbrauch je
    // Wohneinheit" builds it, the first unit with a vehicle.
    Json ggvUnitsProject() {
        open(test::ggvRoadProject(c().referenceData()["exampleProject"]), kInputsSection);
        EXPECT_NE(ggvForm(), nullptr);
        if (!ggvForm()) return project();
        ggvForm()->modeChip("units")->click();
        settleEvents();
        Json p = project();
        Json vehicle = defaultTimelineVehicle();
        vehicle["id"] = "ggv-" + p["ggv"]["units"][0]["id"].get<std::string>();
        p["ggv"]["units"][0]["vehicle"] = vehicle;
        return p;
    }
};

// Every control that deletes on every page of three projects: clicked with
// the pointer, a removal from the project is said with "Rückgängig", which
// brings the project back byte for byte. One that removes nothing from the
// project (the catalog's favourite, a view's close) says nothing here.
TEST_F(RemovalSweep, EveryRemovalIsSaidAndItsRueckgaengigBringsTheProjectBack) {
    struct Road {
        const char* name;
        std::function<Json()> project;
    };
    const Json example = c().referenceData()["exampleProject"];
    const Road roads[] = {
        {"Beispielhaus mit zwei Dachflächen",
         [&] {
             Json house = example;
             Json west = house["system"]["surfaces"][0];
             west["name"] = "Westdach";
             west["azimuth"] = 90;
             house["system"]["surfaces"].push_back(west);
             return house;
         }},
        {"Beispielhaus mit Elektroplanung", [&] { return test::electricalPlanRoadProject(example); }},
        {"Beispielhaus mit gezeichneten Dächern", [&] { return test::plannedHouseProject(example); }},
        {"GGV-Projekt je Wohneinheit", [this] { return ggvUnitsProject(); }},
        {"Freiflächenpark", [&] { return test::parkRoadProject(example); }},
    };
    std::vector<std::string> findings;
    int removals = 0;
    // A question a control asks before it deletes is answered with yes.
    QTimer answer;
    answer.setInterval(15);
    QObject::connect(&answer, &QTimer::timeout, &answer, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->accept();
    });
    answer.start();
    for (const Road& road : roads) {
        const Json start = road.project();
        for (int section = 0; section < kSectionCount; ++section) {
            open(start, section);
            const std::size_t count = deletingControls().size();
            for (std::size_t i = 0; i < count; ++i) {
                open(start, section);
                const auto controls = deletingControls();
                if (i >= controls.size()) break;
                QAbstractButton* control = controls[i];
                const QString words = (control->text() + QLatin1Char(' ') + control->toolTip()).simplified();
                const std::string where =
                    std::string(road.name) + " · Abschnitt " + std::to_string(section) + " · " + words.toStdString();
                const std::string before = canonicalJson(project());
                // The hand comes from elsewhere, as for a first removal.
                QTest::mouseMove(area()->viewport(), QPoint(1, 1));
                clickWithPointer(control);
                saveNow();
                if (screen->currentFullScreenPage()) screen->popFullScreenPage();
                if (canonicalJson(project()) == before) continue;
                ++removals;
                QPushButton* undo = offer();
                if (!undo) {
                    findings.push_back(where + ": ohne „Rückgängig“ entfernt (" + said().toStdString() + ")");
                    continue;
                }
                if (said().isEmpty()) findings.push_back(where + ": Hinweis ohne Text");
                undo->click();
                settleEvents();
                saveNow();
                if (canonicalJson(project()) != before) findings.push_back(where + ": „Rückgängig“ bringt nicht alles zurück");
            }
        }
    }
    std::ostringstream all;
    for (const std::string& f : findings) all << "\n" << f;
    EXPECT_TRUE(findings.empty()) << findings.size() << " von " << removals << " Entfernungen:" << all.str();
    // The sweep reached the removals it is about.
    EXPECT_GE(removals, 3);
}

// Seen: "Einheit entfernen" of "Wohneinheit 8", after its price was typed,
// took the unit without a word, and the page held so that the trash of
// "Wohneinheit 7" stood under the pointer for a second click.
TEST_F(RemovalSweep, TheNextUnitsTrashUnderThePointerWaitsForTheHandAndCtrlZTakesEachRemovalBack) {
    Json p = test::ggvRoadProject(c().referenceData()["exampleProject"]);
    p["ggv"]["unitCount"] = 8.0;
    p["ggv"]["participantCount"] = 8;
    open(p, kInputsSection);
    ASSERT_NE(ggvForm(), nullptr);
    ggvForm()->modeChip("units")->click();
    settleEvents();
    saveNow();
    ASSERT_EQ(project()["ggv"]["units"].size(), 8u);
    const std::string eighth = project()["ggv"]["units"][7]["id"].get<std::string>();
    const std::string seventh = project()["ggv"]["units"][6]["id"].get<std::string>();
    const auto trashOf = [this](const std::string& id) { return ggvForm()->unitControl(id, "remove"); };
    // Space or Enter after a removal removes nothing the user did not press:
    // the focus stands on no control that deletes.
    const auto focusDeletesNothing = [](const char* after) {
        QWidget* focus = QApplication::focusWidget();
        EXPECT_FALSE(focus && saysItDeletes(focus))
            << after << ": Fokus auf " << focus->metaObject()->className() << " "
            << (focus->toolTip() + QLatin1Char(' ') + focus->accessibleName()).toStdString();
    };

    // Reststrompreis 30 typed and Tab: stored.
    auto* price = ggvForm()->findChild<GermanNumberField*>(QString::fromStdString("ggv-price-" + eighth));
    ASSERT_NE(price, nullptr);
    price->lineEdit()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(price->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(price->lineEdit(), QStringLiteral("30"));
    QTest::keyClick(price->lineEdit(), Qt::Key_Tab);
    settleEvents();
    saveNow();
    ASSERT_EQ(project()["ggv"]["units"][7]["retailPriceCt"], Json(30));
    delete currentSnackBar(screen);
    const std::string typed = canonicalJson(project());

    ASSERT_NE(trashOf(eighth), nullptr);
    const QPoint at = clickWithPointer(trashOf(eighth));
    saveNow();
    ASSERT_EQ(project()["ggv"]["units"].size(), 7u);
    EXPECT_EQ(said(), QStringLiteral("„Wohneinheit 8“ entfernt."));
    EXPECT_NE(offer(), nullptr);
    focusDeletesNothing("nach „Wohneinheit 8“");
    const std::string afterFirst = canonicalJson(project());

    // Whatever the removal brought under the pointer takes no press that
    // removes: the hand has not moved.
    clickAgainAt(at);
    saveNow();
    EXPECT_EQ(canonicalJson(project()), afterFirst);
    focusDeletesNothing("nach dem zweiten Klick");

    // Once the hand moves, the next trash removes, with its own "Rückgängig".
    QTest::mouseMove(area()->viewport(), QPoint(5, 5));
    settleEvents();
    ASSERT_NE(trashOf(seventh), nullptr);
    clickWithPointer(trashOf(seventh));
    saveNow();
    ASSERT_EQ(project()["ggv"]["units"].size(), 6u);
    EXPECT_EQ(said(), QStringLiteral("„Wohneinheit 7“ entfernt."));
    ASSERT_NE(offer(), nullptr);
    focusDeletesNothing("nach „Wohneinheit 7“");

    // Ctrl+Z twice: the seventh, then the eighth with its typed price.
    for (const std::string* back : {&afterFirst, &typed}) {
        QTest::keyClick(screen->window(), Qt::Key_Z, Qt::ControlModifier);
        settleEvents();
        saveNow();
        EXPECT_EQ(canonicalJson(project()), *back);
        focusDeletesNothing("nach Strg+Z");
    }
    EXPECT_EQ(project()["ggv"]["units"][7]["retailPriceCt"], Json(30));
    EXPECT_NE(trashOf(eighth), nullptr);
}

}  // namespace
}  // namespace vantero
