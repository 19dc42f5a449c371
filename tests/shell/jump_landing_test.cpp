// Jumps from a finding or a refusal land on the card that mends it: the
// card stands in the page's view and its open field has the focus. The
// real controller behind the workspace screen, offscreen.
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <QComboBox>

#include "consumption/ggv_section.hpp"
#include "consumption/operating_rules.hpp"
#include "consumption/ui/ggv_form.hpp"
#include "consumption/ui/operating_rules_editor.hpp"
#include "design/backup_power_requirements.hpp"
#include "design/electrician_plan_defaults.hpp"
#include "design/ui/battery_selection_card.hpp"
#include "design/ui/string_design_screen.hpp"
#include "document/building_check.hpp"
#include "document/planning_check.hpp"
#include "document/planning_purpose.hpp"
#include "document/planning_workflow.hpp"
#include "document/mounting_status.hpp"
#include "document/schema_version.hpp"
#include "engine/energy/price_status.hpp"
#include "exports/ui/handover_screen.hpp"
#include "parks/ground_evidence.hpp"
#include "parks/ground_site.hpp"
#include "parks/ui/agri_pv_editor.hpp"
#include "parks/ui/ground_site_evidence_section.hpp"
#include "electrician_plan/ui/electrician_plan_workspace.hpp"
#include "fake_workspace.hpp"
#include "planner/planner_roof_edits.hpp"
#include "planner/planner_screen_state.hpp"
#include "planner/ui/building_check_panel.hpp"
#include "planner/ui/planner_page.hpp"
#include "planner/ui/planner_side_panels.hpp"
#include "shell/controller_model.hpp"
#include "shell/feedback.hpp"
#include "shell/form_cards.hpp"
#include "shell/german_number_field.hpp"
#include "shell/labelled_combo.hpp"
#include "shell/jump_place.hpp"
#include "shell/section_anchor.hpp"
#include "shell/workspace_page_frame.hpp"
#include "shell/workspace_screen.hpp"
#include "support/number_field_typing.hpp"
#include "controller_screen.hpp"
#include "support/park_fixtures.hpp"
#include "workspace/workspace_fixture.hpp"

using namespace vantero;

