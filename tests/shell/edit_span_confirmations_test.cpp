// Every confirmation under the keystrokes of the editors that hold what it
// vouches for, over the real workspace screen on fixture projects: each
// value typed again key by key, then Tab, keeps the confirmation and every
// byte of the document; a real change ends it and the snack bar names it;
// "Rückgängig" brings the document and the field back.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QTimer>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "consumption/consumption_timeline.hpp"
#include "consumption/ggv_section.hpp"
#include "consumption/operating_rules.hpp"
#include "controller_screen.hpp"
#include "design/electrical_yield_settings.hpp"
#include "design/electrician_plan_defaults.hpp"
#include "design/optimizer_planning.hpp"
#include "document/mounting_status.hpp"
#include "layout/layout_adoption.hpp"
#include "layout/planner_fixture.hpp"
#include "layout/planner_layout.hpp"
#include "engine/electrical/pv_response_settings.hpp"
#include "engine/energy/price_status.hpp"
#include "geodata/terrain_model.hpp"
#include "layout/terrain_grid.hpp"
#include "document/planning_purpose.hpp"
#include "electrician_plan/cabinet_assessment.hpp"
#include "electrician_plan/ui/electrician_plan_workspace.hpp"
#include "electrician_plan/ui/metering_concept_advisor.hpp"
#include "parks/ground_site.hpp"
#include "planner/planner_screen_state.hpp"
#include "planner/ui/planner_page.hpp"
#include "parks/ground_site_review.hpp"
#include "results/analysis_workspace.hpp"
#include "results/yield_uncertainty_edits.hpp"
#include "shell/feedback.hpp"
#include "shell/form_cards.hpp"
#include "shell/german_number_field.hpp"
#include "shell/labelled_combo.hpp"
#include "shell/workspace_page_frame.hpp"
#include "single_line/metering_stamp.hpp"
#include "support/ggv_fixture.hpp"
#include "support/park_fixtures.hpp"
#include "workspace/held_confirmations.hpp"

