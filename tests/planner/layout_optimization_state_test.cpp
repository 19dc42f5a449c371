// The layout optimisation dialog's initial values, its search request and
// the texts of its result cards, without a screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "planner/area_from_dimensions.hpp"
#include "planner/layout_optimization_state.hpp"
#include "planner/layout_optimization_texts.hpp"
#include "planner/planner_screen_fixture.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {
namespace {

// The screen fixture supplies the controller whose project, catalogue and edit revision the dialog
// reads. The helpers prepare that project and the planner before the dialog state is initialised.
class LayoutOptimizationState : public test::PlannerScreenFixture {
protected:
    // The first area has no table, so the dialog has to pass over it to the second. The rows of
    // 2.7 and the tilt of 22.5 are uneven on purpose, to show how each is brought to a whole
    // number.
    Json groundPlanner() {
        // This changes the controller's project, while the planner is built locally and has to be
        // passed to the dialog functions separately.
        controller->project()["system"]["installationType"] = "ground";
        Json planner = test::basePlanner();
        Json north = newGroundAreaFromPolygon(test::rectangle(0, 0, 30, 20), "Feld Nord");
        north.erase("table");
        planner["roofs"].push_back(north);
        Json area = test::withTable(newGroundAreaFromPolygon(test::rectangle(40, 0, 70, 20), "Feld Süd"), 3, 2, 0.5, 3);
        area["table"]["rows"] = 2.7;
        area["tilt"] = 22.5;
        planner["roofs"].push_back(area);
        return planner;
    }

    std::vector<std::pair<std::string, std::string>> inverters() { return inverterChoices(controller->catalog()); }