namespace {

// Past the anchors' scroll animation.
void waitForScroll() {
    // Runs the events already queued before the clock starts, so that the 450 ms below are spent
    // on the scrolling and not on building the page. The loop goes by elapsed time and takes
    // events in slices of at most 10 ms, so timers of an animation keep firing.
    vantero::testing::settleEvents();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 450) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Gives the widget's rectangle in the viewport's own coordinates, so it can be held directly
// against viewport()->rect(), which starts at (0, 0). A negative y means scrolled off above the
// view. mapTo needs the viewport to be an ancestor of the widget, so pass only widgets that lie
// inside this scroll area.
QRect inViewport(QScrollArea* area, QWidget* widget) {
    return {widget->mapTo(area->viewport(), QPoint(0, 0)), widget->size()};
}

// "Öffnen" on the finding of this title in "Planungsprüfung".
void openFinding(WorkspaceScreen& screen, const QString& title) {
    // The page has to be shown and settled before the search below, as the cards are looked up by
    // object name among the widgets that exist at that moment.
    screen.selectWorkspaceSection(7);
    vantero::testing::settleEvents();
    for (QFrame* card : screen.findChildren<QFrame*>(QStringLiteral("issueCard"))) {
        // The title is compared whole with each label of the card, so a finding whose wording
        // changes has to be changed in the tests too. The first card that matches is opened.
        for (QLabel* label : card->findChildren<QLabel*>()) {
            if (label->text() != title) continue;
            card->findChild<QPushButton*>(QStringLiteral("openIssue"))->click();
            // Leaves both loops at once: the click moves the screen to another section, and
            // neither list of widgets is used after it.
            return;
        }
    }
    // Records a failure without ending the test, so the caller still runs its own checks on
    // whatever page is then shown.
    ADD_FAILURE() << "no finding " << title.toStdString();
}

// A GermanNumberField wraps a line edit, and it is the line edit that takes the focus; other
// widgets are their own input. Null passes through as null, because qobject_cast of null gives
// null and the field itself is then returned.
QWidget* inputOf(QWidget* field) {
    auto* number = qobject_cast<GermanNumberField*>(field);
    return number ? number->lineEdit() : field;
}

// Gives each test a started controller. The tests move it into a ControllerModel, which leaves the
// fixture's pointer empty, so a test that loops over several projects has to call start() again
// before its next turn.
class JumpLanding : public test::WorkspaceFixture {
protected:
    void SetUp() override {
        // The application object comes before the base set-up and before any widget, since Qt
        // widgets cannot be made without one.
        vantero::testing::ensureTestApplication();
        WorkspaceFixture::SetUp();
        // The shipped fields, so that the input form holds the fields jumped to.
        useShippedFormFields();
        // Comes last, so that the controller starts with the form fields chosen just above.
        start();
    }
};

// One row of the jump table. The row's prepare edits a copy of the example project before it is
// loaded, and jump then acts as the user on the finished screen. The functions card and focus run
// only after the jump, so they look up the widgets of the page that is open by then.
struct Landing {
    const char* name;
    // Changes the project in place and must leave it complete, as it is handed to the controller
    // directly afterwards.
    std::function<void(Json&)> prepare;
    // May use ASSERT macros, but these return from the function only: the test goes on to its
    // landing checks even when the jump broke off.
    std::function<void(WorkspaceScreen&)> jump;
    // Index of the section that must be open after the jump, in the numbering of
    // selectWorkspaceSection.
    int section;
    // The card that must stand in view and the control that must hold the focus.
    std::function<QWidget*(WorkspaceScreen&)> card;
    // Must return the widget that itself takes the focus, not the wrapper around it, because the
    // test compares pointers.
    std::function<QWidget*(WorkspaceScreen&)> focus;
};

// Anchors carry the object name "anchor:" plus the field's path, for example
// "anchor:system.commissioningDate". A path without an anchor gives null, which the test reports
// as a missing card.
QWidget* anchoredCard(WorkspaceScreen& screen, const QString& name) {
    auto* anchor = screen.findChild<SectionAnchor*>(QStringLiteral("anchor:") + name);
    return anchor ? jumpCardOf(anchor) : nullptr;
}

// Looks inside the anchor for the control to type in. A number field goes before a check box, so
// an anchor that holds both yields the number field's line edit; one that holds neither yields
// null.
QWidget* anchoredInput(WorkspaceScreen& screen, const QString& name) {
    auto* anchor = screen.findChild<SectionAnchor*>(QStringLiteral("anchor:") + name);
    if (!anchor) return nullptr;
    if (auto* field = anchor->findChild<GermanNumberField*>()) return field->lineEdit();
    return anchor->findChild<QCheckBox*>();
}

// Casts the page shown at this moment, so the result is null while another section is open. The
// callers test for that, which turns a jump to the wrong page into a failed check and not a crash.
ElectricianPlanWorkspace* planPage(WorkspaceScreen& screen) {
    return qobject_cast<ElectricianPlanWorkspace*>(screen.pageFrame()->page());
}

// The panel belongs to the planner page, so this too is null unless the planner is the open page.
// It is fetched anew for each use and not kept across a change of section.
BuildingCheckPanel* roofBasis(WorkspaceScreen& screen) {
    auto* planner = qobject_cast<PlannerPage*>(screen.pageFrame()->page());
    return planner ? planner->buildingCheck() : nullptr;
}

HandoverScreen* handover(WorkspaceScreen& screen) {
    return qobject_cast<HandoverScreen*>(screen.pageFrame()->page());
}

// Null on any page other than the string design screen, where the battery card lives.
BatterySelectionCard* batteryCard(WorkspaceScreen& screen) {
    auto* page = qobject_cast<StringDesignScreen*>(screen.pageFrame()->page());
    return page ? page->batteryCard() : nullptr;
}

// The planner's card with the drawing tools, and its first tool.
QWidget* drawingCard(WorkspaceScreen& screen) {
    auto* planner = qobject_cast<PlannerPage*>(screen.pageFrame()->page());
    return planner ? planner->sidePanels()->card(QStringLiteral("areas")) : nullptr;
}

// Goes by the button's caption within the drawing card, not by its position, so other buttons may
// be added before it. Changing the caption makes this return null and fails the landings that use
// it.
QWidget* firstDrawingTool(WorkspaceScreen& screen) {
    QWidget* card = drawingCard(screen);
    if (!card) return nullptr;
    for (QPushButton* button : card->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Fläche zeichnen")) return button;
    return nullptr;
}

// "Fortsetzen" of the planning overview, opened on "Anlage & Verbrauch"
// while the overview names reason as the next step.
void continueFromInputs(WorkspaceScreen& screen, const QString& reason) {
    // Starts on section 3 while the callers expect section 1, so the landing can only pass if the
    // click really changes the page.
    screen.selectWorkspaceSection(3);
    vantero::testing::settleEvents();
    auto* shown = screen.findChild<QLabel*>(QStringLiteral("progressLeadReason"));
    ASSERT_NE(shown, nullptr);
    // Pins the reason before the click: otherwise a project that happens to miss something else
    // would send the jump elsewhere, and the failure would look like a fault of the landing.
    ASSERT_EQ(shown->text(), reason);
    screen.findChild<QPushButton*>(QStringLiteral("progressLeadButton"))->click();
}

// A field of the roof basis card by its key in the record.
QWidget* roofField(WorkspaceScreen& screen, const QString& key) {
    // The panel's fields are keyed by project as well as by name: for a project id "p1" and the
    // key "source" the full key is "p1:browserWorkflow:source".
    const QString prefix = QString::fromStdString(screen.model().projectId()) + QStringLiteral(":browserWorkflow:");
    // The panel is used without a test for null, so callers check roofBasis(screen) first, as the
    // landings below do.
    return roofBasis(screen)->field(prefix + key);
}

// One surveyed roof without its documented source: the roof basis card's
// source is then the first thing the planning misses.
void addSurveyedRoof(Json& project) {
    // Writes the whole default section before the roofs go in, so that nothing of the example's
    // planner is left and the one roof below is the only one.
    project["planner"] = defaultPlannerSection();
    // The corners are latitude and longitude, and the first is not repeated at the end. The roof
    // spans 0.0002° of longitude, about 13.5 m at this latitude, by 0.0001° of latitude, about 11
    // m. Tilt and azimuth come with their own sources, so that these are not what the planning
    // misses first.
    project["planner"]["roofs"] = Json::array({parseJson(R"({"id": "r1", "name": "Süddach",
        "polygon": [[52.52, 13.405], [52.52, 13.4052], [52.5201, 13.4052], [52.5201, 13.405]],
        "tilt": 35, "azimuth": 0, "mounting": "pitched", "azimuthSource": "manual",
        "tiltSource": "manual", "tiltConfirmed": true, "dataSource": "Aufmaß vor Ort"})")});
}

// Seen on the example house: the operating rules switched on, the prices
// confirmed, and the calculation refuses "Tarif, Betriebsregeln und
// verschiebbare Verbrauchsanteile mit Quelle bestätigen.".
void switchOnUnconfirmedOperatingRules(Json& project) {
    project["planningWorkflow"] = defaultPlanningWorkflow(true);
    raiseSchemaVersion(project);
    project["consumption"]["management"] = defaultOperatingRules();
    project["consumption"]["management"]["enabled"] = true;
    // The fingerprint is computed from the project as it stands here, so this has to stay the last
    // step. A later change to anything that enters it would leave the stored review out of step,
    // and the calculation could then refuse for the prices and not for the rules.
    project["economics"]["priceReview"] = computeCostFingerprint(project);
}

OperatingRulesEditor* operatingRules(WorkspaceScreen& screen) { return screen.findChild<OperatingRulesEditor*>(); }

// Gives the input inside the rules' source control, or null while the screen holds no editor for
// them.
QWidget* operatingRulesSource(WorkspaceScreen& screen) {
    OperatingRulesEditor* rules = operatingRules(screen);
    return rules ? inputOf(rules->mainFields()->control("source")) : nullptr;
}

}  // namespace

// Runs the table of landings through one set of checks. Each row gets its own project, controller
// and screen, so no row depends on the jumps before it. To cover a new jump, add a row; the checks
// at the end need no change.
TEST_F(JumpLanding, EachJumpShowsItsCardAndFocusesTheFieldToMend) {
    const Landing landings[] = {
        {"roof basis below the map, from its finding",
         [](Json& p) { p["planningWorkflow"] = defaultPlanningWorkflow(false); },
         [](WorkspaceScreen& s) { openFinding(s, QStringLiteral("Dachquelle und Quellenstand dokumentieren")); },
         1,
         [](WorkspaceScreen& s) -> QWidget* { return roofBasis(s) ? roofBasis(s)->card() : nullptr; },
         [](WorkspaceScreen& s) -> QWidget* {
             return roofBasis(s) ? inputOf(roofField(s, QStringLiteral("source"))) : nullptr;
         }},
        {"roof basis below the map, from a refused calculation",
         [](Json& p) {
             p["planningWorkflow"] = defaultPlanningWorkflow(false);
             // A surveyed roof, so that its source is the first thing missing.
             addSurveyedRoof(p);
         },
         [](WorkspaceScreen& s) {
             // Confirms which gap comes first in the list, because this landing expects the
             // refusal to lead to the first thing missing.
             ASSERT_EQ(missingPlanningInputs(s.model().project()).front(),
                       "Dachquelle und Quellenstand dokumentieren");
             s.selectWorkspaceSection(3);
             vantero::testing::settleEvents();
             // The refusal needs no run of the dispatcher here: the test's own wait after the jump
             // is enough to reach the card. The landings with the snack bar and the pair check do
             // have to run it.
             s.calculateButton()->click();
         },
         1,
         [](WorkspaceScreen& s) -> QWidget* { return roofBasis(s) ? roofBasis(s)->card() : nullptr; },
         [](WorkspaceScreen& s) -> QWidget* {
             return roofBasis(s) ? inputOf(roofField(s, QStringLiteral("source"))) : nullptr;
         }},
        {"roof basis below the map, from \"Fortsetzen\" of the planning overview",
         [](Json& p) {
             p["planningWorkflow"] = defaultPlanningWorkflow(false);
             addSurveyedRoof(p);
         },
         [](WorkspaceScreen& s) {
             s.selectWorkspaceSection(3);
             vantero::testing::settleEvents();
             auto* reason = s.findChild<QLabel*>(QStringLiteral("progressLeadReason"));
             ASSERT_NE(reason, nullptr);
             // Makes sure that the overview really asks for the roof source before its button is
             // pressed.
             ASSERT_EQ(reason->text(), QStringLiteral("Dachquelle und Quellenstand dokumentieren"));
             s.findChild<QPushButton*>(QStringLiteral("progressLeadButton"))->click();
         },
         1,
         [](WorkspaceScreen& s) -> QWidget* { return roofBasis(s) ? roofBasis(s)->card() : nullptr; },
         [](WorkspaceScreen& s) -> QWidget* {
             return roofBasis(s) ? inputOf(roofField(s, QStringLiteral("source"))) : nullptr;
         }},
        {"drawing tools of the planner, from \"Fortsetzen\" while no roof is drawn",
         [](Json& p) { p["planningWorkflow"] = defaultPlanningWorkflow(false); },
         [](WorkspaceScreen& s) { continueFromInputs(s, QStringLiteral("Tatsächliche Dachflächen erfassen")); },
         1, drawingCard, firstDrawingTool},
        {"drawing tools of an opened planner without roofs, from \"Fortsetzen\"",
         [](Json& p) {
             p["planningWorkflow"] = defaultPlanningWorkflow(false);
             // The landing before this one leaves the example's planner entry as it is; here a
             // default section replaces it, so the same jump is tested on a project whose planner
             // section is already present.
             p["planner"] = defaultPlannerSection();
         },
         [](WorkspaceScreen& s) { continueFromInputs(s, QStringLiteral("Tatsächliche Dachflächen erfassen")); },
         1, drawingCard, firstDrawingTool},
        {"drawing tools of the planner, from their finding",
         [](Json& p) { p["planningWorkflow"] = defaultPlanningWorkflow(false); },
         [](WorkspaceScreen& s) { openFinding(s, QStringLiteral("Tatsächliche Dachflächen erfassen")); },
         1, drawingCard, firstDrawingTool},
        {"roof basis with its source given: the source date is the open field",
         [](Json& p) {
             p["planningWorkflow"] = defaultPlanningWorkflow(false);
             p["browserWorkflow"] = defaultBuildingCheck();
             // The finding keeps its title when only the source is given, as the date is still
             // open. The same jump as in the first landing must therefore pass over the filled
             // field and stop at sourceDate.
             p["browserWorkflow"]["source"] = "Aufmaß vor Ort";
         },
         [](WorkspaceScreen& s) { openFinding(s, QStringLiteral("Dachquelle und Quellenstand dokumentieren")); },
         1,
         [](WorkspaceScreen& s) -> QWidget* { return roofBasis(s) ? roofBasis(s)->card() : nullptr; },
         [](WorkspaceScreen& s) -> QWidget* {
             return roofBasis(s) ? inputOf(roofField(s, QStringLiteral("sourceDate"))) : nullptr;
         }},
        {"roof basis check box of its finding",
         [](Json& p) {
             p["planningWorkflow"] = defaultPlanningWorkflow(false);
             p["browserWorkflow"] = defaultBuildingCheck();
             p["browserWorkflow"]["source"] = "Aufmaß vor Ort";
             // With source and date both filled, the panel has no open documentation field left
             // that the focus could rest on in place of the check box.
             p["browserWorkflow"]["sourceDate"] = "2026-03-01";
         },
         [](WorkspaceScreen& s) {
             openFinding(s, QStringLiteral("Richtiges Gebäude und Zugehörigkeit der Flächen prüfen"));
         },
         1,
         [](WorkspaceScreen& s) -> QWidget* { return roofBasis(s) ? roofBasis(s)->card() : nullptr; },
         [](WorkspaceScreen& s) -> QWidget* {
             // The panel returns the field's host widget; the check box inside it is what takes
             // the focus, so the host alone would never compare equal.
             QWidget* host = roofBasis(s) ? roofField(s, QStringLiteral("buildingChecked")) : nullptr;
             return host ? host->findChild<QCheckBox*>() : nullptr;
         }},
        {"backup concept field of the electrician plan",
         [](Json& p) {
             p["inverterRequirements"] = defaultBackupPowerRequirements();
             p["inverterRequirements"]["mode"] = "backup";
             // setElectricalPlanScope is given the whole project, so the backup mode is written
             // first and is part of what it sees.
             p["electricalDesign"] = setElectricalPlanScope(p, true);
         },
         [](WorkspaceScreen& s) {
             openFinding(s, QStringLiteral("Ersatzstrom: Herstellerkonzept / Schaltbild mit Dokumentstand ergänzen."));
         },
         10,
         [](WorkspaceScreen& s) -> QWidget* { return planPage(s) ? planPage(s)->backupCard() : nullptr; },
         [](WorkspaceScreen& s) -> QWidget* {
             return planPage(s) ? inputOf(planPage(s)->planField("backup.source")) : nullptr;
         }},
        {"storage choice in the battery card at the foot of Verschaltung",
         [](Json& p) {
             p["battery"]["enabled"] = true;
             // Leaves the battery switched on but without any chosen device, which is the state
             // that the finding calls an assumption.
             p.erase("batterySelection");
         },
         [](WorkspaceScreen& s) { openFinding(s, QStringLiteral("Speicher nur als Annahme")); },
         2,
         [](WorkspaceScreen& s) -> QWidget* { return batteryCard(s); },
         [](WorkspaceScreen& s) -> QWidget* {
             // The labelled combo is a wrapper; the focus sits on the combo box within it.
             return batteryCard(s) ? batteryCard(s)->batteryChoice()->comboBox() : nullptr;
         }},
        {"shared building supply check, inside the closed group of the input form",
         [](Json& p) {
             // Since C++17 the right side of an assignment is evaluated first, so
             // defaultGgvSection sees the project before this line touches its "ggv" entry.
             p["ggv"] = defaultGgvSection(p);
             raiseSchemaVersion(p);
         },
         [](WorkspaceScreen& s) {
             openFinding(s, QStringLiteral("GGV: Aufteilungsschlüssel und Marktkommunikation geklärt"));
         },
         3,
         [](WorkspaceScreen& s) -> QWidget* { return s.findChild<GgvForm*>(); },
         [](WorkspaceScreen& s) -> QWidget* {
             auto* form = s.findChild<GgvForm*>();
             return form ? form->check("allocation") : nullptr;
         }},
        {"mounting return review, inside the closed group of the hand-over page",
         [](Json& p) {
             // Set before the fingerprints are taken, so they are computed on the project with its
             // final version number.
             p["schemaVersion"] = kLatestSchemaVersion;
             // Both fingerprints come from the same state of the project, so the return matches
             // the plan it was made for, and "reviewed": false is what stays open. The checksum is
             // 64 characters long because a SHA-256 value in hexadecimal has that length.
             p["mountingExchange"] = Json{{"version", 1},
                                          {"provider", "Gestellbau"},
                                          {"source", "Rückgabe.json"},
                                          {"receivedAt", "2026-03-01T10:00:00Z"},
                                          {"baseFingerprint", mountingFingerprint(p)},
                                          {"appliedFingerprint", mountingFingerprint(p)},
                                          {"responseSha256", std::string(64, 'c')},
                                          {"reviewed", false},
                                          {"documents", Json::array()}};
         },
         [](WorkspaceScreen& s) { openFinding(s, QStringLiteral("Montagerückgabe prüfen")); },
         8,
         [](WorkspaceScreen& s) -> QWidget* { return handover(s) ? handover(s)->mountingBlock() : nullptr; },
         [](WorkspaceScreen& s) -> QWidget* {
             // The box is found by its full caption in the whole screen. The two literals below
             // are joined by the compiler into one text, so the blank at the end of the first
             // belongs to the caption.
             for (QCheckBox* box : s.findChildren<QCheckBox*>()) {
                 if (box->text() == QStringLiteral("Montagebelegung, Stückliste und erforderliche Nachweise fachlich "
                                                   "geprüft"))
                     return box;
             }
             return nullptr;
         }},
        {"grid reference of the ground site evidence on the project page",
         [](Json& p) {
             p["system"]["installationType"] = "ground";
             // The default evidence carries no answer from the grid operator, and the ground
             // installation type set above makes the project one that needs it.
             p["groundSite"] = defaultGroundSiteEvidence();
         },
         [](WorkspaceScreen& s) { openFinding(s, QStringLiteral("Anschlussauskunft offen")); },
         0,
         [](WorkspaceScreen& s) -> QWidget* { return s.findChild<GroundSiteEvidenceSection*>(); },
         [](WorkspaceScreen& s) -> QWidget* {
             auto* evidence = s.findChild<GroundSiteEvidenceSection*>();
             return evidence ? evidence->field("gridReference")->lineEdit() : nullptr;
         }},
        {"manual feed-in tariff, from the snack bar of a refused rate",
         [](Json& p) {
             p["planningWorkflow"] = defaultPlanningWorkflow(true);
             // The first day after the last EEG period of the reference data.
             p["system"]["commissioningDate"] = "2028-02-01";
         },
         [this](WorkspaceScreen& s) {
             s.selectWorkspaceSection(3);
             vantero::testing::settleEvents();
             s.calculateButton()->click();
             // The calculation's answer reaches the screen through the dispatcher, so the test has
             // to run it until the snack bar is there. Looking for the bar straight after the
             // click would find null.
             ASSERT_TRUE(dispatcher->runUntil([&] { return currentSnackBar(&s) != nullptr; }));
             vantero::testing::settleEvents();
             auto* jump = currentSnackBar(&s)->findChild<QPushButton*>(QStringLiteral("snackBarAction"));
             ASSERT_NE(jump, nullptr);
             // Checks the caption before the click, so that a snack bar for some other refusal
             // cannot pass for this one.
             ASSERT_EQ(jump->text(), QStringLiteral("Zur Einspeisevergütung"));
             // Starting from section 0 also means that the expected section 3 can come only from
             // the jump.
             s.selectWorkspaceSection(0);  // the planner may have walked on meanwhile
             jump->click();
         },
         3,
         [](WorkspaceScreen& s) { return anchoredCard(s, QStringLiteral("economics.manualTariffEnabled")); },
         [](WorkspaceScreen& s) { return anchoredInput(s, QStringLiteral("economics.manualTariffEnabled")); }},
        {"operating rules source, from \"Fortsetzen\" on Verschaltung",
         switchOnUnconfirmedOperatingRules,
         [](WorkspaceScreen& s) {
             s.selectWorkspaceSection(2);
             vantero::testing::settleEvents();
             QLabel* line = nullptr;
             // Several pages can carry a line of this name, and findChildren also returns hidden
             // ones. Only the visible line belongs to the page the user is looking at.
             for (QLabel* l : s.findChildren<QLabel*>(QStringLiteral("progressLeadLine")))
                 if (l->isVisible()) line = l;
             ASSERT_NE(line, nullptr);
             ASSERT_EQ(line->text(), QStringLiteral("Nächster Schritt: Verbrauch und Kosten"));
             for (QPushButton* b : s.findChildren<QPushButton*>(QStringLiteral("progressLeadButton")))
                 if (b->isVisible()) b->click();
         },
         3, [](WorkspaceScreen& s) -> QWidget* { return operatingRules(s) ? operatingRules(s)->group() : nullptr; },
         operatingRulesSource},
        {"operating rules source, from a refused calculation on Ergebnis",
         switchOnUnconfirmedOperatingRules,
         [](WorkspaceScreen& s) {
             // The calculation is started from section 5 and must end on section 3, so the refusal
             // has to change the page as well as set the focus.
             s.selectWorkspaceSection(5);
             vantero::testing::settleEvents();
             s.calculateButton()->click();
         },
         3, [](WorkspaceScreen& s) -> QWidget* { return operatingRules(s) ? operatingRules(s)->group() : nullptr; },
         operatingRulesSource},
        {"storage card at the foot of Verschaltung, from a calculation its pair check refuses",
         [](Json& p) {
             p["planningWorkflow"] = defaultPlanningWorkflow(true);
             p["battery"]["enabled"] = true;
             // Both ids name nothing in the catalogue, so a selection is present but its pair
             // cannot be confirmed. This differs from the earlier storage landing, where the
             // selection is missing altogether.
             p["batterySelection"] = Json{{"inverterId", "nicht-im-katalog"},
                                          {"batteryId", "nicht-im-katalog"},
                                          {"conditionsConfirmed", false}};
         },
         [this](WorkspaceScreen& s) {
             s.selectWorkspaceSection(5);
             vantero::testing::settleEvents();
             s.calculateButton()->click();
             // Waits for the change of section itself, since the pair check answers only once the
             // dispatcher runs. Without this the checks could still see section 5.
             ASSERT_TRUE(dispatcher->runUntil([&] { return s.sectionIndex() == 2; }));
         },
         2, [](WorkspaceScreen& s) -> QWidget* { return batteryCard(s); },
         [](WorkspaceScreen& s) -> QWidget* {
             return batteryCard(s) ? batteryCard(s)->batteryChoice()->comboBox() : nullptr;
         }},
        {"commissioning month of the input form, from a refused calculation",
         [](Json& p) {
             p["planningWorkflow"] = defaultPlanningWorkflow(true);
             p["system"]["commissioningDate"] = "";
         },
         [](WorkspaceScreen& s) {
             s.selectWorkspaceSection(5);
             vantero::testing::settleEvents();
             s.calculateButton()->click();
         },
         3,
         [](WorkspaceScreen& s) { return anchoredCard(s, QStringLiteral("system.commissioningDate")); },
         [](WorkspaceScreen& s) { return anchoredInput(s, QStringLiteral("system.commissioningDate")); }},
    };
    for (const Landing& landing : landings) {
        SCOPED_TRACE(landing.name);
        // The first turn uses the controller from SetUp. Every later turn finds the pointer empty,
        // because the turn before moved it into its model, and starts a new one.
        if (!controller) start();
        // A copy, so that one landing's changes do not reach the example project.
        Json project = controller->referenceData()["exampleProject"];
        landing.prepare(project);
        // Loads the project when it is fully prepared and before the screen is made, so the screen
        // is built from the finished state and not from a series of edits.
        controller->replaceCurrentProject(project);
        // Takes over the controller for this turn. The model is declared before the screen and so
        // is destroyed after it, which the screen needs because it refers to the model.
        ControllerModel model(std::move(controller));
        WorkspaceScreen screen(model);
        {
            // A fixed window size keeps the result repeatable: whether a card fits the view and
            // how far the page must scroll both depend on it.
            screen.resize(1280, 800);
            screen.show();
            screen.activateWindow();
            vantero::testing::settleEvents();

            landing.jump(screen);
            waitForScroll();
            EXPECT_EQ(screen.sectionIndex(), landing.section);
            QWidget* card = landing.card(screen);
            QWidget* focus = landing.focus(screen);
            // ASSERT returns from the test body, so a missing card or control also ends the
            // landings after this one. The section above is only an EXPECT, which lets a wrong
            // page be reported together with what is missing on it.
            ASSERT_NE(card, nullptr);
            ASSERT_NE(focus, nullptr);
            QScrollArea* area = screen.pageArea();
            // The view ends above the hint banner at its foot.
            const QRect view = area->viewport()->rect();
            // The hint banner must be up after every jump of the table, whatever started it.
            auto* banner = screen.findChild<QFrame*>(QStringLiteral("jumpBanner"));
            ASSERT_NE(banner, nullptr);
            ASSERT_TRUE(banner->isVisible());
            // Seen: the banner covered the planner's "Randabstand (m)". It
            // stands below the view, so it covers no control of the page.
            const QRect bannerOnScreen(banner->mapToGlobal(QPoint()), banner->size());
            EXPECT_FALSE(bannerOnScreen.intersects(QRect(area->viewport()->mapToGlobal(QPoint()), view.size())))
                << banner->mapToGlobal(QPoint()).y() << " im Bild bis "
                << area->viewport()->mapToGlobal(QPoint(0, view.height())).y();
            // The whole card where it fits, the field to mend always.
            if (card->height() <= view.height()) {
                EXPECT_TRUE(view.contains(inViewport(area, card))) << area->verticalScrollBar()->value();
            }
            EXPECT_TRUE(view.contains(inViewport(area, focus))) << area->verticalScrollBar()->value();
            // Asks the window for its own focus widget and not the application, so the answer does
            // not depend on the offscreen window being the active one.
            EXPECT_EQ(screen.focusWidget(), focus);
            // Pictures are saved only when this variable names a directory. The file number is the
            // row's index in the table, starting at 0, so a row inserted in the middle renumbers
            // the pictures after it.
            const QString shots = qEnvironmentVariable("VANTERO_SCREENSHOT_DIR");
            if (!shots.isEmpty())
                screen.grab().save(QDir(shots).filePath(QStringLiteral("jump-%1.png").arg(&landing - landings)));
        }
    }
}

// The agri-PV plan and an area's lower edge typed where the screens ask for
// them raise the area's finding, and its "Öffnen" lands on the lower edge
// in the planner; the plan's own open texts land on the agri-PV card.
TEST_F(JumpLanding, AnAreaBelowTheAgriPvClearanceIsFoundAndOpensItsLowerEdge) {
    // Works with two areas so that the jump has to choose one: only the second is ever set too
    // low, while the planner opens on the first. The lower edge goes from 1.5 m to 0.8 m and then
    // to 0.9 m against a clearance of 0.9 m.
    Json project = controller->referenceData()["exampleProject"];
    project["system"]["installationType"] = "ground";
    project["groundSite"] = defaultGroundSiteEvidence();
    project["planner"] = defaultPlannerSection();
    const Json area = parseJson(R"({"id": "f1", "name": "Feld Süd",
        "polygon": [[52.518, 13.405], [52.518, 13.408], [52.5195, 13.408], [52.5195, 13.405]],
        "tilt": 20, "azimuth": 0, "mounting": "ground", "rowGap": 3.0, "lowerEdgeM": 1.5,
        "table": {"columns": 4, "rows": 2, "gap": 0.5}})");
    // A copy of the first area in which only id, name and polygon are replaced, so both start with
    // a lower edge of 1.5 m.
    Json second = area;
    second["id"] = "f2";
    second["name"] = "Feld Nord";
    // Lies north of the first area: that one ends at latitude 52.5195 and this one begins at
    // 52.52, some 55 m further on, so the two do not overlap.
    second["polygon"] = parseJson("[[52.52, 13.405], [52.52, 13.408], [52.5215, 13.408], [52.5215, 13.405]]");
    // The order counts: the second area gets index 1, on which the path
    // "planner.roofs.1.lowerEdgeM" and the selection below rely.
    project["planner"]["roofs"] = Json::array({area, second});
    raiseSchemaVersion(project);
    controller->replaceCurrentProject(project);
    ControllerModel model(std::move(controller));
    WorkspaceScreen screen(model);
    screen.resize(1280, 800);
    screen.show();
    screen.activateWindow();
    vantero::testing::settleEvents();
    // The finding's title is the area's name followed by the fixed text, so it tells the two areas
    // apart and can be compared whole.
    const std::string finding = std::string("Feld Nord") + kAgriPvAreaShort;
    // Reads the project anew on each call, so the same check serves before and after every edit.
    const auto found = [&] {
        const std::vector<std::string> missing = missingPlanningInputs(model.project());
        return std::find(missing.begin(), missing.end(), finding) != missing.end();
    };

    screen.selectWorkspaceSection(0);
    vantero::testing::settleEvents();
    auto* evidence = screen.findChild<GroundSiteEvidenceSection*>();
    ASSERT_NE(evidence, nullptr);
    evidence->agriPvEditor()->enabledSwitch()->click();
    vantero::testing::settleEvents();
    // The section is looked up again and not taken from the pointer above, so the line holds even
    // if the switch has rebuilt it. The text is typed with a German decimal comma.
    test::retypeNumberField(screen.findChild<GroundSiteEvidenceSection*>()->agriPvEditor()->field("clearanceM"), "0,9");
    vantero::testing::settleEvents();
    // Shows that the typed "0,9" has reached the project as the number 0.9 and does not merely
    // stand in the field.
    EXPECT_EQ(model.project()["groundSite"]["agri"]["clearanceM"], Json(0.9));
    EXPECT_FALSE(found()) << "1,5 m keeps 0,9 m";

    // The second area, chosen in its list as the user does.
    const QString lowerEdge = QStringLiteral("planner.roofs.1.lowerEdgeM");
    screen.selectWorkspaceSection(1);
    vantero::testing::settleEvents();
    auto* planner = qobject_cast<PlannerPage*>(screen.pageFrame()->page());
    ASSERT_NE(planner, nullptr);
    // The second area has to be selected before its field is looked up, because the planner shows
    // the fields of the selected item.
    runPlannerEdit(*planner->state(), [&] { selectPlannerItem(*planner->state(), false, 1); });
    vantero::testing::settleEvents();
    // The cast also gives null when the path leads to some other kind of widget, and the next line
    // catches both cases.
    auto* field = qobject_cast<GermanNumberField*>(findJumpPlace(screen.pageFrame()->page(), lowerEdge));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->labelText(), QStringLiteral("Modulunterkante über der Fläche (m)"));
    test::retypeNumberField(field, "0,8");
    vantero::testing::settleEvents();
    // Now 0.8 m is below the required 0.9 m, so the finding for this area must appear. It is
    // asserted, as the jump that follows needs it.
    EXPECT_EQ(model.project()["planner"]["roofs"][1]["lowerEdgeM"], Json(0.8));
    ASSERT_TRUE(found());