namespace vantero::edit_span_test {
namespace {

using vantero::testing::settleEvents;

// Types into the real screen and compares the project's canonical JSON before and after. Preparing
// functions put a confirmed record into a fixture project; those taking the controller work on the
// project once it is open, mostly for stamps computed from it. The large test runs one table of
// cases on two projects and another on a park: it retypes the shown values, makes one real change,
// then takes it back through the snack bar, on a page or in a dialog. The last test follows a
// single click that ends two confirmations. Inputs, ticks and buttons are found by their shown
// text, so these strings must match the screen's wording.
constexpr int kPlannerSection = 1;
// These numbers are positions passed to selectWorkspaceSection(); cases that name no section use
// -1 and are searched for instead.
constexpr int kWiringSection = 2;
constexpr int kConsumptionSection = 3;
constexpr int kPlanSection = 10;
constexpr int kAnalysisSection = 11;

// Each text serves in up to three places: the list from heldConfirmations(), the quotation in the
// snack bar and the tick inside a dialog. A new wording on the screen has to be followed here.
constexpr const char* kTimeline = "Lastabgrenzung, Zeitfenster, Quellen und gegebenenfalls Wärmeparameter geprüft";
constexpr const char* kRules = "Tarif, Reserve und täglich verschiebbare Anteile geprüft";
constexpr const char* kMetering = "Freigabe des konkreten Messkonzepts liegt vor";
constexpr const char* kCabinet = "Schrankbewertung für diesen Stand dokumentiert";
constexpr const char* kHandover = "Hinweise geprüft · Übergabestand bestätigt";
constexpr const char* kSiteBoundary = "Grenzen, Ausschlussflächen und Wege geprüft";
constexpr const char* kSiteUse = "Nutzung für diese Flächen geklärt";
constexpr const char* kSiteGrid = "Anschlussauskunft für diesen Standort geprüft";
constexpr const char* kAgri = "Landwirtschaftliche Nutzungsvorgaben und Wege geprüft";
constexpr const char* kPrices = "Anlagenpreise vollständig erfasst und geprüft";
constexpr const char* kOptimizer = "Herstellergrenzen, Zubehör und Kompatibilität der gewählten Geräte geprüft";
constexpr const char* kDevices = "Gerätezuordnung, Zellaufbau, Kennlinien, Temperatur- und Verlustannahmen geprüft";
constexpr const char* kCombinations = "Suchraum und vollständige Kostenannahmen geprüft";
constexpr const char* kRoutes = "Koordinaten, Korridore, Stationsflächen und Kosten geprüft";
constexpr const char* kUncertainty = "Wetterbasis, Budget und Abhängigkeiten fachlich geprüft";
constexpr const char* kPvResponse = "Modulzuordnung, Parameter und verbleibende Verlustansätze geprüft";
constexpr const char* kBatteryConditions = "Firmware, Modulanzahl und erforderliches Zubehör am konkreten System geprüft";
// The planner's area ticks, of the area "Dach f1".
constexpr const char* kBifacial = "Modul, Untergrund und Verluste geprüft · Dach f1";
// This is kPvResponse with the area's name added. holds() with this text finds only the area's
// tick, while kPvResponse would also accept it.
constexpr const char* kAreaResponse = "Modulzuordnung, Parameter und verbleibende Verlustansätze geprüft · Dach f1";
constexpr const char* kTracker = "Trackergeometrie und Schwenkbereich geprüft · Dach f1";
constexpr const char* kMounting = "Montagebelegung, Stückliste und erforderliche Nachweise fachlich geprüft";
constexpr const char* kTerrain = "Quelle, Höhenbezug, Genauigkeit und Modellabdeckung geprüft";
constexpr const char* kParkInputs = "Eingaben und Verlustabgrenzung anhand der Quellen geprüft";

// A tick of one area counts under its label with the area's name.
bool holds(const Json& project, const char* label) {
    const std::vector<std::string> held = heldConfirmations(project);
    return std::any_of(held.begin(), held.end(), [label](const std::string& shown) {
        // rfind() from position 0 tests the beginning only. The separator belongs to the compared
        // text, so "A" matches "A" and "A · Dach f1" but not "A und B".
        return shown == label || shown.rfind(std::string(label) + " · ", 0) == 0;
    });
}

// A plan with its metering concept approved for the project as it is.
void approveMetering(Json& project) {
    Json plan = defaultElectricalDesign();
    plan["enabled"] = true;
    plan["version"] = 2;
    // A project with shared supply enabled gets the "ggv" concept, any other "surplus", so the
    // approved concept fits the project it is stored in.
    plan["metering"] = jsonAt(jsonAt(project, "ggv"), "enabled") == Json(true) ? "ggv" : "surplus";
    plan["gridOperator"] = "Netze BW";
    plan["meteringReference"] = "MK-4711";
    plan["meteringApproved"] = true;
    project["electricalDesign"] = plan;
    // The stamp comes last, since it is computed from the project with the plan already in it.
    // Whoever changes the plan after this call has to compute it again.
    project["electricalDesign"]["meteringStamp"] = computeMeteringStamp(project);
}

// A documented cabinet assessment for the plan as it is.
void documentCabinet(Json& project) {
    // An existing plan is kept, so an approval stored by approveMetering() survives; only a
    // project without a plan gets the default one.
    if (!jsonAt(project, "electricalDesign").is_object()) project["electricalDesign"] = defaultElectricalDesign();
    project["electricalDesign"]["enabled"] = true;
    Json record = readCabinetAssessment(project);
    record["status"] = "adequate";
    record["findings"] = "Zählerplatz frei, Belastbarkeit ausreichend";
    record["source"] = "Prüfprotokoll 12/2026";
    record["reviewer"] = "M. Berger";
    record["date"] = "2026-03-02";
    project["electricalDesign"]["cabinetAssessment"] = record;
    // The record is stored before its stamp is computed, because the function reads it from the
    // project.
    project["electricalDesign"]["cabinetAssessment"]["stamp"] = computeCabinetAssessmentStamp(project);
}

// This confirmation consists of the record's own flag and its source; no stamp is stored beside
// it.
void confirmTimeline(Json& project) {
    Json record = defaultTimelineRecord();
    record["source"] = "Betreiberangaben März 2026";
    record["confirmed"] = true;
    project["consumption"]["timeline"] = record;
}

void confirmRules(Json& project) {
    Json rules = defaultOperatingRules();
    rules["source"] = "Tarifblatt 2026";
    // A target other than 0 gives the field a real value to retype, and the change to 14 in the
    // table then differs from it.
    rules["peakTargetKw"] = 12;
    rules["confirmed"] = true;
    project["consumption"]["management"] = rules;
}

void confirmPrices(Json& project) {
    // The price is set before the review is given, so the review is made on the final amounts.
    project["economics"]["investBattery"] = 6000;
    confirmPriceReview(project);
}

void confirmOptimizer(Json& project) {
    // The optimizer's settings live inside the yield block. The block must be written first:
    // stored afterwards, it would replace them.
    project["system"]["electricalYield"] = currentElectricalYieldSettings(project);
    Json settings = currentOptimizerSettings(project);
    settings["manufacturer"] = "Tigo";
    settings["source"] = "Datenblatt TS4 2026";
    settings["confirmed"] = true;
    project["system"]["electricalYield"]["optimizer"] = settings;
}

// Both sources are filled because the case retypes both fields; an empty one would have no
// keystrokes to test.
void confirmDevices(Json& project) {
    Json settings = currentElectricalYieldSettings(project);
    settings["thermalSource"] = "Herstellerangabe 2026";
    settings["lossSource"] = "Leitungsberechnung März 2026";
    settings["confirmed"] = true;
    project["system"]["electricalYield"] = settings;
}

void confirmCombinations(Json& project) {
    Json job = defaultOptimizationJob();
    job["source"] = "Angebot 2026-114";
    job["confirmed"] = true;
    // Created only when it is missing, so studies already stored in the workspace are not lost.
    if (!jsonAt(project, "analysisWorkspace").is_object()) project["analysisWorkspace"] = defaultAnalysisWorkspace();
    project["analysisWorkspace"]["optimization"] = job;
}

// Uses the same workspace object as the combination comparison, under a key of its own.
void confirmRoutes(Json& project) {
    Json study = defaultRouteStudy();
    study["source"] = "Vermessung 2026";
    study["confirmed"] = true;
    if (!jsonAt(project, "analysisWorkspace").is_object()) project["analysisWorkspace"] = defaultAnalysisWorkspace();
    project["analysisWorkspace"]["routing"] = study;
}

// Stored at the top level of the project, unlike the studies kept in the analysis workspace.
void confirmUncertainty(Json& project) {
    Json record = defaultYieldUncertainty();
    record["source"] = "DWD 1991–2020";
    record["confirmed"] = true;
    project["yieldUncertainty"] = record;
}

// The park's agricultural use, with its review given once the park is open.
void planAgri(Json& project) {
    // Only the inputs are written here. Without reviewAgri() the confirmation is not yet given,
    // which is why its case carries both functions.
    Json agri = defaultAgriPvRecord();
    agri["enabled"] = true;
    agri["use"] = "Grünland, Schafbeweidung";
    agri["reference"] = "Nutzungsplan 03/2026";
    project["groundSite"]["agri"] = agri;
}

void reviewAgri(WorkspaceController& c) {
    // Written straight into the open project, so the controller has to be told by the next call.
    // The stamp is computed from that same project.
    c.project()["groundSite"]["agri"]["review"] = computeAgriPvReviewStamp(c.project());
    c.markProjectChanged(false);
}

// The project-wide block; confirmAreaResponse() stores one of the same build on a single roof.
void confirmPvResponse(Json& project) {
    Json block = defaultPvResponse();
    block["enabled"] = true;
    block["source"] = "Datenblatt RM-400, Freifeld 2026";
    block["confirmed"] = true;
    project["system"]["pvResponse"] = block;
}

// The shop's released rule for its own pair, under test on the storage
// card with its conditions checked.
void confirmBatteryConditions(WorkspaceController& c) {
    const Json& rules = jsonAt(c.catalog(), "compatibilityRules");
    // The catalog must offer at least one rule. If not, only this helper ends, and the row then
    // fails at its check that the confirmation is held.
    ASSERT_TRUE(rules.is_array() && !rules.empty());
    const Json& rule = rules[0];
    // Both device ids and the stamp are taken from the same rule, the stamp being the rule's whole
    // canonical text.
    c.project()["designChoices"]["battery"] = Json{{"inverterId", rule["inverterId"]},
                                                  {"batteryId", rule["batteryId"]},
                                                  {"inverterFirmware", "WR 2.1"},
                                                  {"batteryFirmware", "BMS 1.4"},
                                                  {"verificationNote", "Inbetriebnahme 03/2026, M. Berger"},
                                                  {"ruleStamp", canonicalJson(rule)},
                                                  {"conditionsConfirmed", true}};
    c.markProjectChanged(false);
}

// That pair adopted into the plan as "Gerätekombination verwenden" stores
// it, with nothing else under test.
void adoptBatteryPair(WorkspaceController& c) {
    confirmBatteryConditions(c);
    // A copy, so it outlives the removal of "designChoices" below.
    Json selection = c.project()["designChoices"]["battery"];
    selection["units"] = 1;
    c.project()["batterySelection"] = selection;
    // With the trial pair gone, only the adopted one can hold the confirmation; otherwise the case
    // could pass on the wrong one.
    c.project().erase("designChoices");
    c.markProjectChanged(false);
}

// The supplier's return matched to the plan as it is, and reviewed.
void reviewMounting(WorkspaceController& c) {
    // The fingerprint is taken from the project as opened. A later change to what it covers ends
    // the review, as the case expects when the module power becomes 455 Wp.
    c.project()["mountingExchange"] = Json{{"reviewed", true}, {"appliedFingerprint", mountingFingerprint(c.project())}};
    c.markProjectChanged(false);
}

// A flat roof of the planner with its bifacial settings checked.
void confirmBifacial(Json& project) {
    // Replaces the whole planner, so the new roof is the first area, and later code reaches it as
    // roofs[0].
    project["planner"] = test::basePlanner();
    // The id "f1" has to fit the "Dach f1" at the end of the area labels above.
    Json roof = test::southRoof("f1", 10, 6, "flat", 12);
    roof["bifacial"] = Json{{"enabled", true},  {"factor", 0.7},
                            {"albedo", 0.2},    {"rearLoss", 0.1},
                            {"source", "Datenblatt RM-400 bifazial 2026"}, {"confirmed", true}};
    project["planner"]["roofs"].push_back(std::move(roof));
    project["planner"]["shadingEnabled"] = true;
    project["planner"]["shadingModel"] = "scene3d";
    project["system"]["installationType"] = "rooftop";
}

// The same area with module parameters of its own, checked.
void confirmAreaResponse(Json& project) {
    // Builds on the bifacial roof, so this area carries two confirmations at once; the label of
    // the case decides which one is followed.
    confirmBifacial(project);
    Json block = defaultPvResponse();
    block["enabled"] = true;
    // The case changes this 26.5 to 27, a small but real difference.
    block["u0"] = 26.5;
    block["cellDeltaT"] = 3.0;
    block["source"] = "Datenblatt RM-400, Flachdach 2026";
    block["confirmed"] = true;
    project["planner"]["roofs"][0]["pvResponse"] = block;
}

// The park's field on a single-axis tracker, its geometry checked, placed
// and adopted: a keystroke on the way drops the placed modules, the same
// value at the end brings them back.
void confirmTracker(Json& project) {
    // planner and roof refer into project. They are no longer used once the last line assigns a
    // new project over it.
    Json& planner = project["planner"];
    planner["shadingEnabled"] = true;
    planner["shadingModel"] = "scene3d";
    Json& roof = planner["roofs"][0];
    roof["mounting"] = "ground";
    roof["tilt"] = 0.0;
    roof["azimuth"] = -90.0;
    roof["table"] = defaultTableGrid();
    roof["rowGap"] = 6.0;
    Json tracker = defaultTrackerRecord();
    tracker["maxAngle"] = 55.0;
    tracker["source"] = "Nachführsystem NX 2026, Höhenplan B";
    tracker["confirmed"] = true;
    roof["tracker"] = tracker;
    // The stamp reads the roof and the planner, so tilt, table, row gap and tracker must all be in
    // place before it is computed.
    roof["tracker"]["review"] = computeTrackerReviewStamp(roof, planner);
    // Placed after the settings are final, then marked ready and adopted, so the project starts
    // with modules that fit its tracker.
    Json placed = recomputePlannerLayout(planner);
    placed["layoutReady"] = true;
    project = adoptLayoutIntoProject(project, placed);
}

// The park's field on module tables over an even slope, its source
// reviewed, placed and adopted as the planner would.
void reviewTerrain(Json& project) {
    // Works on a copy; the project changes only in the last step, when the finished layout is
    // adopted.
    Json planner = project["planner"];
    planner["roofs"][0] = test::withTable(planner["roofs"][0], 4, 2);
    // The first corner of the area serves as origin. It is read after withTable() has returned the
    // roof that will be used.
    const Json base = Json{{"origin", planner["roofs"][0]["polygon"][0]},
                           {"source", "DGM1 NRW, Bearbeitung Büro Kurz"},
                           {"sourceDate", "2025-06-01"},
                           {"datum", "DHHN2016"},
                           {"accuracyM", 0.2},
                           {"horizontalAccuracyM", 0.5}};
    Json terrain = buildTerrainPlane(planner, base, 180.0, 100.0, 3.0);
    // Computed from the finished plane before the "review" entry exists, then stored in it.
    terrain["review"] = computeTerrainStamp(terrain);
    planner["terrain"] = terrain;
    planner["shadingModel"] = "scene3d";
    planner["shadingEnabled"] = true;
    // The layout is recomputed with the terrain already in the planner, so the modules are placed
    // on the slope.
    project = adoptLayoutIntoProject(project, recomputePlannerLayout(planner));
}

// The study carries no confirmation of its own. Its case follows the hand-over review, which
// confirmHandover() gives once the project is open.
void studyDiode(Json& project) {
    Json study = defaultDiodeStudy();
    // Three values, shown in one text box. The case turns the last from 600 into 500, which is the
    // real change.
    study["irradiances"] = Json::array({1000.0, 800.0, 600.0});
    if (!jsonAt(project, "analysisWorkspace").is_object()) project["analysisWorkspace"] = defaultAnalysisWorkspace();
    project["analysisWorkspace"]["diode"] = study;
}

// Has to run after every other preparation, since the review vouches for the project as it is at
// this moment.
void confirmHandover(WorkspaceController& c) {
    c.project()["planningWorkflow"] = confirmPlanningReview(c.project());
    c.markProjectChanged(false);
}

// Gives an empty text when there is no bar, so it can be used in failure messages without a check,
// and a search in it simply finds nothing.
QString saidText(QWidget* screen) {
    QFrame* bar = currentSnackBar(screen);
    if (!bar) return {};
    auto* label = bar->findChild<QLabel*>(QStringLiteral("snackBarText"));
    return label ? label->text() : QString();
}

// The helpers stand in for a user: they find an input by its label, open what hides it, type into
// it and read the notice that follows.
class EditSpanConfirmations : public test::ControllerScreenFixture {
protected:
    void SetUp() override { showScreen(QSize(1366, 768), true); }

