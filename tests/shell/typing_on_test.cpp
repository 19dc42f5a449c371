// Typing on into the next field, as a trained user does, over the real
// workspace screen: keys reach consecutive fields with no event-loop turn
// between them, the autosave fires in between, and every value is kept on
// screen and in the store.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "controller_screen.hpp"
#include "electrician_plan/ui/electrician_plan_workspace.hpp"
#include "electrician_plan/ui/single_line_card.hpp"
#include "parks/ui/electrical_studies_panel.hpp"
#include "shell/field_list.hpp"
#include "shell/form_fields.hpp"
#include "shell/form_cards.hpp"
#include "shell/german_number_field.hpp"
#include "shell/battery_section.hpp"
#include "shell/project_input_form.hpp"
#include "shell/workspace_page_frame.hpp"
#include "support/park_fixtures.hpp"
#include "workspace/stored_projects.hpp"
#include "workspace/workspace_save.hpp"

namespace vantero {
namespace {

using vantero::testing::settleEvents;

// Section number that brings the ElectricianPlanWorkspace into the page frame; plan() depends on
// it, because its cast gives null for a page of another type.
constexpr int kPlanSection = 10;

// Fixture for the typing tests. The helpers send their keys to whatever widget holds the focus at
// that moment, so a save that rebuilds a field or takes its focus shows up as text in the wrong
// place. Time passes only through autosaveNow(), which lets a test choose the exact keystroke at
// which a save lands.
class TypingOn : public test::ControllerScreenFixture {
protected:
    // The fixed size decides what is in view and how far the page scrolls, on which the scroll
    // check and the clicks by position depend.
    void SetUp() override { showScreen(QSize(1366, 768)); }