    // The planner opens again on its first area: the jump selects the second.
    openFinding(screen, QString::fromStdString(finding));
    waitForScroll();
    EXPECT_EQ(screen.sectionIndex(), 1);
    // The planner was left and opened again, so the earlier pointer is not reused and the field is
    // looked up anew.
    field = qobject_cast<GermanNumberField*>(findJumpPlace(screen.pageFrame()->page(), lowerEdge));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(screen.focusWidget(), field->lineEdit());
    QScrollArea* pageArea = screen.pageArea();
    // Asks only that a part of the line edit is in view, which is less strict than the table test
    // above.
    EXPECT_TRUE(pageArea->viewport()->rect().intersects(inViewport(pageArea, field->lineEdit())));
    auto* banner = screen.findChild<QFrame*>(QStringLiteral("jumpBanner"));
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->isVisible());
    // Mended there, the hint goes; it does not turn into the next finding.
    test::retypeNumberField(field, "0,9");
    vantero::testing::settleEvents();
    EXPECT_FALSE(found());
    EXPECT_FALSE(banner->isVisible())
        << screen.findChild<QLabel*>(QStringLiteral("jumpBannerText"))->text().toStdString();

    // With the clearance met, what is left are the gaps in the plan's own texts. They lead to the
    // project page, section 0, and not to the planner.
    openFinding(screen, QString::fromUtf8(kAgriPvOpenTexts));
    waitForScroll();
    EXPECT_EQ(screen.sectionIndex(), 0);
    auto* agri = screen.findChild<AgriPvEditor*>();
    ASSERT_NE(agri, nullptr);
    EXPECT_EQ(screen.focusWidget(), agri->field("use")->lineEdit());
}