    // The input of label on section (-1: the first section that has it),
    // shown: its groups open, scrolled to. A label "#name" is the text box
    // of that object name.
    QWidget* shownField(int section, const QString& label) {
        if (section < 0) {
            // Tries sections 0 to 11 in turn and stays on the first that has the field. Each inner
            // call has a section of its own, so the recursion is one level deep. If none has it,
            // the screen is left on the last one.
            for (int s = 0; s < 12; ++s) {
                if (QWidget* field = shownField(s, label)) return field;
            }
            return nullptr;
        }
        screen->selectWorkspaceSection(section);
        settlePlanner();
        QWidget* found = nullptr;
        if (label.startsWith(QLatin1Char('#'))) {
            // For "#irradianceInput" the object name searched for is "irradianceInput".
            found = screen->findChild<QPlainTextEdit*>(label.mid(1));
        } else {
            for (GermanNumberField* field : screen->findChildren<GermanNumberField*>()) {
                // Visibility is not asked for here, because the field may still lie in a closed
                // group, which is opened below.
                if (field->labelText() == label) {
                    found = field->lineEdit();
                    break;
                }
            }
        }
        if (!found) return nullptr;
        // Goes up through all the parents, so groups nested in one another are opened together.
        for (QWidget* w = found; w != nullptr; w = w->parentWidget()) {
            if (auto* group = qobject_cast<CollapsibleGroup*>(w)) group->setOpen(true);
        }
        // The opened groups have to be laid out first, or the scrolling would aim at the field's
        // old place.
        settleEvents();
        if (auto* area = screen->findChild<QScrollArea*>(QStringLiteral("pageArea"))) area->ensureWidgetVisible(found);
        settleEvents();
        return found;
    }

