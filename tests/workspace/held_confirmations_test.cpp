// The confirmations a project holds, and the sentence for those an edit ended.
#include <gtest/gtest.h>

#include "workspace/held_confirmations.hpp"

#include <functional>

#include "document/mounting_status.hpp"
#include "layout/terrain_grid.hpp"
#include "parks/ground_site_review.hpp"

namespace vantero {
namespace {

// Builds a project with the two consumption ticks set as asked and nothing else, so the number of
// held confirmations is 0, 1 or 2 by the arguments alone.
Json withRules(bool rules, bool timeline) {
    Json project = Json::object();
    project["consumption"] = Json{{"management", Json{{"confirmed", rules}}}, {"timeline", Json{{"confirmed", timeline}}}};
    return project;
}

// The comparison has a direction: what counts is a tick held in the first project and gone in the
// second. Going from none to one is a gain and yields an empty list.
TEST(HeldConfirmations, ClearedAreThoseHeldBeforeOnly) {
    EXPECT_EQ(heldConfirmations(withRules(true, true)).size(), 2u);
    EXPECT_TRUE(clearedConfirmations(withRules(true, true), withRules(true, true)).empty());
    EXPECT_TRUE(clearedConfirmations(withRules(false, false), withRules(true, false)).empty());
    Json after = withRules(false, true);
    // The tick for the rules goes from true to false and the reserve value is new beside it, which
    // makes this a real change and not a mere untick. The timeline tick stands on both sides, so
    // one label remains.
    after["consumption"]["management"]["reserveKwh"] = 2;
    const std::vector<std::string> cleared = clearedConfirmations(withRules(true, true), after);
    ASSERT_EQ(cleared.size(), 1u);
    EXPECT_EQ(cleared[0], "Tarif, Reserve und täglich verschiebbare Anteile geprüft");
    // A null document must be accepted and holds nothing.
    EXPECT_TRUE(heldConfirmations(Json()).empty());
}

// A triangular ground area with corners (0,0), (20,0) and (20,10) and a row gap of 3. It carries
// no tick itself, so a test sees just the ticks it adds. Several cases later move the second
// corner or the row gap to make a real change.
Json plannerArea(const char* name) {
    return Json::object({{"name", name},
                         {"polygon", Json::array({Json::array({0.0, 0.0}), Json::array({20.0, 0.0}),
                                                  Json::array({20.0, 10.0})})},
                         {"mounting", "ground"},
                         {"rowGap", 3}});
}

// Each tick the watch knows: held while its record stands, named once a
// real change ends it.
TEST(HeldConfirmations, EachTickIsHeldAndNamedWhenARealChangeEndsIt) {
    // One row of the table: `give` turns a nearly empty project into one that holds a single tick,
    // `change` edits a copy so that this tick ends, and `label` is the exact text expected both
    // while it is held and once it is cleared.
    struct Case {
        const char* name;
        std::function<void(Json&)> give;
        std::function<void(Json&)> change;
        const char* label;
    };
    // Two ways of ending a tick appear here. Where a plain flag holds it, `change` alters the data
    // and sets the flag to false. Where a stamp or fingerprint holds it, `change` touches only the
    // data, and the stored stamp no longer matches. Ticks on a named surface or area add " · " and
    // the name to the label.
    const Case cases[] = {
        {"plant PV response", [](Json& p) { p["system"]["pvResponse"] = Json{{"enabled", true}, {"confirmed", true}}; },
         [](Json& p) { p["system"]["pvResponse"] = Json{{"enabled", true}, {"u0", 26}, {"confirmed", false}}; },
         "Modulzuordnung, Parameter und verbleibende Verlustansätze geprüft"},
        {"a surface's PV response",
         [](Json& p) { p["system"]["surfaces"] = Json::array({Json{{"name", "Süd"}, {"pvResponse", {{"confirmed", true}}}}}); },
         [](Json& p) { p["system"]["surfaces"][0]["pvResponse"] = Json{{"u0", 26}, {"confirmed", false}}; },
         "Modulzuordnung, Parameter und verbleibende Verlustansätze geprüft · Süd"},
        {"an area's bifacial record",
         [](Json& p) {
             // The bifacial record sits inside the area, so the label ends in the area's name. The
             // change adds a factor of 0.8 together with the dropped flag.
             Json area = plannerArea("Feld A");
             area["bifacial"] = Json{{"enabled", true}, {"confirmed", true}};
             p["planner"]["roofs"] = Json::array({area});
         },
         [](Json& p) { p["planner"]["roofs"][0]["bifacial"] = Json{{"enabled", true}, {"factor", 0.8}, {"confirmed", false}}; },
         "Modul, Untergrund und Verluste geprüft · Feld A"},
        {"an area's tracker, by its stamp",
         [](Json& p) {
             Json area = plannerArea("Feld A");
             area["tracker"] = Json{{"enabled", true}, {"maxAngle", 60}, {"source", "H"}, {"confirmed", true}};
             p["planner"]["roofs"] = Json::array({area});
             // The stamp is computed from the area as it lies in the project and from the planner
             // around it, so the area has to be in place first. The change then moves the row gap
             // from 3 to 4 and leaves `confirmed` at true: the tick ends by the stamp alone.
             p["planner"]["roofs"][0]["tracker"]["review"] = computeTrackerReviewStamp(p["planner"]["roofs"][0], p["planner"]);
         },
         [](Json& p) { p["planner"]["roofs"][0]["rowGap"] = 4; },
         "Trackergeometrie und Schwenkbereich geprüft · Feld A"},
        {"the terrain, by its stamp",
         [](Json& p) {
             p["planner"]["terrain"] = Json{{"datum", "DHHN2016"}, {"source", "DGM1"}};
             // The stamp is taken once datum and source are set. Changing the source from DGM1 to
             // DGM5 leaves the old stamp in place, which then no longer fits the terrain.
             p["planner"]["terrain"]["review"] = computeTerrainStamp(p["planner"]["terrain"]);
         },
         [](Json& p) { p["planner"]["terrain"]["source"] = "DGM5"; },
         "Quelle, Höhenbezug, Genauigkeit und Modellabdeckung geprüft"},
        {"the site boundary, by its stamp",
         [](Json& p) {
             p["planner"]["roofs"] = Json::array({plannerArea("Feld A")});
             p["groundSite"] = Json{{"source", "Kataster"}, {"sourceDate", "2026-01-01"}, {"sourceKind", "survey"}};
             // This stamp is computed from the whole project, not just the groundSite record, so
             // it must come last. The change moves an area's corner from x = 20 to x = 25 and
             // never touches groundSite, yet the boundary tick ends.
             p["groundSite"]["boundaryReview"] = computeGroundEvidenceStamp(p, "boundary");
         },
         [](Json& p) { p["planner"]["roofs"][0]["polygon"][1][0] = 25.0; },
         "Grenzen, Ausschlussflächen und Wege geprüft"},
        {"the park inputs", [](Json& p) { p["groundPark"] = Json{{"inputReview", "abc"}}; },
         [](Json& p) { p["groundPark"] = Json{{"inputReview", ""}, {"dcAcRatio", 1.2}}; },
         "Eingaben und Verlustabgrenzung anhand der Quellen geprüft"},
        {"the battery pair", [](Json& p) { p["batterySelection"] = Json{{"conditionsConfirmed", true}}; },
         [](Json& p) { p["batterySelection"] = Json{{"batteryFirmware", "B-5"}, {"conditionsConfirmed", false}}; },
         "Firmware, Modulanzahl und erforderliches Zubehör am konkreten System geprüft"},
        {"the combination search", [](Json& p) { p["analysisWorkspace"]["optimization"] = Json{{"confirmed", true}}; },
         [](Json& p) { p["analysisWorkspace"]["optimization"] = Json{{"maxCandidates", 5}, {"confirmed", false}}; },
         "Suchraum und vollständige Kostenannahmen geprüft"},
        {"the route study", [](Json& p) { p["analysisWorkspace"]["routing"] = Json{{"confirmed", true}}; },
         [](Json& p) { p["analysisWorkspace"]["routing"] = Json{{"stations", 2}, {"confirmed", false}}; },
         "Koordinaten, Korridore, Stationsflächen und Kosten geprüft"},
        {"the yield uncertainty", [](Json& p) { p["yieldUncertainty"] = Json{{"confirmed", true}}; },
         [](Json& p) { p["yieldUncertainty"] = Json{{"enabled", true}, {"confirmed", false}}; },
         "Wetterbasis, Budget und Abhängigkeiten fachlich geprüft"},
        {"a roof's direction and tilt",
         [](Json& p) {
             // Two flags, tilt and azimuth, make up one tick with one label.
             Json roof = plannerArea("Dach Süd");
             roof["mounting"] = "pitched";
             roof["tilt"] = 30;
             roof["azimuth"] = 0;
             roof["tiltConfirmed"] = true;
             roof["azimuthConfirmed"] = true;
             p["planner"]["roofs"] = Json::array({roof});
         },
         [](Json& p) {
             // Dropping one of the two flags is enough to end the joint tick; azimuthConfirmed
             // stays true. The mounting going from pitched to flat is the real change beside it.
             p["planner"]["roofs"][0]["mounting"] = "flat";
             p["planner"]["roofs"][0]["tiltConfirmed"] = false;
         },
         "Dachwerte geprüft · Dach Süd"},
        {"a ground area's module values",
         [](Json& p) {
             // With a ground installation and the area's mounting left at "ground", the same two
             // flags are reported as "Modulwerte geprüft" instead of "Dachwerte geprüft".
             p["system"]["installationType"] = "ground";
             Json area = plannerArea("Feld A");
             area["tilt"] = 25;
             area["azimuth"] = 0;
             area["tiltConfirmed"] = true;
             area["azimuthConfirmed"] = true;
             p["planner"]["roofs"] = Json::array({area});
         },
         [](Json& p) {
             // Emptying a value to null counts as a real change, just as a new number does.
             p["planner"]["roofs"][0]["azimuth"] = nullptr;
             p["planner"]["roofs"][0]["azimuthConfirmed"] = false;
         },
         "Modulwerte geprüft · Feld A"},
        {"a dormer's height",
         [](Json& p) {
             // For a dormer the tick rests on heightConfirmed, and the label speaks of its height.
             Json dormer = plannerArea("Gaube");
             dormer["dormerKind"] = "gable";
             dormer["heightConfirmed"] = true;
             p["planner"]["roofs"] = Json::array({dormer});
         },
         [](Json& p) {
             // The outline changes along with the flag, the corner going from x = 20 to x = 18.
             // The flag alone would be an untick by hand, which a later test expects to stay
             // silent.
             p["planner"]["roofs"][0]["polygon"][1][0] = 18.0;
             p["planner"]["roofs"][0]["heightConfirmed"] = false;
         },
         "Gaubenhöhe geprüft · Gaube"},
        {"the storage pair under test",
         [](Json& p) { p["designChoices"]["battery"] = Json{{"inverterFirmware", "2.1"}, {"conditionsConfirmed", true}}; },
         [](Json& p) {
             // The label has the same wording as for batterySelection, though this record lies
             // under designChoices.
             p["designChoices"]["battery"] = Json{{"inverterFirmware", "2.2"}, {"conditionsConfirmed", false}};
         },
         "Firmware, Modulanzahl und erforderliches Zubehör am konkreten System geprüft"},
        {"the mounting return, by its fingerprint",
         [](Json& p) {
             p["planner"]["roofs"] = Json::array({plannerArea("Feld A")});
             p["mountingExchange"] = Json{{"reviewed", true}, {"documents", Json::array()}};
             // The fingerprint is taken from the whole project after the areas and the reviewed
             // flag are in. Moving the row gap from 3 to 3.5 makes it stale while `reviewed` stays
             // true.
             p["mountingExchange"]["appliedFingerprint"] = mountingFingerprint(p);
         },
         [](Json& p) { p["planner"]["roofs"][0]["rowGap"] = 3.5; },
         "Montagebelegung, Stückliste und erforderliche Nachweise fachlich geprüft"},
    };
    for (const Case& c : cases) {
        Json before = Json::object({{"system", Json::object()}, {"planner", Json::object()}});
        c.give(before);
        const std::vector<std::string> held = heldConfirmations(before);
        // Equality with a one-entry list also shows that the bare project and the helper records
        // bring no tick of their own. As an ASSERT it ends the whole test, so the rows after a
        // failing one do not run.
        ASSERT_EQ(held, std::vector<std::string>{c.label}) << c.name;
        EXPECT_TRUE(clearedConfirmations(before, before).empty()) << c.name;
        // The edit goes to a copy because the comparison needs the earlier state unchanged.
        Json after = before;
        c.change(after);
        EXPECT_EQ(clearedConfirmations(before, after), std::vector<std::string>{c.label}) << c.name;
    }
}

// A user who unticks a box knows it, so a tick that ends without any other change to its record
// must not be reported. The test unticks a bifacial record, a tracker and a dormer one at a time,
// then adds a real change.
TEST(HeldConfirmations, ATickTakenAwayByHandIsNoLossToReport) {
    Json before = Json::object();
    Json area = plannerArea("Feld A");
    area["bifacial"] = Json{{"confirmed", true}};
    area["tracker"] = Json{{"enabled", true}, {"source", "H"}, {"confirmed", true}};
    before["planner"]["roofs"] = Json::array({area});
    before["planner"]["roofs"][0]["tracker"]["review"] =
        computeTrackerReviewStamp(before["planner"]["roofs"][0], before["planner"]);
    before["economics"] = Json{{"invest", 10000}, {"priceReview", "x"}};
    // The two are the area's bifacial and tracker ticks; the priceReview "x" under economics does
    // not count as held.
    ASSERT_EQ(heldConfirmations(before).size(), 2u);
    Json after = before;
    after["planner"]["roofs"][0]["bifacial"]["confirmed"] = false;
    EXPECT_TRUE(clearedConfirmations(before, after).empty());
    after = before;
    // A tracker is unticked in two fields, the flag and its stamp. Both are traces of the tick
    // itself, so emptying the stamp must not pass for a changed value.
    after["planner"]["roofs"][0]["tracker"]["confirmed"] = false;
    after["planner"]["roofs"][0]["tracker"]["review"] = "";
    EXPECT_TRUE(clearedConfirmations(before, after).empty());
    // The dormer's height unticked by hand, likewise.
    Json dormer = plannerArea("Gaube");
    dormer["dormerKind"] = "gable";
    dormer["heightConfirmed"] = true;
    Json withDormer = before;
    withDormer["planner"]["roofs"].push_back(dormer);
    Json unticked = withDormer;
    // Index 1 is the dormer just appended; area 0 keeps both its ticks.
    unticked["planner"]["roofs"][1]["heightConfirmed"] = false;
    EXPECT_TRUE(clearedConfirmations(withDormer, unticked).empty());
    // With a real change beside it, the tick is named.
    after["planner"]["roofs"][0]["tracker"]["maxAngle"] = 50;
    // `after` still has the tracker unticked from above and now also a maxAngle that `before`
    // lacks. The bifacial tick stands in both and stays out of the list.
    EXPECT_EQ(clearedConfirmations(before, after),
              std::vector<std::string>{"Trackergeometrie und Schwenkbereich geprüft · Feld A"});
}

// Ticks are to be matched by their place in the project, not by label text: two areas carry the
// same record, and a surface shares its name with the first.
TEST(HeldConfirmations, OnlyTheAreaWhoseTickEndedIsNamed) {
    Json before = Json::object();
    Json area = plannerArea("Feld A");
    area["bifacial"] = Json{{"confirmed", true}};
    Json other = area;
    other["name"] = "Feld B";
    before["planner"]["roofs"] = Json::array({area, other});
    // A surface made from an area carries the same name as the area.
    before["system"]["surfaces"] = Json::array({Json{{"name", "Feld A"}, {"bifacial", {{"confirmed", true}}}}});
    Json after = before;
    // Only the second area loses its tick, so "Feld A" must not appear.
    after["planner"]["roofs"][1]["bifacial"] = Json{{"factor", 0.8}, {"confirmed", false}};
    EXPECT_EQ(clearedConfirmations(before, after),
              std::vector<std::string>{"Modul, Untergrund und Verluste geprüft · Feld B"});
    // Starts again from `before`, so the change to Feld B does not carry over. The surface named
    // Feld A keeps its tick, and that must not hide the loss on the area of the same name.
    after = before;
    after["planner"]["roofs"][0]["bifacial"] = Json{{"factor", 0.8}, {"confirmed", false}};
    EXPECT_EQ(clearedConfirmations(before, after),
              std::vector<std::string>{"Modul, Untergrund und Verluste geprüft · Feld A"});
}

// No labels give an empty string, not a sentence without names. From two labels on, the last is
// joined by "und" and the earlier ones by commas, as A, B and C show.
TEST(HeldConfirmations, SentenceNamesEachTick) {
    EXPECT_EQ(clearedConfirmationsSentence({}), "");
    EXPECT_EQ(clearedConfirmationsSentence({"A"}),
              "„A“ aufgehoben: Die geprüften Angaben wurden geändert. Bitte erneut prüfen.");
    EXPECT_EQ(clearedConfirmationsSentence({"A", "B", "C"}),
              "„A“, „B“ und „C“ aufgehoben: Die geprüften Angaben wurden geändert. Bitte erneut prüfen.");
}

}  // namespace
}  // namespace vantero