namespace {

// A named project on which the planning steps are walked. The function gets the example as const
// and returns a project of its own, so the roads cannot affect one another; the name appears in
// the failure messages.
struct StepRoad {
    const char* name;
    std::function<Json(const Json& example)> project;
};

// Every step of the planning overview, each opened as "Fortsetzen" opens it.
const StepRoad kStepRoads[] = {
    {"Beispielhaus", [](const Json& example) { return example; }},
    {"Beispielhaus ohne Standort",
     [](const Json& example) {
         Json p = example;
         // Takes away the coordinates only; the other entries of the location stay as they are.
         p["location"].erase("lat");
         p["location"].erase("lon");
         return p;
     }},
    {"Beispielhaus mit offenen Kosten",
     [](const Json& example) {
         Json p = example;
         p["planningWorkflow"] = defaultPlanningWorkflow(false);
         p["economics"]["priceReview"] = "";
         return p;
     }},
    // Seen: the roof step asked for the customer's address and "Fortsetzen"
    // focused the roof check's source, on every page.
    {"Kundenplanung ohne Straße",
     [](const Json& example) {
         Json p = example;
         p["planningWorkflow"] = defaultPlanningWorkflow(false);
         p["meta"]["customerStreet"] = "";
         return p;
     }},
    {"GGV-Projekt",
     [](const Json& example) {
         Json p = example;
         p["ggv"] = defaultGgvSection(p);
         // Switches the section on explicitly, while the landing in the table above takes the
         // default section as it comes.
         p["ggv"]["enabled"] = true;
         return p;
     }},
    {"Freiflächenpark", test::parkRoadProject},
    {"Beispielhaus mit Betriebsregeln ohne Bestätigung",
     [](const Json& example) {
         Json p = example;
         // The helper edits in place, so it is given a copy, as the example itself is const.
         switchOnUnconfirmedOperatingRules(p);
         return p;
     }},
};

}  // namespace