    // Opens the dialog behind the button opener of section and runs act on
    // it while it is up; a dialog act leaves open is cancelled.
    void inDialog(int section, const char* opener, const std::function<void(QDialog&)>& act) {
        screen->selectWorkspaceSection(section);
        settlePlanner();
        QPushButton* button = nullptr;
        for (QPushButton* candidate : screen->findChildren<QPushButton*>()) {
            // A button's "&" is written "&&".
            if (candidate->text().replace(QStringLiteral("&&"), QStringLiteral("&")) == QString::fromUtf8(opener)) {
                button = candidate;
            }
        }
        ASSERT_NE(button, nullptr) << opener;
        for (QWidget* w = button; w != nullptr; w = w->parentWidget()) {
            if (auto* group = qobject_cast<CollapsibleGroup*>(w)) group->setOpen(true);
        }
        settleEvents();
        ASSERT_TRUE(button->isVisible()) << opener;
        // A click on a disabled button would do nothing, and the row would fail later without
        // saying why.
        ASSERT_TRUE(button->isEnabled()) << opener;
        bool acted = false;
        int waits = 0;
        // click() does not return while the modal dialog is open, so what happens inside it must
        // be queued beforehand and run from the dialog's own event loop.
        std::function<void()> answer = [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                // The dialog may not be up at the first turn, so the function queues itself again.
                // The limit of 200 turns lets the test fail at the check of acted instead of
                // running for ever.
                if (++waits < 200) QTimer::singleShot(0, answer);
                return;
            }
            // Set before act runs, so an ASSERT failing inside act is not also reported as a
            // dialog that never opened.
            acted = true;
            act(*dialog);
            // An act that accepted the dialog has closed it already. One that only reads leaves it
            // open, and without this the click would never return.
            if (dialog->isVisible()) dialog->reject();
        };
        QTimer::singleShot(0, answer);
        button->click();
        settlePlanner();
        EXPECT_TRUE(acted) << opener;
    }

    // Only visible fields count: unlike shownField(), this opens no groups, so the input has to be
    // in view as the dialog opens.
    static QWidget* dialogField(QDialog& dialog, const char* label) {
        for (GermanNumberField* field : dialog.findChildren<GermanNumberField*>()) {
            if (field->labelText() == QString::fromUtf8(label) && field->isVisible()) return field->lineEdit();
        }
        return nullptr;
    }