    // Replaces the project's whole electrical entry. Call it before initialising the dialog, which
    // takes its chosen inverter from there.
    void selectProjectInverter(const std::string& id, int units) {
        controller->project()["electrical"] = Json{{"selected", Json{{"inverter", Json{{"id", id}}}, {"units", units}}}};
    }
};

// Values come from the area at index 1. The tilt is rounded, 22.5 to 23, but the rows are cut off,
// 2.7 to 2. Texts use the decimal comma, as the fields are typed by hand.
TEST_F(LayoutOptimizationState, GroundInitialValuesFromTheFirstTableArea) {
    const Json planner = groundPlanner();
    LayoutOptimizationDialogState state;
    initLayoutOptimizationDialog(state, *controller, planner);
    EXPECT_TRUE(state.ground);
    EXPECT_EQ(state.openRevision, controller->editRevision());
    EXPECT_EQ(state.areaIndex, 1);
    EXPECT_TRUE(state.areaSearchOn);
    EXPECT_EQ(state.gapText, "3,0");
    EXPECT_EQ(state.rackingAnglesDeg, (std::set<int>{23}));
    EXPECT_EQ(state.rowsPerSide, (std::set<int>{2}));
    EXPECT_EQ(state.columnsText, "3");
    EXPECT_EQ(state.tableGapText, "0,5");
    EXPECT_EQ(state.variantNameText, "Tischvariante 2");
    // The offered angles are the steps of five from 5 to 30 plus any chosen angle between them, in
    // rising order. Once 23 is no longer chosen it also disappears from the offer.
    EXPECT_EQ(shownRackingAngles(state), (std::vector<int>{5, 10, 15, 20, 23, 25, 30}));
    state.rackingAnglesDeg.clear();
    EXPECT_EQ(shownRackingAngles(state), (std::vector<int>{5, 10, 15, 20, 25, 30}));
}

// The area search needs a flat or east-west roof. Roof a is pitched, so the index is 1 when roof b
// qualifies and −1, with the search off, when it does not. The gap falls back to 0,4 unless the
// roof brings its own, and the variant name stays empty, unlike on the ground.
TEST_F(LayoutOptimizationState, RooftopAreasAndDefaults) {
    struct Case {
        const char* name;
        const char* mounting;
        bool withRowGap;
        std::int64_t areaIndex;
        const char* gapText;
    };
    const Case cases[] = {
        {"pitched roof only", "pitched", false, -1, "0,4"},
        {"flat roof without gap", "flat", false, 1, "0,4"},
        {"east-west roof with gap", "eastWest", true, 1, "1,25"},
    };
    for (const Case& c : cases) {
        Json planner = test::basePlanner();
        planner["roofs"].push_back(test::southRoof("a", 8, 6));
        Json second = test::southRoof("b", 9, 7, c.mounting, 10, 20, 0);
        if (c.withRowGap) second["rowGap"] = 1.25;
        planner["roofs"].push_back(second);
        LayoutOptimizationDialogState state;
        initLayoutOptimizationDialog(state, *controller, planner);
        EXPECT_FALSE(state.ground) << c.name;
        EXPECT_EQ(state.areaIndex, c.areaIndex) << c.name;
        EXPECT_EQ(state.areaSearchOn, c.areaIndex >= 0) << c.name;
        EXPECT_EQ(state.gapText, c.gapText) << c.name;
        EXPECT_EQ(state.rackingAnglesDeg, (std::set<int>{10, 15})) << c.name;
        EXPECT_TRUE(state.variantNameText.empty()) << c.name;
    }
}

TEST_F(LayoutOptimizationState, GroundRequestReadsTheTypedTexts) {
    // Two different inverters are needed: the first becomes the project's own, the second stands
    // for a choice that departs from it.
    const auto choices = inverters();
    ASSERT_GE(choices.size(), 2u);
    selectProjectInverter(choices[0].first, 2);
    const Json planner = groundPlanner();
    LayoutOptimizationDialogState state;
    initLayoutOptimizationDialog(state, *controller, planner);
    EXPECT_EQ(state.chosenInverterId, choices[0].first);
    // Gaps are separated by semicolons because the comma is the decimal sign: "3 ; 4,5" gives 3.0
    // and 4.5. Spaces around a number are ignored.
    state.gapText = "3 ; 4,5";
    state.columnsText = " 4 ";
    state.tableGapText = "0,75";
    // The set sorts itself, so the request lists 1 before 3 whatever the order of choosing.
    state.rowsPerSide = {3, 1};
    state.racking = "eastWest";

    Json request = buildLayoutOptimizationRequest(state, *controller, planner);
    // The whole object is compared, so an additional or renamed key fails as well as a wrong
    // value.
    EXPECT_EQ(request["groundTables"],
              (Json{{"roofIndex", 1}, {"mounting", "eastWest"}, {"tilts", Json::array({23})},
                    {"rows", Json::array({1, 3})}, {"columns", 4}, {"tableGap", 0.75},
                    {"rowGaps", Json::array({3.0, 4.5})}}));
    EXPECT_EQ(request["inverter"]["id"], choices[0].first);
    // The chosen inverter is the project's, so its two units are carried over.
    EXPECT_EQ(request["inverterUnits"], 2);
    // With the economics off, the fixed cost is sent as null and the table costs are left out
    // altogether.
    EXPECT_EQ(request["withCosts"], false);
    EXPECT_TRUE(request["fixedCost"].is_null());
    EXPECT_FALSE(request.contains("tableCosts"));
    EXPECT_FALSE(request.contains("flatRoof"));
    // The search gets the planner, project and catalogue along with the dialog's values,
    // unchanged.
    EXPECT_EQ(request["planner"], planner);
    EXPECT_EQ(request["project"], controller->project());
    EXPECT_EQ(request["catalog"], controller->catalog());

    // Another inverter than the project's goes with one unit; unreadable
    // texts go as null for the search's own range messages.
    state.chosenInverterId = choices[1].first;
    // An unreadable entry keeps its place in the list: "3;x" gives 3.0 and null, not a shorter
    // list that would hide the mistake. Columns must be whole, so "2,5" is also sent as null.
    state.gapText = "3;x";
    state.columnsText = "2,5";
    state.tableGapText = "";
    // Switching the economics on adds the costs. A space may group thousands, so "12 500" reads as
    // 12500, and "viel" becomes null without affecting the ground cost beside it.
    state.economicsOn = true;
    state.fixedCostText = "12 500";
    state.moduleCostText = "310,5";
    state.groundTableCostText = "40";
    state.eastWestTableCostText = "viel";
    request = buildLayoutOptimizationRequest(state, *controller, planner);
    EXPECT_EQ(request["inverterUnits"], 1);
    EXPECT_EQ(request["groundTables"]["rowGaps"], (Json::array({3.0, nullptr})));
    EXPECT_TRUE(request["groundTables"]["columns"].is_null());
    EXPECT_TRUE(request["groundTables"]["tableGap"].is_null());
    EXPECT_EQ(request["withCosts"], true);
    EXPECT_EQ(request["fixedCost"], 12500.0);
    EXPECT_EQ(request["moduleCost"], 310.5);
    EXPECT_EQ(request["tableCosts"], (Json{{"ground", 40.0}, {"eastWest", nullptr}}));

    // Without an inverter the request still carries one unit rather than the project's two.
    state.chosenInverterId.clear();
    request = buildLayoutOptimizationRequest(state, *controller, planner);
    EXPECT_TRUE(request["inverter"].is_null());
    EXPECT_EQ(request["inverterUnits"], 1);
}

// The rooftop counterpart sends flatRoof where the ground sends groundTables. Its gap is a single
// number, not a list, and the mounting is "both" as long as nothing else is chosen.
TEST_F(LayoutOptimizationState, RooftopRequestSendsTheFlatRoofOnlyWhenSwitchedOn) {
    Json planner = test::basePlanner();
    planner["roofs"].push_back(test::southRoof("a", 8, 6));
    planner["roofs"].push_back(test::southRoof("b", 9, 7, "flat", 10, 20, 0));
    LayoutOptimizationDialogState state;
    initLayoutOptimizationDialog(state, *controller, planner);
    state.gapText = "0,6";
    state.rackingAnglesDeg = {15, 5};
    Json request = buildLayoutOptimizationRequest(state, *controller, planner);
    EXPECT_EQ(request["flatRoof"], (Json{{"roofIndex", 1}, {"mounting", "both"}, {"tilts", Json::array({5, 15})},
                                          {"rowGap", 0.6}}));
    EXPECT_FALSE(request.contains("groundTables"));
    // The switch alone decides: the area index is still 1, yet the key is left out.
    state.areaSearchOn = false;
    request = buildLayoutOptimizationRequest(state, *controller, planner);
    EXPECT_FALSE(request.contains("flatRoof"));
    EXPECT_TRUE(request["module"].is_null());
}

Json groundChoice() {
    return Json{{"goal", "Bester Kapitalwert"},
                {"detail", "Höchster Projektkapitalwert der geprüften Raster im mittleren Szenario"},
                {"count", 1234},
                {"kwp", 604.66},
                {"cost", 410000.4},
                {"npv", -1500.5},
                {"specificCost", 678.2},
                {"pv", 590123.4},
                {"clipping", 12.5},
                {"shadingLoss", 0.036},
                {"electricalStatus", "geprüft"},
                {"electricalReason", "4 Strings innerhalb der hinterlegten Gerätegrenzen; Ausführungsfreigabe separat."},
                {"tables", 103},
                {"rows", 12},
                {"roof", Json{{"name", "Feld Süd"},
                              {"mounting", "eastWest"},
                              {"tilt", 15},
                              {"azimuth", -90.0},
                              {"directions", "Ost / West"},
                              {"rowGap", 2.5},
                              {"orientation", "portrait"},
                              {"table", Json{{"columns", 2}, {"rows", 3}, {"gap", 0.5}}}}}};
}

TEST(LayoutOptimizationTexts, GroundCardWithCosts) {
    // The comparison line shows choice minus baseline: 604.66 − 600 = 4,66 kWp, 590123.4 − 600000
    // = −9.877 kWh and −1500.5 − 1000 = −2.501 €. Numbers may be stored whole or with a fraction.
    const Json baseline = Json{{"kwp", 600.0}, {"pv", 600000}, {"cost", 400000}, {"npv", 1000}};
    const LayoutChoiceCard card = layoutChoiceCard(groundChoice(), baseline, true);
    EXPECT_EQ(card.goal, "Bester Kapitalwert");
    EXPECT_EQ(card.lines, (std::vector<std::string>{
                              "Elektrische Prüfung: geprüft · 4 Strings innerhalb der hinterlegten Gerätegrenzen; "
                              "Ausführungsfreigabe separat.",
                              "Feld Süd: Paarweise · Ost / West (−90,0° / gegenüberliegend) · 15° Modulneigung · 2,50 m "
                              "Abstand · Hochformat",
                              "2 × 3 Module je Seite · paarweise",
                              "Gesamtanlage: 1.234 Module · 604,66 kWp · 103 Tische · 590.123 kWh/Jahr",
                              "PV-Kosten 410.000 € · Kapitalwert −1.501 € · Gesamtinvestition 678 €/kWp",
                              "Zur Ausgangsbelegung: 4,66 kWp · −9.877 kWh/Jahr · 10.000 € PV-Kosten · −2.501 € "
                              "Kapitalwert",
                              "Geometrischer Verschattungsverlust 3,6 % vor AC-Begrenzung · Wechselrichterbegrenzung 13 "
                              "kWh/Jahr",
                          }));
    // Counts from zero and points at the line beginning with "Gesamtanlage". The lines before it
    // depend on the choice, so the position has to be worked out for each card.
    EXPECT_EQ(card.totalLine, 3u);
    EXPECT_EQ(card.adoptLabel, "Belegung und PV-Kosten übernehmen");
}

TEST(LayoutOptimizationTexts, RooftopCardWithoutCostsOrRoof) {
    Json choice = groundChoice();
    // Without a roof its two lines disappear, and without tables the total names the 12 rows
    // instead. The total line moves up from 3 to 1 accordingly.
    for (const char* key : {"roof", "tables", "cost", "npv", "specificCost"}) choice.erase(key);
    // A null loss removes the whole shading line, including the clipping that is still present in
    // the choice.
    choice["shadingLoss"] = nullptr;
    // Text in place of a number is shown as a dash in the total but counts as 0 in the comparison.
    // The empty baseline counts as 0 too, so the full yield appears there as the difference.
    choice["kwp"] = "viel";
    const LayoutChoiceCard card = layoutChoiceCard(choice, Json::object(), false);
    EXPECT_EQ(card.lines, (std::vector<std::string>{
                              "Elektrische Prüfung: geprüft · 4 Strings innerhalb der hinterlegten Gerätegrenzen; "
                              "Ausführungsfreigabe separat.",
                              "Gesamtanlage: 1.234 Module · – kWp · 12 Reihen · 590.123 kWh/Jahr",
                              "Zur Ausgangsbelegung: 0,00 kWp · 590.123 kWh/Jahr",
                          }));
    EXPECT_EQ(card.totalLine, 1u);
    EXPECT_EQ(card.adoptLabel, "Belegung übernehmen");
}

TEST(LayoutOptimizationTexts, HeadlineAndClosingNote) {
    // A search from the end limited to position 0 succeeds exactly when the text begins with the
    // phrase, so later wording is left open.
    EXPECT_EQ(layoutSearchHeadline(Json{{"tested", 1234}}).rfind("1.234 Varianten verglichen. Bestwerte", 0), 0u);
    // The first flag stands for the ground, the second for costs. Without costs the note warns
    // that the old costs remain until they are updated.
    EXPECT_EQ(layoutSearchClosingNote(true, false),
              "Übernehmen ersetzt die Belegung; die bisherigen Kosten bleiben zunächst stehen und müssen zur neuen "
              "Belegung aktualisiert werden. Angebotspositionen werden entkoppelt. Als neue Variante speichern erhält "
              "die Ausgangsplanung. Die 3D-Verschattung wird übernommen. Tischgeometrie, Gründung, Statik und "
              "Verschaltung anhand des Montagesystems prüfen. Verschattung bleibt eine geometrische Näherung ohne "
              "elektrische Teilverschattung.");
    const std::string rooftop = layoutSearchClosingNote(false, true);
    EXPECT_EQ(rooftop.rfind("Übernehmen ersetzt die Belegung und PV-Investition. Angebotspositionen werden "
                            "entkoppelt. Bei Flachdachoptimierung",
                            0),
              0u);
    // The sentence about the cost estimate needs both a rooftop and costs; the ground note with
    // costs, checked next, must not contain it.
    EXPECT_NE(rooftop.find("\nDer Kostenansatz gilt gleichermaßen für alle Montagearten."), std::string::npos);
    EXPECT_EQ(layoutSearchClosingNote(true, true).find("Der Kostenansatz"), std::string::npos);
}

// A dot before three digits can be read two ways: "1.500" may mean 1500 or 1,5. The refusal names
// the field and offers both readings rather than picking one, since a wrong guess would be off by
// a factor of a thousand.
TEST(LayoutOptimizationInput, AnUnreadableNumberTextIsToldAtItsFieldBeforeTheSearch) {
    const std::string ambiguous =
        "Mehrdeutiger Punkt: Tausender mit Leerzeichen (9 000), Dezimalstellen mit Komma (9,000).";
    using Text = std::string LayoutOptimizationDialogState::*;
    // The field is a pointer to a member, so one loop can set a different text of the state in
    // each case and leave the others at their defaults.
    struct Case {
        const char* name;
        bool ground;
        Text field;
        const char* text;
        std::string refusal;
    };
    // The same gap field is read by installation: on the ground as a list, where the second entry
    // "4.500" is refused, and on a roof as one number, where "3;4" is no number at all. The
    // field's label in the message changes with it. Blank text passes here because the search
    // itself reports it.
    const Case cases[] = {
        {"an ambiguous fixed cost", false, &LayoutOptimizationDialogState::fixedCostText, "1.500",
         "Feste PV-Kosten: " + ambiguous + " Bitte 1500 oder 1,5 eingeben."},
        {"a module cost that is no number", false, &LayoutOptimizationDialogState::moduleCostText, "viel",
         "Kosten je installiertem Modul: Zahl eingeben, z. B. 1234,56 oder 1.234,56"},
        {"one of the ground gaps", true, &LayoutOptimizationDialogState::gapText, "3; 4.500",
         "Tischreihenabstände vergleichen: " + ambiguous + " Bitte 4500 oder 4,5 eingeben."},
        {"a rooftop gap is one number", false, &LayoutOptimizationDialogState::gapText, "3;4",
         "Lichter Mindestabstand: Zahl eingeben, z. B. 1234,56 oder 1.234,56"},
        {"an east-west table cost", true, &LayoutOptimizationDialogState::eastWestTableCostText, "x",
         "Ost/West-Tischmontage je Modul: Zahl eingeben, z. B. 1234,56 oder 1.234,56"},
        {"an empty text is left to the search", false, &LayoutOptimizationDialogState::fixedCostText, " ", ""},
        {"readable texts pass", true, &LayoutOptimizationDialogState::gapText, "3 ; 4,5", ""},
        {"a table cost off the ground is not asked", false, &LayoutOptimizationDialogState::groundTableCostText,
         "1.500", ""},
    };
    for (const Case& c : cases) {
        LayoutOptimizationDialogState state;
        // Area search and costs are on in every case, so a text that passes does so by its content
        // or by the installation and not because its section is off.
        state.ground = c.ground;
        state.areaSearchOn = true;
        state.economicsOn = true;
        state.*c.field = c.text;
        EXPECT_EQ(layoutOptimizationInputRefusal(state), c.refusal) << c.name;
    }
    // Costs switched off are not read.
    LayoutOptimizationDialogState off;
    off.fixedCostText = "1.500";
    // This text was refused in the first case above; here the state keeps its defaults, in which
    // costs are off.
    EXPECT_EQ(layoutOptimizationInputRefusal(off), "");
}

}  // namespace
}  // namespace vantero