// "Fortsetzen" always goes somewhere: every planning step, opened from each
// page, brings its place into view and focuses a control of that place.
TEST_F(JumpLanding, EveryPlanningStepLandsOnItsPlaceWithAControlFocused) {
    // Collects what goes wrong as text and checks it once at the end, so one run lists every step
    // that misses its place. This is why the checks in the loop add a line and continue where
    // other tests would assert.
    std::vector<std::string> findings;
    for (const StepRoad& road : kStepRoads) {
        if (!controller) start();
        controller->replaceCurrentProject(road.project(controller->referenceData()["exampleProject"]));
        ControllerModel model(std::move(controller));
        // One screen serves all steps of a road, so each jump starts from whatever the one before
        // it left open, scrolled and focused.
        WorkspaceScreen screen(model);
        screen.resize(1366, 768);
        screen.show();
        screen.activateWindow();
        vantero::testing::settleEvents();
        // Taken once per road before the first jump. The jumps only move the view and edit
        // nothing, so the list stays valid through the loop.
        const Json steps = planningProgressSteps(model.project(), 0, model.hasResult());
        // Fixes the number of steps, so that a step added to or dropped from the overview is
        // noticed here.
        ASSERT_EQ(steps.size(), 7u);
        for (const Json& step : steps) {
            const std::string where = std::string(road.name) + " · " + step["id"].get<std::string>();
            const std::string reason = step["reason"].get<std::string>();
            const std::string target = step["target"].get<std::string>();
            const int route = step["route"].get<int>();
            // Starts once from the project page and once from the step's own page. The second is
            // the case where no change of page helps and the jump has to scroll and focus by
            // itself. For a step with route 0 both starts are the same.
            for (int from : {0, route}) {
                screen.selectWorkspaceSection(from);
                vantero::testing::settleEvents();
                // Calls the page frame directly, as the button opens only the step that is next,
                // while this test has to reach all of them.
                screen.pageFrame()->openPlanningStep(route, reason, target);
                waitForScroll();
                const std::string at = where + " (von Abschnitt " + std::to_string(from) + ")";
                // A missing input is mended on the page it is typed on.
                const int page =
                    targetForMissingInput(model.project(), reason).empty() ? route : stepForMissingInput(model.project(), reason);
                // On a wrong page the search for the place would only add a second message about
                // the same miss, so the step ends here.
                if (screen.sectionIndex() != page) {
                    findings.push_back(at + ": Abschnitt " + std::to_string(screen.sectionIndex()));
                    continue;
                }
                // The target of the missing input goes before the step's own target, in line with
                // the choice of page above. The step's target serves only when the reason names no
                // missing input.
                std::string path = targetForMissingInput(model.project(), reason);
                if (path.empty()) path = target;
                QWidget* place = findJumpPlace(screen.pageFrame()->page(), QString::fromStdString(path));
                if (!place) {
                    findings.push_back(at + ": kein Ort für " + path);
                    continue;
                }
                // The planner's placing buttons wait while a park's layout runs:
                // the row is shown, but holds nothing to focus yet.
                if (path == "planner.layout" && !place->findChild<QPushButton*>()->isEnabled()) continue;
                QWidget* focus = screen.focusWidget();
                QWidget* card = jumpCardOf(place);
                // Accepts the place itself, a control inside it, or a control elsewhere in its
                // card. Equality is tested separately because isAncestorOf is false for the widget
                // itself, and card can be null.
                const bool inPlace = focus && (focus == place || place->isAncestorOf(focus) ||
                                               (card && card->isAncestorOf(focus)));
                if (!inPlace) {
                    findings.push_back(at + ": Fokus nicht am Ort " + path + " (" +
                                       (focus ? focus->metaObject()->className() : "kein Fokus") + ")");
                    continue;
                }
                QScrollArea* area = screen.pageArea();
                // Starts from the whole viewport and is cut short only when the banner is a child
                // of the viewport and so lies over the page. With the banner's top at y 640 the
                // view then ends at 639, as the bottom of a QRect is its last row inside.
                QRect view = area->viewport()->rect();
                auto* banner = screen.findChild<QFrame*>(QStringLiteral("jumpBanner"));
                if (banner && banner->isVisible() && banner->parentWidget() == area->viewport())
                    view.setBottom(banner->y() - 1);
                if (!view.contains(inViewport(area, focus)))
                    findings.push_back(at + ": Fokus außer Sicht bei " +
                                       std::to_string(inViewport(area, focus).y()));
            }
        }
    }
    // Joins the messages into a single failure text, one step per line.
    std::string all;
    for (const std::string& f : findings) all += "\n" + f;
    EXPECT_TRUE(findings.empty()) << findings.size() << " Schritte ohne Ort:" << all;
}