    // Compares the whole text, so the label of the case must equal the tick's text exactly, with
    // no area name added.
    static QCheckBox* dialogTick(QDialog& dialog, const char* label) {
        for (QCheckBox* box : dialog.findChildren<QCheckBox*>()) {
            if (box->text() == QString::fromUtf8(label)) return box;
        }
        return nullptr;
    }

    static void acceptDialog(QDialog& dialog, const char* accept) {
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            if (button->text() == QString::fromUtf8(accept)) {
                button->click();
                return;
            }
        }
        // A missing button fails the row but does not stop it; inDialog() then cancels the dialog
        // that was left open.
        ADD_FAILURE() << accept;
    }

    // The planner's panels take input once its layout is placed.
    void settlePlanner() {
        settleEvents();
        // On any other page the cast gives null, and settling the events is all that is needed.
        if (auto* planner = qobject_cast<PlannerPage*>(screen->pageFrame()->page()); planner && planner->state()) {
            // The layout can still be running when the events are settled, so the loop goes on
            // until it is done; the events it leaves behind are settled afterwards.
            dispatcher->runUntil([planner] { return !planner->state()->layoutBusy; });
            settleEvents();
        }
    }

    // The real change just made lifted the tick and named it; its
    // "Rückgängig" brings the document back as it was before.
    // False when there was no notice to take it back with.
    bool expectNamedAndTakenBack(const std::string& name, const char* label, const std::string& before) {
        EXPECT_FALSE(holds(c().project(), label)) << name;
        const std::string said = saidText(screen).toStdString();
        // The label is searched for together with its quotation marks, so a notice that leaves out
        // the area's name, or names another confirmation, does not pass.
        EXPECT_NE(said.find(std::string("„") + label + "“"), std::string::npos) << name << ": " << said;
        QFrame* bar = currentSnackBar(screen);
        if (!bar) {
            ADD_FAILURE() << name << ": kein Hinweis";
            // The caller has to stop on false: without the undo the document keeps the change, and
            // further comparisons would only repeat the failure.
            return false;
        }
        bar->findChild<QPushButton*>(QStringLiteral("snackBarAction"))->click();
        settlePlanner();
        // Compares the whole document, not just the edited value, so a layout or stamp that failed
        // to come back is noticed too. Inside EXPECT_TRUE a failure prints the row's name instead
        // of two long documents.
        EXPECT_TRUE(canonicalJson(c().project()) == before) << name;
        return true;
    }

    // Reads both kinds of input that shownField() can return; any other widget gives an empty
    // text.
    static QString textOf(QWidget* input) {
        if (auto* line = qobject_cast<QLineEdit*>(input)) return line->text();
        if (auto* box = qobject_cast<QPlainTextEdit*>(input)) return box->toPlainText();
        return {};
    }

    // Into the input as a user: click, Ctrl+A, the text key by key, Tab.
    void typeAndTab(QWidget* edit, const QString& text) {
        edit->setFocus(Qt::MouseFocusReason);
        // Selects everything, so the first key replaces the old text. Without it the typed text
        // would be joined to the old one.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        // Retyping "1250" passes through "1", "12" and "125". These values in between differ from
        // the stored one, and they must not cost the confirmation.
        for (const QChar c : text) {
            // Any character, as a keyboard layout sends it.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &release);
        }
        QTest::keyClick(edit, Qt::Key_Tab);
        // Offscreen the Tab may find no window to move in: the edit ends anyway.
        if (edit->hasFocus()) edit->clearFocus();
        // An edit in the planner can start a new layout, so the document is compared only after
        // that has finished.
        settlePlanner();
    }
};