    void openPlan(Json project) {
        // This refers into the local copy of the project, so the edits must be complete before the
        // copy is handed to the controller. A design that is absent or not an object is replaced
        // by the default one first.
        Json& design = project["electricalDesign"];
        if (!design.is_object()) design = defaultElectricalDesign();
        design["enabled"] = true;
        c().replaceCurrentProject(project);
        screen->selectWorkspaceSection(kPlanSection);
        settleEvents();
    }
    // Call it only after openPlan(): the tests use the result without a null check.
    ElectricianPlanWorkspace* plan() const {
        return qobject_cast<ElectricianPlanWorkspace*>(screen->pageFrame()->page());
    }
    QScrollBar* pageBar() const { return screen->findChild<QScrollArea*>(QStringLiteral("pageArea"))->verticalScrollBar(); }
    // A click into the field, then its keys, all without an event-loop turn.
    static void clickAndType(GermanNumberField* field, const QString& text) {
        QLineEdit* edit = field->lineEdit();
        QTest::mouseClick(edit, Qt::LeftButton);
        // Selecting everything first makes the keys replace the old value; without it they would
        // be added to what the field already holds.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    }
    static void tabAndType(const QString& text) {
        // The walk starts from the current focus, so a click or an earlier Tab must have placed
        // it. The focus is read again after the Tab, since it moves within that key press and
        // needs no event-loop turn.
        QWidget* from = QApplication::focusWidget();
        ASSERT_NE(from, nullptr);
        QTest::keyClick(from, Qt::Key_Tab);
        QWidget* to = QApplication::focusWidget();
        ASSERT_NE(to, nullptr);
        QTest::keyClick(to, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(to, text);
    }
    // The 450 ms pause passes and the save answer arrives, in the middle of typing.
    void autosaveNow() {
        // Advancing the scheduler by the whole delay makes the pending save due without real
        // waiting; running the dispatcher then lets the save finish before the next key.
        scheduler.advance(kAutosaveDelay);
        ASSERT_TRUE(dispatcher->runUntil([this] { return !c().saveRunning(); }));
    }
    Json stored() {
        // The save comes first so that the last typed value is in the store too. The store is then
        // read afresh, so the checks see what was written and not the controller's copy; a project
        // that cannot be loaded gives an empty Json.
        autosaveNow();
        ProjectStore store = readStore();
        return loadStoredProject(store, c().projectId()).value_or(Json());
    }
};

TEST_F(TypingOn, ShortCircuitInputsOfAParkTypedOneAfterAnother) {
    const Json example = c().referenceData()["exampleProject"];
    Json parkProject = park_fixtures::reviewedGroundPark(park_fixtures::calculableGroundPark(example),
                                                         park_fixtures::adoptedGroundField(example));
    openPlan(parkProject);
    ElectricalStudiesPanel* studies = plan()->studiesPanel();
    // The group is opened before its field is used, because a hidden widget takes neither the
    // focus nor a Tab.
    studies->group(0)->setOpen(true);
    settleEvents();
    auto* source = qobject_cast<GermanNumberField*>(studies->studiesFields()->control("source"));
    ASSERT_NE(source, nullptr);
    // Coming from the bottom, ensureWidgetVisible() scrolls up no further than it must, which
    // leaves room in view for the fields below this one.
    pageBar()->setValue(pageBar()->maximum());
    settleEvents();
    QScrollArea* area = screen->findChild<QScrollArea*>(QStringLiteral("pageArea"));
    area->ensureWidgetVisible(source);
    settleEvents();
    // Taken once the layout has settled; the same value is expected after the last Tab, so neither
    // a save nor a change of focus may scroll the page.
    const int place = pageBar()->value();

    clickAndType(source, QStringLiteral("Trafo"));
    autosaveNow();
    // Sent to the focus widget and not to the field itself, and without selecting first: "Trafo UW
    // Nord" comes out only if the save left focus, text and cursor as they were.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" UW Nord"));
    tabAndType(QStringLiteral("690"));
    autosaveNow();
    tabAndType(QStringLiteral("25"));
    tabAndType(QStringLiteral("0,1"));
    autosaveNow();
    tabAndType(QStringLiteral("1000"));
    // Leaving the last field ends its editing, as happened to the earlier ones through
    // tabAndType().
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(pageBar()->value(), place);

    const Json saved = stored();
    const Json& studiesRecord = saved["electricalDesign"]["studies"];
    // This field keeps plain text, although it is a GermanNumberField like the ones that store
    // numbers below.
    EXPECT_EQ(studiesRecord["source"], "Trafo UW Nord");
    EXPECT_EQ(studiesRecord["fault"]["voltage"], 690.0);
    EXPECT_EQ(studiesRecord["fault"]["gridKa"], 25.0);
    // The comma is read as the decimal sign, so the typed "0,1" is stored as the number 0.1.
    EXPECT_EQ(studiesRecord["fault"]["gridRx"], 0.1);
    EXPECT_EQ(studiesRecord["fault"]["transformerKva"], 1000.0);
}

TEST_F(TypingOn, PlanSettingsTypedFieldAfterFieldByClicks) {
    openPlan(c().project());
    SingleLineCard* card = plan()->singleLineCard();
    card->settingsBlock()->setOpen(true);
    settleEvents();
    const std::vector<std::pair<std::string, QString>> typed = {
        {"drawingNo", QStringLiteral("P-100")}, {"revision", QStringLiteral("R2")},
        {"author", QStringLiteral("Meier")},    {"connectionPoint", QStringLiteral("HAK-7")},
        {"nominalVoltage", QStringLiteral("400 V")}, {"meterType", QStringLiteral("eHZ")}};
    // With odd indexes saving, the saves land after revision, connectionPoint and meterType, so
    // every second field is typed with no save since the one before it.
    for (std::size_t i = 0; i < typed.size(); ++i) {
        // Looked up anew in each round, so no pointer is held across a save.
        GermanNumberField* field = card->textField(typed[i].first);
        ASSERT_NE(field, nullptr) << typed[i].first;
        clickAndType(field, typed[i].second);
        // The autosave of the field before lands while this one is typed.
        if (i % 2 == 1) autosaveNow();
    }
    for (const auto& [key, text] : typed) EXPECT_EQ(card->textField(key)->text(), text) << key;
    // The last save came after meterType was typed, so this shows that it left the focus in place.
    EXPECT_EQ(QApplication::focusWidget(), card->textField("meterType")->lineEdit());

    const Json saved = stored();
    // The values are stored as the text typed: "400 V" stays a string with its unit.
    for (const auto& [key, text] : typed)
        EXPECT_EQ(saved["electricalDesign"]["singleLine"][key], text.toStdString()) << key;
}

// "Anlage & Verbrauch" with the shipped fields, whose storage fields and
// "Speicherpreis" are made only when the storage is ticked.
class TypingOnPlant : public TypingOn {
protected:
    void SetUp() override { showScreen(QSize(1366, 768), true); }
};

TEST_F(TypingOnPlant, StorageFieldsMadeByTheTickThenThePricesTypedWithTab) {
    constexpr int kPlantSection = 3;
    screen->selectWorkspaceSection(kPlantSection);
    settleEvents();
    auto* form = qobject_cast<ProjectInputForm*>(screen->pageFrame()->page());
    ASSERT_NE(form, nullptr);
    QCheckBox* tick = nullptr;
    // The box is found by its visible caption, so a changed caption ends the test at the null
    // check below.
    for (QCheckBox* box : form->findChildren<QCheckBox*>())
        if (box->text() == QStringLiteral("Batteriespeicher einplanen")) tick = box;
    ASSERT_NE(tick, nullptr);
    // The click below toggles, so a box that was already ticked would be switched off by it.
    ASSERT_FALSE(tick->isChecked());
    screen->findChild<QScrollArea*>(QStringLiteral("pageArea"))->ensureWidgetVisible(tick);
    settleEvents();
    // A check box reacts only on its indicator and label, so the click aims at the left edge; the
    // middle of a wide box could miss both.
    QTest::mouseClick(tick, Qt::LeftButton, {}, QPoint(5, tick->height() / 2));
    // No events are settled after the tick: the field must exist as soon as the click returns.
    DefinitionField* capacity = form->field("battery.usableKwh");
    ASSERT_NE(capacity, nullptr);
    clickAndType(capacity->numberField(), QStringLiteral("10,2"));
    // Tab stays on the page and reaches the fields in the order shown;
    // the button under the storage fields is a stop of its own.
    const auto tabOn = [&](const char* path, const QString& text) {
        // The text is typed first and its place checked afterwards, so a wrong tab order is
        // reported with the path that was expected.
        tabAndType(text);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(form->isAncestorOf(focus)) << path;
        DefinitionField* field = form->field(path);
        ASSERT_NE(field, nullptr) << path;
        EXPECT_EQ(focus, field->numberField()->lineEdit()) << path;
    };
    tabOn("battery.powerKw", QStringLiteral("5"));
    autosaveNow();
    tabOn("battery.roundTripEff", QStringLiteral("95"));
    tabOn("battery.annualDegradation", QStringLiteral("1,5"));
    // A plain Tab, because this stop is a button and takes no text; the next tabOn() moves on from
    // it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    auto* compare = qobject_cast<QPushButton*>(QApplication::focusWidget());
    ASSERT_NE(compare, nullptr);
    EXPECT_EQ(compare->text(), QStringLiteral("Speichergrößen vergleichen"));
    tabOn("economics.invest", QStringLiteral("18000"));
    autosaveNow();
    tabOn("economics.investBattery", QStringLiteral("6000"));
    tabOn("economics.investOther", QStringLiteral("300"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);

    const Json saved = stored();
    EXPECT_EQ(saved["battery"]["enabled"], true);
    EXPECT_EQ(saved["battery"]["usableKwh"], 10.2);
    EXPECT_EQ(saved["battery"]["powerKw"], 5.0);
    // Percent fields are stored as fractions: 95 becomes 0.95 and "1,5" becomes 0.015.
    EXPECT_EQ(saved["battery"]["roundTripEff"], 0.95);
    EXPECT_EQ(saved["battery"]["annualDegradation"], 0.015);
    EXPECT_EQ(saved["economics"]["invest"], 18000.0);
    EXPECT_EQ(saved["economics"]["investBattery"], 6000.0);
    EXPECT_EQ(saved["economics"]["investOther"], 300.0);
}

// Clicks aimed where the fields stood when the storage was ticked, as a
// user typing on without looking back: the capacity that stores the tick
// moves none of the fields below (its hint and "Speicherpreis" stand from
// the tick on), and a red line that goes moves no field below it.
TEST_F(TypingOnPlant, StorageAndPricesClickedWhereTheyStoodAtTheTick) {
    constexpr int kPlantSection = 3;
    screen->selectWorkspaceSection(kPlantSection);
    settleEvents();
    auto* form = qobject_cast<ProjectInputForm*>(screen->pageFrame()->page());
    ASSERT_NE(form, nullptr);
    QCheckBox* tick = form->batterySection()->enabledSwitch();
    QScrollArea* area = screen->findChild<QScrollArea*>(QStringLiteral("pageArea"));
    area->ensureWidgetVisible(tick);
    settleEvents();
    QTest::mouseClick(tick, Qt::LeftButton, {}, QPoint(5, tick->height() / 2));
    // Unlike in the Tab test, the layout has to settle here, since the positions measured below
    // must include the new storage fields.
    settleEvents();
    // At this point the box is ticked but no capacity has been entered, so the section is still
    // holding the tick.
    ASSERT_TRUE(form->batterySection()->tickHeld());
    const std::vector<std::pair<const char*, QString>> typed = {{"battery.usableKwh", QStringLiteral("10,2")},
                                                                {"battery.powerKw", QStringLiteral("5")},
                                                                {"economics.invest", QStringLiteral("18000")},
                                                                {"economics.investBattery", QStringLiteral("6000")},
                                                                {"economics.investOther", QStringLiteral("300")}};
    // The page scrolled so that the storage card and the prices are in view.
    QWidget* window = screen->window();
    // Puts the tick 20 pixels below the top of the view: at a height of 600 in the page, the bar
    // is set to 580.
    area->verticalScrollBar()->setValue(tick->mapTo(area->widget(), QPoint()).y() - 20);
    settleEvents();
    std::vector<QPoint> seen;
    for (const auto& [path, text] : typed) {
        DefinitionField* field = form->field(path);
        ASSERT_NE(field, nullptr) << path;
        QLineEdit* edit = field->numberField()->lineEdit();
        // A field whose centre is cut off would have its click land on something else, so the test
        // stops here if the fields do not all fit in view.
        ASSERT_TRUE(edit->visibleRegion().contains(edit->rect().center())) << path;
        // Kept in window coordinates and not as a widget, so any later scrolling or shift of the
        // layout makes the click miss.
        seen.push_back(edit->mapTo(window, edit->rect().center()));
    }
    for (std::size_t i = 0; i < typed.size(); ++i) {
        // What the app does between two events of the user: its layouts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Whatever lies at the remembered point now gets the click; the field that is meant is not
        // consulted.
        QWidget* hit = window->childAt(seen[i]);
        ASSERT_NE(hit, nullptr) << typed[i].first;
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(window, seen[i]));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), typed[i].second);
        // The save lands after economics.invest, with both remaining prices still to be clicked at
        // their old positions.
        if (i == 2) autosaveNow();
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);

    const Json saved = stored();
    EXPECT_EQ(saved["battery"]["enabled"], true);
    EXPECT_EQ(saved["battery"]["usableKwh"], 10.2);
    EXPECT_EQ(saved["battery"]["powerKw"], 5.0);
    EXPECT_EQ(saved["economics"]["invest"], 18000.0);
    EXPECT_EQ(saved["economics"]["investBattery"], 6000.0);
    EXPECT_EQ(saved["economics"]["investOther"], 300.0);
}

}  // namespace
}  // namespace vantero