// Seen: "Fortsetzen" on the page its step names did nothing. Clicked on
// every page of each road, it lands on the next step's place.
TEST_F(JumpLanding, FortsetzenOnEveryPageFocusesTheNextStepsPlace) {
    for (const StepRoad& road : kStepRoads) {
        SCOPED_TRACE(road.name);
        if (!controller) start();
        controller->replaceCurrentProject(road.project(controller->referenceData()["exampleProject"]));
        ControllerModel model(std::move(controller));
        WorkspaceScreen screen(model);
        screen.resize(1366, 768);
        screen.show();
        screen.activateWindow();
        vantero::testing::settleEvents();
        // Asks for the next step in the same way the overview's data is built, so the expected
        // place follows from the project and is not written down per road.
        const Json next = nextPlanningStep(planningProgressSteps(model.project(), 0, model.hasResult()));
        const std::string reason = next["reason"].get<std::string>();
        std::string path = targetForMissingInput(model.project(), reason);
        // Has to be worked out while path is still the missing input's own target, because the
        // next line fills an empty path with the step's target.
        const int page = path.empty() ? next["route"].get<int>() : stepForMissingInput(model.project(), reason);
        if (path.empty()) path = next["target"].get<std::string>();
        // The step's own route comes last: there the button is pressed on the very page that the
        // step names. If that route is 0 or 3, the page is simply tried twice.
        for (int section : {0, 3, next["route"].get<int>()}) {
            SCOPED_TRACE(section);
            screen.selectWorkspaceSection(section);
            vantero::testing::settleEvents();
            QPushButton* button = nullptr;
            for (QPushButton* b : screen.findChildren<QPushButton*>(QStringLiteral("progressLeadButton")))
                if (b->isVisible()) button = b;
            // Every page tried here must show a button of this name, so its absence is an error
            // and not a reason to skip.
            ASSERT_NE(button, nullptr);
            // A button with another caption offers something other than going on to the step, so
            // this page has nothing to check.
            if (button->text() != QStringLiteral("Fortsetzen")) continue;
            button->click();
            waitForScroll();
            EXPECT_EQ(screen.sectionIndex(), page);
            QWidget* place = findJumpPlace(screen.pageFrame()->page(), QString::fromStdString(path));
            ASSERT_NE(place, nullptr) << path;
            QWidget* focus = screen.focusWidget();
            ASSERT_NE(focus, nullptr) << path;
            QWidget* card = jumpCardOf(place);
            // The same rule as in the test of all steps: the focus may be on the place, inside it,
            // or anywhere in the card around it.
            EXPECT_TRUE(place == focus || place->isAncestorOf(focus) || (card && card->isAncestorOf(focus)))
                << path << " " << focus->metaObject()->className();
            // It is enough that part of the control is in view; the stricter test that it is
            // wholly visible belongs to the tests above.
            EXPECT_TRUE(screen.pageArea()->viewport()->rect().intersects(inViewport(screen.pageArea(), focus)));
        }
    }
}