// Each row passes through the same steps: open, make sure the confirmation is held, retype,
// change, take back. All rows share one screen, so each has to clear away what the one before it
// left.
TEST_F(EditSpanConfirmations, TheSameValueKeepsItsConfirmationAndARealChangeIsNamed) {
    struct Case {
        const char* name;
        std::function<void(Json&)> prepare;
        const char* label;
        int section;
        // The fields of what the confirmation vouches for, typed again as shown.
        std::vector<const char*> fields;
        // The field that takes a real change, and its text.
        const char* changed;
        // Must differ from the value that prepare or the fixture stored, or there would be no
        // change to be named.
        const char* changedText;
        // Given once the project is open, for stamps over the whole project.
        std::function<void(WorkspaceController&)> opened = {};
        // Fields of a dialog: the button on section that opens it, and the
        // dialog's button that takes its inputs.
        const char* opener = nullptr;
        // Goes with opener: both are set for a dialog and both are null for fields on a page.
        const char* accept = nullptr;
    };
    // These rows run on the example and again on the shared supply, so their preparing functions
    // must fit both projects.
    const Case cases[] = {
        {"timeline source", confirmTimeline, kTimeline, kConsumptionSection,
         {"Quelle und Gültigkeit der Betriebsannahmen"}, "Quelle und Gültigkeit der Betriebsannahmen",
         "Betreiberangaben April 2026"},
        {"operating rules", confirmRules, kRules, kConsumptionSection,
         {"Quelle, Tarifzeitraum und betriebliche Annahmen", "Ziel Netzbezug kW (0 ohne Spitzenziel)"},
         "Ziel Netzbezug kW (0 ohne Spitzenziel)", "14"},
        {"metering approval", approveMetering, kMetering, kPlanSection,
         {"Zuständiger Netzbetreiber", "Netzbetreiber-Messkonzept-ID, Ausgabe und Freigabenachweis"},
         "Netzbetreiber-Messkonzept-ID, Ausgabe und Freigabenachweis", "MK-4712"},
        {"cabinet assessment", documentCabinet, kCabinet, kPlanSection,
         {"Konkreter Befund am vorhandenen Schrank", "Prüfprotokoll, Foto-/Dokumentreferenz und zugehörige TAB",
          "Prüfende Elektrofachkraft"},
         "Prüfende Elektrofachkraft", "M. Bergmann"},
        {"hand-over review under the plan's fields", approveMetering, kHandover, kPlanSection,
         {"Zuständiger Netzbetreiber"}, "Zuständiger Netzbetreiber", "Netze BW Süd",
         [](WorkspaceController& c) {
             // Given after opening, on top of the approved metering concept. The changed grid
             // operator is followed here for the hand-over review alone.
             c.project()["planningWorkflow"] = confirmPlanningReview(c.project());
             c.markProjectChanged(false);
         }},
        {"hand-over review under the diode study's irradiances", studyDiode, kHandover, kAnalysisSection,
         {"#irradianceInput"}, "#irradianceInput", "1000; 800; 500", confirmHandover},
        {"price review", confirmPrices, kPrices, -1, {"PV-Gesamtpreis (€)", "Sonstige Anlagenkosten (€)"}, "Sonstige Anlagenkosten (€)", "1250"},
        {"optimizer", confirmOptimizer, kOptimizer, -1, {"Hersteller", "Datenblatt und Stringregeln: Quelle/Stand"},
         "Datenblatt und Stringregeln: Quelle/Stand", "Datenblatt TS4 2027"},
        {"device profiles", confirmDevices, kDevices, -1,
         {"Temperaturparameter: Quelle", "Restverluste und Leitungen: Quelle"}, "Temperaturparameter: Quelle",
         "Herstellerangabe 2027"},
        {"combination comparison", confirmCombinations, kCombinations, -1,
         {"Preis-, Montage- und Betriebsannahmen des Suchraums"}, "Preis-, Montage- und Betriebsannahmen des Suchraums",
         "Angebot 2026-115"},
        {"yield uncertainty", confirmUncertainty, kUncertainty, -1,
         {"Quelle und Zeitraum des langjährigen Mittelwerts"}, "Quelle und Zeitraum des langjährigen Mittelwerts",
         "DWD 1981–2010"},
        {"module response", confirmPvResponse, kPvResponse, kConsumptionSection,
         {"Wärmeverlustfaktor U0 (W/m²K)", "Modul, Montage, Quelle und Stand"}, "Wärmeverlustfaktor U0 (W/m²K)", "27"},
        {"storage pair conditions", [](Json&) {}, kBatteryConditions, kWiringSection,
         {"Installierte Wechselrichter-Firmware", "Installierte BMS-Firmware",
          "Nachweis der Firmwareprüfung / Prüfer und Quelle"},
         "Installierte BMS-Firmware", "BMS 1.5", confirmBatteryConditions},
        {"planner area's bifacial factor", confirmBifacial, kBifacial, kPlannerSection,
         {"Bifazialitätsfaktor (0–1)", "Reflexionsgrad des Untergrunds (0–1)",
          "Rückseitenverluste, z. B. Gestell/Mismatch (0–1)", "Datenblatt / Quelle und Stand der Annahmen"},
         "Bifazialitätsfaktor (0–1)", "0,75"},
        {"planner area's bifacial source", confirmBifacial, kBifacial, kPlannerSection,
         {"Datenblatt / Quelle und Stand der Annahmen"}, "Datenblatt / Quelle und Stand der Annahmen",
         "Datenblatt RM-400 bifazial 2027"},
        {"planner area's albedo", confirmBifacial, kBifacial, kPlannerSection, {"Reflexionsgrad des Untergrunds (0–1)"},
         "Reflexionsgrad des Untergrunds (0–1)", "0,25"},
        {"planner area's module parameters", confirmAreaResponse, kAreaResponse, kPlannerSection,
         {"Pmax-Temperaturkoeffizient (1/K; −0,004 entspricht −0,4 %/K)", "Wärmeverlustfaktor U0 (W/m²K)",
          "Windfaktor U1 (W·s/m³K)", "Zelle über Rückseite bei 1.000 W/m² (K)", "Modul, Montage, Quelle und Stand"},
         "Wärmeverlustfaktor U0 (W/m²K)", "27"},
        {"planner area's module parameter source", confirmAreaResponse, kAreaResponse, kPlannerSection,
         {"Modul, Montage, Quelle und Stand"}, "Modul, Montage, Quelle und Stand", "Datenblatt RM-400, Flachdach 2027"},
        {"adopted storage pair conditions", [](Json&) {}, kBatteryConditions, kWiringSection,
         {"Installierte Wechselrichter-Firmware", "Installierte BMS-Firmware",
          "Nachweis der Firmwareprüfung / Prüfer und Quelle"},
         "Installierte Wechselrichter-Firmware", "WR 2.2", adoptBatteryPair},
    };
    // These need the park's data. Rows whose preparation is empty rely on confirmations that the
    // park fixture already holds, which is checked before the first keystroke.
    const Case parkCases[] = {
        {"site boundary evidence", [](Json&) {}, kSiteBoundary, -1,
         {"Quelle / Planbezeichnung der Grundstücksgrenzen"}, "Quelle / Planbezeichnung der Grundstücksgrenzen",
         "Kataster 2027"},
        {"site use evidence", [](Json&) {}, kSiteUse, -1, {"Eigentums-/Nutzungszuordnung · Nachweis und Stand"},
         "Eigentums-/Nutzungszuordnung · Nachweis und Stand", "Pachtvertrag 2027"},
        {"site grid evidence", [](Json&) {}, kSiteGrid, -1, {"Anschlussauskunft · Netzbetreiber, Referenz und Stand"},
         "Anschlussauskunft · Netzbetreiber, Referenz und Stand", "Netze BW · NA-2027"},
        {"agri-PV", planAgri, kAgri, -1, {"Landwirtschaftliche Nutzung / Kultur", "Nutzungsplan / Quelle / Stand"},
         "Nutzungsplan / Quelle / Stand", "Nutzungsplan 04/2026", reviewAgri},
        {"route study", confirmRoutes, kRoutes, -1,
         {"Vermessung, Stand, Bezugspunkt und Genehmigungs-/Kostenquellen"},
         "Vermessung, Stand, Bezugspunkt und Genehmigungs-/Kostenquellen", "Vermessung 2027"},
        {"mounting exchange", [](Json&) {}, kMounting, kPlannerSection, {"Modulleistung (Wp)"}, "Modulleistung (Wp)",
         "455", reviewMounting},
        {"planner area's tracker angle", confirmTracker, kTracker, kPlannerSection,
         {"Maximaler Trackerschwenkwinkel (°)", "Trackerhersteller / Geometrie- und Höhennachweis"},
         "Maximaler Trackerschwenkwinkel (°)", "50"},
        {"planner area's tracker evidence", confirmTracker, kTracker, kPlannerSection,
         {"Trackerhersteller / Geometrie- und Höhennachweis"}, "Trackerhersteller / Geometrie- und Höhennachweis",
         "Nachführsystem NX 2027, Höhenplan C"},
        {"terrain review in its dialog", reviewTerrain, kTerrain, kPlannerSection,
         {"Höhenquelle · Vermessung / DGM und Bearbeitung", "Höhenbezug (z. B. NHN / DHHN2016 oder benannter Messpunkt)",
          "Vertikale Unsicherheit ± (m)", "Geländeneigung (°)"},
         "Höhenbezug (z. B. NHN / DHHN2016 oder benannter Messpunkt)", "NHN", {}, "Gelände erfassen / bearbeiten",
         "Gelände übernehmen"},
        {"park input review in the park editor", [](Json&) {}, kParkInputs, kConsumptionSection,
         {"Netzbetreiber", "Gruppenname", "AC-Leistung je Gerät (kW)", "Anzahl baugleicher Wechselrichter"},
         "Netzbetreiber", "Netze BW Süd", {}, "Elektrische Infrastruktur & Vermarktung öffnen",
         "Parkplanung übernehmen"},
    };
    // The projects are functions, because the reference data comes from the controller; each row
    // gets a new one from them.
    const struct {
        const char* name;
        std::function<Json(WorkspaceController&)> project;
    } fixtures[] = {
        {"example", [](WorkspaceController& c) { return c.referenceData()["exampleProject"]; }},
        {"shared supply",
         [](WorkspaceController& c) {
             Json p = c.referenceData()["exampleProject"];
             p["ggv"] = defaultGgvSection(p);
             // With this switched on, approveMetering() stores "ggv" as the concept, so the same
             // rows also cover that branch.
             p["ggv"]["enabled"] = true;
             p["ggv"]["units"] = Json::array({testing_support::ggvUnit("1", 2500), testing_support::ggvUnit("2", 3200)});
             return p;
         }},
    };
    const auto park = [](WorkspaceController& c) {
        const Json example = c.referenceData()["exampleProject"];
        return park_fixtures::reviewedGroundPark(park_fixtures::calculableGroundPark(example),
                                                 park_fixtures::adoptedGroundField(example));
    };
    // runs and runCases belong together by index, so every entry added to one needs its partner in
    // the other.
    std::vector<std::pair<std::string, std::function<Json(WorkspaceController&)>>> runs;
    // Pointers into the two tables above, which stay in place until the test ends.
    std::vector<const Case*> runCases;
    for (const auto& fixture : fixtures) {
        for (const Case& k : cases) {
            runs.emplace_back(fixture.name, fixture.project);
            runCases.push_back(&k);
        }
    }
    for (const Case& k : parkCases) {
        runs.emplace_back("park", park);
        runCases.push_back(&k);
    }
    for (std::size_t run = 0; run < runs.size(); ++run) {
        // One row's failure ends that row only.
        [&] {
            const Case& k = *runCases[run];
            const auto& fixture = runs[run];
            const std::string name = fixture.first + " · " + k.name;
            Json project = fixture.second(c());
            k.prepare(project);
            // Each row opens its pages afresh: a page kept for the same project
            // would show the working copy of the row before.
            screen->selectWorkspaceSection(0);
            settleEvents();
            // An exception would otherwise leave the whole test and take the remaining rows with
            // it.
            try {
                c().replaceCurrentProject(project);
                // Runs after the project is open, so stamps are computed from what the controller
                // really holds.
                if (k.opened) k.opened(c());
            } catch (const std::exception& error) {
                ADD_FAILURE() << name << ": " << error.what();
                return;
            }
            settleEvents();
            // Without this check the later test that the confirmation has ended would also pass if
            // it had never been given.
            ASSERT_TRUE(holds(c().project(), k.label)) << name;
            if (k.opener) {
                // Its page is built anew on the project of this row.
                screen->selectWorkspaceSection(k.section == 0 ? 1 : 0);
                screen->selectWorkspaceSection(k.section);
                settlePlanner();
                // Removes a notice left from before, so the check for no notice further down
                // speaks of this row only. Deleting null does nothing.
                delete currentSnackBar(screen);
                // Asked again, because building the page must not end the confirmation by itself.
                ASSERT_TRUE(holds(c().project(), k.label)) << name;
                const std::string before = canonicalJson(c().project());
                QString shown;
                inDialog(k.section, k.opener, [&](QDialog& dialog) {
                    for (const char* label : k.fields) {
                        QWidget* field = dialogField(dialog, label);
                        ASSERT_NE(field, nullptr) << name << ": " << label;
                        // Remembers the text of the field that is changed later; the last opening
                        // of the dialog compares against it. The field must therefore also stand
                        // in the list of fields.
                        if (std::string(label) == k.changed) shown = textOf(field);
                        typeAndTab(field, textOf(field));
                        QCheckBox* tick = dialogTick(dialog, k.label);
                        ASSERT_NE(tick, nullptr) << name;
                        // Looked at after each field, before the dialog is accepted, so the
                        // failure names the field that cleared the tick.
                        EXPECT_TRUE(tick->isChecked()) << name << ": " << label;
                    }
                    // Taken over although no value differs: even then the document must stay the
                    // same and no notice may appear.
                    acceptDialog(dialog, k.accept);
                });
                EXPECT_TRUE(canonicalJson(c().project()) == before) << name;
                EXPECT_EQ(currentSnackBar(screen), nullptr) << name << " · " << saidText(screen).toStdString();
                EXPECT_TRUE(holds(c().project(), k.label)) << name;
                // A second, fresh opening for the real change, so nothing typed in the first one
                // plays a part.
                inDialog(k.section, k.opener, [&](QDialog& dialog) {
                    QWidget* field = dialogField(dialog, k.changed);
                    ASSERT_NE(field, nullptr) << name;
                    typeAndTab(field, QString::fromUtf8(k.changedText));
                    acceptDialog(dialog, k.accept);
                });
                if (!expectNamedAndTakenBack(name, k.label, before)) return;
                // Opened a third time only to read. inDialog() cancels it afterwards, so the
                // document is not touched again.
                inDialog(k.section, k.opener, [&](QDialog& dialog) {
                    QWidget* field = dialogField(dialog, k.changed);
                    ASSERT_NE(field, nullptr) << name;
                    EXPECT_EQ(textOf(field), shown) << name;
                    QCheckBox* tick = dialogTick(dialog, k.label);
                    ASSERT_NE(tick, nullptr) << name;
                    EXPECT_TRUE(tick->isChecked()) << name;
                });
                // Rows with a dialog end here; what follows types into the page itself.
                return;
            }
            const std::string before = canonicalJson(c().project());
            for (const char* label : k.fields) {
                QWidget* field = shownField(k.section, QString::fromUtf8(label));
                ASSERT_NE(field, nullptr) << name << ": " << label;
                // Done before each field, so a notice found afterwards belongs to that field.
                delete currentSnackBar(screen);
                typeAndTab(field, textOf(field));
                // Compared after each field and not once at the end, so the failure names the
                // input that changed the document.
                EXPECT_TRUE(canonicalJson(c().project()) == before) << name << ": " << label;
                EXPECT_EQ(currentSnackBar(screen), nullptr) << name << ": " << label << " · " << saidText(screen).toStdString();
            }
            QWidget* field = shownField(k.section, QString::fromUtf8(k.changed));
            ASSERT_NE(field, nullptr) << name;
            // Read before typing, as the text the field has to show again after the undo.
            const QString shown = textOf(field);
            typeAndTab(field, QString::fromUtf8(k.changedText));
            if (!expectNamedAndTakenBack(name, k.label, before)) return;
            // Looked up again instead of using the earlier pointer, so a page rebuilt by the undo
            // does no harm.
            field = shownField(k.section, QString::fromUtf8(k.changed));
            ASSERT_NE(field, nullptr) << name;
            EXPECT_EQ(textOf(field), shown) << name;
        }();
    }
}

