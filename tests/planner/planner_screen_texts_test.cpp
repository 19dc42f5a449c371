// The planner screen's texts: list lines, measuring, the check summary,
// the source lines, the power limit line and the result lines.
#include <gtest/gtest.h>

#include "layout/planner_fixture.hpp"
#include "planner/planner_screen_texts.hpp"

namespace vantero {
namespace {

// Checks the German sentences the planner screen builds from roof and planner JSON. The functions
// are called directly, with no screen, project or layout run; layout results are written into the
// JSON by hand. Where a line goes on with text that does not matter here, just its beginning or a
// fragment is compared, elsewhere the whole sentence. Several cases feed null, missing or
// non-numeric values, which must give a dash or a fallback text instead of an error.
TEST(PlannerScreenTexts, ListLineNamesTheCompassSectorRoundingHalvesAwayFromZero) {
    struct Case {
        const char* name;
        double azimuth;
        const char* compass;
    };
    // Eight sectors of 45°, with south at 0 and east negative. The value 22.5 / 45 = 0.5 rounds to
    // 1, Südwest, and −0.5 rounds to −1, Südost. Rounding halves to even would turn both into Süd.
    for (const Case& c : {Case{"east", -90, "Ost"}, Case{"north", 180, "Nord"}, Case{"half west", 22.5, "Südwest"},
                          Case{"half east", -22.5, "Südost"}, Case{"south", 0, "Süd"}}) {
        Json roof = test::southRoof("r", 10, 6);
        roof["azimuth"] = c.azimuth;
        roof["tilt"] = 30.4;
        // Searching backwards from position 0 can match at the start alone, so this tests a
        // prefix. The tilt of 30.4 appears as 30°.
        EXPECT_EQ(plannerListLine(roof).rfind(std::string(c.compass) + " · 30° · ", 0), 0u) << c.name;
    }
}

TEST(PlannerScreenTexts, EastWestWithoutPairAzimuthCountsAsConfirmedTilt) {
    Json roof = test::southRoof("r", 10, 6, "eastWest", 10);
    // Without a pair azimuth the manually confirmed azimuth is enough, even though tiltConfirmed
    // is false. Once the pair azimuth is set below, tiltConfirmed decides and the line asks for
    // the values to be checked.
    roof.erase("pairAzimuth");
    roof["tiltConfirmed"] = false;
    roof["azimuthConfirmed"] = true;
    roof["azimuthSource"] = "manual";
    EXPECT_TRUE(isRoofTiltConfirmed(roof));
    roof["pairAzimuth"] = -90;
    EXPECT_FALSE(isRoofTiltConfirmed(roof));
    EXPECT_NE(plannerListLine(roof).find("Werte prüfen"), std::string::npos);
}

TEST(PlannerScreenTexts, TiltThatIsNoNumberShowsADash) {
    Json roof = test::southRoof("r", 10, 6);
    roof["tilt"] = nullptr;
    // The length comes from the expected text itself, because the umlaut, the dash and the degree
    // sign take several bytes each in UTF-8.
    EXPECT_EQ(plannerListLine(roof).substr(0, std::string("Süd · –°").size()), "Süd · –°");
}

TEST(PlannerScreenTexts, MeasuresTheHorizontalPlanDistance) {
    const double lat = 51.0;
    // Both points share a longitude, so latitude alone counts. At 110540 m per degree, 100 /
    // 110540 degrees give exactly 100.00 m.
    const Json two = Json::array({Json::array({lat, 7.0}), Json::array({lat + 100.0 / 110540.0, 7.0})});
    EXPECT_EQ(measuringHintText(two),
              "Abstand A–B: 100,00 m im horizontalen Grundriss. Dachneigung und Kabelwege sind nicht eingerechnet.");
    // One point and three points both give the hint to set two; a longer list is not measured by
    // its first pair.
    EXPECT_EQ(measuringHintText(Json::array({Json::array({lat, 7.0})})), kMeasureTwoPoints);
    Json three = two;
    three.push_back(Json::array({lat, 7.1}));
    EXPECT_EQ(measuringHintText(three), kMeasureTwoPoints);
}

TEST(PlannerScreenTexts, CheckSummaryTruncatesCountsAndNamesTheLimit) {
    Json planner = test::basePlanner();
    // Counts are cut, not rounded: 12.7 gives 12. The text "x" and the area without a result add
    // nothing, so the sum stays 12.
    planner["roofs"] = Json::array({Json::object({{"result", {{"count", 12.7}}}}),
                                    Json::object({{"result", {{"count", "x"}}}}), Json::object()});
    planner["obstacles"] = Json::array({Json::object(), Json::object()});
    EXPECT_EQ(areaCheckSummary(planner), "12 Module · 2 erfasste Hindernisse");
    planner["maxKwp"] = 9.5;
    EXPECT_EQ(areaCheckSummary(planner), "12 Module · 2 erfasste Hindernisse · Grenze 9,50 kWp");
}

TEST(PlannerScreenTexts, LimitTextCountsModulesOrShowsADash) {
    Json planner = test::basePlanner();
    planner["maxKwp"] = 10;
    planner["spec"]["wp"] = 400;
    // 10 kWp are 10,000 Wp, and 10,000 / 400 = 25 modules. With 0 Wp below there is nothing to
    // divide by, so a dash stands in for the count.
    EXPECT_EQ(moduleLimitText(planner).substr(0, std::string("Bei 400 Wp höchstens 25 Module. ").size()),
              "Bei 400 Wp höchstens 25 Module. ");
    planner["spec"]["wp"] = 0;
    EXPECT_NE(moduleLimitText(planner).find("höchstens – Module."), std::string::npos);
}

TEST(PlannerScreenTexts, SourceAndResultLines) {
    Json roof = test::southRoof("r", 10, 6);
    roof["name"] = "Süddach";
    roof.erase("dataSource");
    // Compares the text up to the first line break, so what follows on later lines is left open.
    EXPECT_EQ(roofSourceLine(roof).substr(0, roofSourceLine(roof).find('\n')),
              "Gezeichnete Fläche – Herkunft noch dokumentieren");
    roof["result"] = Json::object({{"count", 20}, {"kwp", 8.0}});
    EXPECT_EQ(roofResultLine(roof), "Süddach: 20 Module · 8,00 kWp");
    // A table count goes in front of the modules, and a missing power becomes a dash without
    // dropping the rest of the line.
    roof["result"]["tableCount"] = 3;
    roof["result"]["kwp"] = nullptr;
    EXPECT_EQ(roofResultLine(roof), "Süddach: 3 Tische · 20 Module · – kWp");
    EXPECT_EQ(valueSourceLabel(Json("lod2")), "Aus 3D-Gebäudemodell");
    EXPECT_EQ(valueSourceLabel(Json()), "Ungeprüfter Vorgabewert");
}

TEST(PlannerScreenTexts, TheSelectedAreasOwnSettingsNameTheAreaAndWhichHaveARearSide) {
    // Begins with the closing quotation mark, since each case puts the opening words and the
    // area's name in front of it.
    const std::string own =
        "“: Rückseitenertrag und Modulverhalten gelten je Fläche; andere Flächen unter „1 · Flächen & Hindernisse“ "
        "auswählen.";
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, bool>> areas;  // name, rear side on
        std::size_t selected;
        std::string expected;
    };
    // The sentence on the rear side appears once at least one area has it on, and its "ohne" part
    // just when others have it off. A selection of 3 in a list of one gives empty text.
    const std::vector<Case> cases = {
        {"one area", {{"Feld", true}}, 0, "Nur für „Feld" + own},
        {"several, none on", {{"Ost", false}, {"West", false}}, 1, "Nur für „West" + own},
        {"one of three on",
         {{"Teilfläche Ost", true}, {"Teilfläche West", false}, {"Teilfläche Süd", false}},
         0,
         "Nur für „Teilfläche Ost" + own +
             " Rückseitenertrag eingeschaltet für „Teilfläche Ost“; ohne: „Teilfläche West“, „Teilfläche Süd“."},
        {"every area on", {{"Ost", true}, {"West", true}}, 1,
         "Nur für „West" + own + " Rückseitenertrag eingeschaltet für „Ost“, „West“."},
        {"selection outside the list", {{"Ost", true}}, 3, ""},
    };
    for (const Case& c : cases) {
        Json planner = Json::object({{"roofs", Json::array()}});
        for (const auto& [name, on] : c.areas) {
            Json area = test::southRoof(name, 10, 6, "ground", 20);
            area["name"] = name;
            // An area without this entry counts as off.
            if (on) area["bifacial"] = Json::object({{"enabled", true}});
            planner["roofs"].push_back(area);
        }
        EXPECT_EQ(selectedAreaSettingsText(planner, c.selected), c.expected) << c.name;
    }
}

TEST(PlannerScreenTexts, AreaLimitsShowEachAreasPowerAgainstTheSurfaceLimit) {
    Json planner = Json::object({{"roofs", Json::array()}});
    // Without areas there is nothing to compare, so the text is empty.
    EXPECT_EQ(areaLimitText(planner, "Freifläche"), "");
    Json north = test::southRoof("n", 10, 6, "ground", 20);
    north["name"] = "Feld Nord";
    north["result"] = Json::object({{"count", 8352}, {"kwp", 3591.36}});
    Json south = test::southRoof("s", 10, 6, "eastWest", 10);
    south["name"] = "Feld Süd";
    // East/west areas are measured per half: 990.72 / 2 = 495.36 kWp, within the limit of 1,000.
    south["result"] = Json::object({{"count", 2304}, {"kwp", 990.72}});
    Json empty = test::southRoof("e", 1, 1);
    // An area without modules gets no line of its own in the expected text.
    empty["result"] = Json::object({{"count", 0}, {"kwp", 0.0}});
    planner["roofs"] = Json::array({north, south, empty});
    // The total is 8,352 + 2,304 + 0 = 10,656 modules, above the 5,000 allowed, so the advice on
    // splitting areas follows.
    EXPECT_EQ(areaLimitText(planner, "Freifläche"),
              "Übernahme: je Belegungsfläche höchstens 1.000 kWp (Ost/West je Hälfte), höchstens 20 Flächen und 5.000 "
              "Module im Projekt.\n"
              "Feld Nord: 3.591,36 kWp von höchstens 1.000 kWp – zu groß\n"
              "Feld Süd: 495,36 kWp je Hälfte von höchstens 1.000 kWp\n"
              "Module gesamt: 10.656 von höchstens 5.000 – zu viele\n"
              "Fläche teilen: die Fläche verkleinern (Eckpunkte verschieben) und den Rest mit „Fläche zeichnen“ oder "
              "„Freifläche über Maße“ als weitere Flächen anlegen, oder die Teilflächen als eigene Polygone "
              "importieren; jede Fläche wird einzeln belegt.");
}

}  // namespace
}  // namespace vantero