// The metering advisor's concept taken over ends the cabinet assessment of
// the card above it: said at the action, with "Rückgängig".
TEST_F(EditSpanConfirmations, ATakenOverConceptSaysTheCabinetAssessmentItEnds) {
    Json project = c().referenceData()["exampleProject"];
    approveMetering(project);
    documentCabinet(project);
    // The assessment was added to the plan after the approval was stamped, so the stamp is
    // computed once more over the finished plan. Both confirmations have to be held before the
    // click.
    project["electricalDesign"]["meteringStamp"] = computeMeteringStamp(project);
    c().replaceCurrentProject(project);
    screen->selectWorkspaceSection(kPlanSection);
    settleEvents();
    ASSERT_TRUE(holds(c().project(), kCabinet));
    ASSERT_TRUE(holds(c().project(), kMetering));
    auto* plan = qobject_cast<ElectricianPlanWorkspace*>(screen->pageFrame()->page());
    ASSERT_NE(plan, nullptr);
    MeteringConceptAdvisor* advisor = plan->advisor();
    delete currentSnackBar(screen);
    const std::string before = canonicalJson(c().project());
    QPushButton* cascade = nullptr;
    for (int i = 0; i < advisor->suggestionCount(); ++i) {
        // A suggestion is recognised by the labels beside its button, which share the button's
        // parent; the button alone does not tell which concept it applies.
        for (QLabel* label : advisor->applyButton(i)->parentWidget()->findChildren<QLabel*>()) {
            if (label->text().contains(QStringLiteral("Kaskade"))) cascade = advisor->applyButton(i);
        }
    }
    ASSERT_NE(cascade, nullptr);
    cascade->click();
    settleEvents();
    // Shows that the click took effect; only then do the ended confirmations below mean anything.
    EXPECT_EQ(jsonAt(c().project()["electricalDesign"], "metering"), Json("cascade"));
    EXPECT_FALSE(holds(c().project(), kCabinet));
    const std::string said = saidText(screen).toStdString();
    EXPECT_NE(said.find(std::string("„") + kCabinet + "“"), std::string::npos) << said;
    // The approval of the concept goes with it, named beside it.
    EXPECT_FALSE(holds(c().project(), kMetering));
    EXPECT_NE(said.find(std::string("„") + kMetering + "“"), std::string::npos) << said;
    QFrame* bar = currentSnackBar(screen);
    ASSERT_NE(bar, nullptr);
    bar->findChild<QPushButton*>(QStringLiteral("snackBarAction"))->click();
    settleEvents();
    // One undo has to restore both at once: the concept and the two confirmations that went with
    // it.
    EXPECT_TRUE(canonicalJson(c().project()) == before);
    EXPECT_TRUE(holds(c().project(), kCabinet));
}

}  // namespace
}  // namespace vantero::edit_span_test
