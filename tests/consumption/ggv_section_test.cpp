/*
 * Checks how the GGV section of a project is validated, created with defaults and expanded into a
 * list of units. A test typically breaks one field of a valid section and compares the German
 * sentence that comes back. The lenient check judges form and ranges, while the strict one also
 * asks for consumption, weights and complete vehicle data. In "building" mode the units are
 * derived from totals; in "units" mode the stored entries count.
 */
#include <gtest/gtest.h>

#include "consumption/ggv_section.hpp"
#include "consumption_fixtures.hpp"
#include "support/ggv_fixture.hpp"

namespace vantero {
namespace {

using testing_fixtures::failureOf;
using testing_support::ggvUnit;

// An accepted section gives an empty text, a refused one its sentence. Without the flag the rules
// tested are those that unfinished input must meet too.
std::string check(const Json& section, bool strict = false) {
    return failureOf([&] { validateGgvSection(section, strict); });
}

// Unit "a" takes part, "b" does not. Tests use index 1 to show that a rule also holds for
// non-participants, and index 0 as the sole participating demand.
Json unitsSection() {
    Json section = defaultGgvSection(testing_fixtures::baseProject());
    section["inputMode"] = "units";
    section["units"].push_back(ggvUnit("a", 2500));
    section["units"].push_back(ggvUnit("b", 1800, false));
    return section;
}

// The fields are complete in both variants because they are checked even when enabled is false.
// Switched on, the figures come to 12,000 / 100 × 18 × 0.8 = 1,728 kWh charged at home.
Json wallbox(bool enabled) {
    return Json::object({{"enabled", enabled}, {"kmPerYear", 12000}, {"kwhPer100km", 18}, {"homeShare", 0.8},
                         {"mode", "daytime"}});
}

TEST(GgvSection, DefaultSectionAndItsModes) {
    const Json project = testing_fixtures::baseProject();
    const Json section = defaultGgvSection(project);
    EXPECT_EQ(writeJson(section),
              R"({"enabled":true,"inputMode":"building","unitCount":6,"participantCount":6,)"
              R"("annualBuildingKwh":4000,"dataQuality":"estimate","allocation":"dynamic","localPriceCt":null,)"
              R"("meterCostYear":null,"setupCost":0,"units":[],"checks":{"sameBuilding":false,"meters":false,)"
              R"("contracts":false,"allocation":false,"residualSupply":false}})");
    EXPECT_EQ(check(section, true), "");

    Json zero = project;
    // The default section takes its building total from the project, so 0 here reaches the
    // section; the lenient check still accepts it.
    zero["consumption"]["annualKwh"] = 0;
    EXPECT_EQ(check(defaultGgvSection(zero)), "");
    EXPECT_EQ(check(defaultGgvSection(zero), true), "Gebäudeverbrauch ergänzen oder schätzen.");
}

TEST(GgvSection, DisabledSectionIsNotInspected) {
    EXPECT_EQ(check(Json::object({{"enabled", false}, {"inputMode", 3}, {"units", "x"}}), true), "");
    EXPECT_EQ(check(Json::object({{"inputMode", "building"}})), "GGV-Status ungültig.");
    EXPECT_EQ(check(nullptr), "GGV-Status ungültig.");
}

TEST(GgvSection, SectionFields) {
    struct Case {
        const char* key;
        Json value;
        const char* sentence;
    };
    // The upper bound of participantCount is the section's own unitCount: the default has 6 units,
    // so 7 participants are refused with "1 bis 6".
    const Case cases[] = {
        {"inputMode", "meter", "GGV-Eingabeart ungültig."},
        {"dataQuality", "guess", "GGV-Datenherkunft ungültig."},
        {"allocation", "equal", "GGV-Aufteilung ungültig."},
        {"unitCount", 1, "Wohneinheiten: gültige Zahl von 2 bis 200 erforderlich."},
        {"unitCount", 6.5, "Wohneinheiten: gültige Zahl von 2 bis 200 erforderlich."},
        {"participantCount", 7, "Teilnehmende Einheiten: gültige Zahl von 1 bis 6 erforderlich."},
        {"annualBuildingKwh", nullptr, "Gebäudeverbrauch: gültige Zahl von 0 bis 10.000.000 erforderlich."},
        {"setupCost", nullptr, "Zusätzliche GGV-Einrichtung: gültige Zahl von 0 bis 10.000.000 erforderlich."},
        {"localPriceCt", 500.5, "Gebäudestrompreis (ct/kWh): gültige Zahl von 0 bis 500 erforderlich."},
        {"meterCostYear", -1,
         "Zusätzliche Mess-/Verwaltungskosten pro Jahr (€): gültige Zahl von 0 bis 10.000.000 erforderlich."},
        {"units", Json::object(), "GGV-Wohneinheiten ungültig."},
        {"checks", Json::object({{"meters", true}}), "GGV-Prüfliste ungültig."},
    };
    for (const Case& c : cases) {
        Json section = defaultGgvSection(testing_fixtures::baseProject());
        section[c.key] = c.value;
        EXPECT_EQ(check(section), c.sentence) << c.key;
    }
    Json section = defaultGgvSection(testing_fixtures::baseProject());
    section["localPriceCt"] = 500;
    section["checks"]["extra"] = "ignored";
    EXPECT_EQ(check(section), "");

    // 201 entries fail in both modes; in building mode entries are not looked at.
    Json building = defaultGgvSection(testing_fixtures::baseProject());
    // 199 valid entries and one text make 200, the largest accepted list; the next push makes 201.
    for (int i = 0; i < 199; ++i) building["units"].push_back(ggvUnit(std::to_string(i), 1000));
    building["units"].push_back("kein Eintrag");
    EXPECT_EQ(check(building), "");
    building["units"].push_back(ggvUnit("x", 1));
    EXPECT_EQ(check(building), "GGV-Wohneinheiten ungültig.");
    building["inputMode"] = "units";
    // The size is tested before the entries, otherwise the text at index 199 would be reported as
    // an invalid unit.
    EXPECT_EQ(check(building), "GGV-Wohneinheiten ungültig.");
}

TEST(GgvSection, UnitEntries) {
    EXPECT_EQ(check(unitsSection(), true), "");

    Json section = unitsSection();
    section["units"][1]["id"] = "a";
    EXPECT_EQ(check(section), "Doppelte GGV-Einheit.");
    section["units"][1]["id"] = "A";
    EXPECT_EQ(check(section), "");
    section["units"][1]["id"] = std::string(101, 'a');
    EXPECT_EQ(check(section), "Einheit-ID: Text mit höchstens 100 Zeichen erforderlich.");
    section["units"][1]["id"] = "";
    EXPECT_EQ(check(section), "");

    struct Case {
        const char* key;
        Json value;
        const char* sentence;
    };
    // The wallbox rows show that a block switched off is still checked, so its missing kmPerYear
    // is reported, and that homeShare is a fraction, so 80 is out of range.
    const Case cases[] = {
        {"name", std::string(121, 'n'), "Einheit: Text mit höchstens 120 Zeichen erforderlich."},
        {"participating", "ja", "Teilnahme ungültig."},
        {"annualKwh", nullptr, "Einzelverbrauch: gültige Zahl von 0 bis 10.000.000 erforderlich."},
        {"weight", 100001, "Aufteilungsgewicht: gültige Zahl von 0 bis 100.000 erforderlich."},
        {"retailPriceCt", 501, "Reststrompreis (ct/kWh): gültige Zahl von 0 bis 500 erforderlich."},
        {"ev", 5, "Wallbox-Eingaben ungültig."},
        {"ev", Json::object({{"enabled", false}, {"kwhPer100km", 18}, {"homeShare", 0.8}, {"mode", "daytime"}}),
         "Fahrleistung je Zähler: gültige Zahl von 0 bis 1.000.000 erforderlich."},
        {"ev", Json::object({{"enabled", true}, {"kmPerYear", 1}, {"kwhPer100km", 18}, {"homeShare", 80},
                             {"mode", "daytime"}}),
         "Anteil Heimladung: gültige Zahl von 0 bis 1 erforderlich."},
        {"ev", Json::object({{"enabled", true}, {"kmPerYear", 1}, {"kwhPer100km", 18}, {"homeShare", 0.5},
                             {"mode", "night"}}),
         "Ladefenster ungültig."},
    };
    for (const Case& c : cases) {
        Json broken = unitsSection();
        // Index 1 does not take part, so these rules hold regardless of participation. The check
        // after an edit must give the same sentence as the full check.
        broken["units"][1][c.key] = c.value;
        EXPECT_EQ(check(broken), c.sentence) << c.key;
        EXPECT_EQ(failureOf([&] { validateGgvSectionAfterEdit(broken, 1); }), c.sentence) << c.key;
    }
    Json notObject = unitsSection();
    notObject["units"].push_back(7);
    EXPECT_EQ(check(notObject), "GGV-Einheit ungültig.");
}

TEST(GgvSection, CheckAfterAnEditWalksOnlyTheChangedUnit) {
    Json section = unitsSection();
    section["setupCost"] = -1;
    // Index 5 lies beyond the two units, which is no error in itself: no entry is walked, but the
    // fields of the section are still checked.
    EXPECT_EQ(failureOf([&] { validateGgvSectionAfterEdit(section, 5); }), check(section));
    section["setupCost"] = 0;
    section["checks"].erase("meters");
    EXPECT_EQ(failureOf([&] { validateGgvSectionAfterEdit(section, 5); }), "GGV-Prüfliste ungültig.");

    // The unchanged units are taken as checked: a broken one elsewhere is
    // left to the full check.
    Json units = unitsSection();
    units["units"][0]["measured"] = Json::object();
    // Makes sure the empty measurement really is an error; without that, the silence for index 1
    // below would prove nothing.
    ASSERT_NE(check(units), "");
    EXPECT_EQ(failureOf([&] { validateGgvSectionAfterEdit(units, 1); }), "");
    EXPECT_EQ(failureOf([&] { validateGgvSectionAfterEdit(units, 0); }), check(units));
}

TEST(GgvSection, MeasuredProfilesAndVehiclesOfUnits) {
    Json section = unitsSection();
    section["units"][0]["measured"] = testing_fixtures::measuredRecord(false);
    section["units"][0]["ev"] = wallbox(false);
    EXPECT_EQ(check(section, true), "");
    // The measurement already contains the wallbox's consumption, so an enabled estimate beside it
    // would count that energy twice. A disabled one may stay.
    section["units"][0]["ev"] = wallbox(true);
    EXPECT_EQ(check(section), "Einzelmessung enthält Wallboxverbrauch bereits. Zusätzliche Ladung abwählen.");
    section["units"][0]["ev"] = wallbox(false);
    section["units"][0]["measured"]["unit"] = "MWh";
    EXPECT_EQ(check(section), "Messgröße ungültig.");

    Json vehicle = parseJson(R"({"id": "ev-1", "name": "Kleinwagen", "source": "Fahrtenbuch",
        "capacityKwh": 40, "initialKwh": 20, "targetKwh": 30, "dailyDriveKwh": 8, "arrival": 72,
        "departure": 28, "powerKw": 11, "minimumKw": 1.4, "efficiency": 0.9, "mode": "pv"})");
    section = unitsSection();
    section["units"][1]["vehicle"] = vehicle;  // also checked for a non-participant
    EXPECT_EQ(check(section, true), "");
    section["units"][1]["ev"] = wallbox(true);
    EXPECT_EQ(check(section), "Pauschale und zeitgenaue Wallbox nicht gleichzeitig verwenden.");
    section["units"][1]["ev"] = wallbox(false);
    section["units"][1]["vehicle"]["arrival"] = 28;  // same as departure: a strict rule only
    EXPECT_EQ(check(section), "");
    EXPECT_EQ(check(section, true), "Fahrzeugquelle, Kapazität, Ladeleistung oder Anwesenheitsfenster prüfen.");
    section["units"][1]["vehicle"]["arrival"] = 96;
    EXPECT_EQ(check(section), "Tägliche Ankunft: gültige Zahl von 0 bis 95 erforderlich.");
    section["units"][1]["vehicle"]["arrival"] = 72;
    // Null passes while input is unfinished. Arrival is set back first, because its range error
    // would otherwise be reported even by the lenient check.
    section["units"][1]["vehicle"]["powerKw"] = nullptr;
    EXPECT_EQ(check(section, true), "Fahrzeugwerte vollständig eintragen.");
    EXPECT_EQ(check(section), "");
}

TEST(GgvSection, StrictParticipantsAndWeights) {
    Json section = unitsSection();
    section["units"][0]["annualKwh"] = 0;
    EXPECT_EQ(check(section, true), "Mindestens eine teilnehmende Einheit mit Verbrauch erforderlich.");
    EXPECT_EQ(check(section), "");
    section["units"][0]["ev"] = wallbox(true);  // home charging is demand
    EXPECT_EQ(check(section, true), "");
    section["units"][0]["participating"] = false;
    EXPECT_EQ(check(section, true), "Mindestens eine teilnehmende Einheit mit Verbrauch erforderlich.");

    section = unitsSection();
    section["allocation"] = "static";
    section["units"][0]["weight"] = 0;
    section["units"][1]["weight"] = 5;  // not participating
    EXPECT_EQ(check(section, true), "Aufteilungsgewichte für Teilnehmer ergänzen.");
    // Unit "a" keeps weight 0 and the section now passes, so one weighted participant is enough,
    // even one without consumption.
    section["units"].push_back(ggvUnit("c", 0));
    EXPECT_EQ(check(section, true), "");
}

TEST(GgvSection, ListsUnitsOfBothModes) {
    Json section = defaultGgvSection(testing_fixtures::baseProject());
    section["unitCount"] = 4;
    section["participantCount"] = 3;
    section["annualBuildingKwh"] = 10000;
    section["units"].push_back(ggvUnit("stored", 1));
    const Json units = listGgvUnits(section, testing_fixtures::baseProject());
    ASSERT_EQ(units.size(), 4u);
    for (int n = 1; n <= 4; ++n) {
        const Json& u = units[static_cast<std::size_t>(n - 1)];
        // The total is split over all units, not just the participants: 10,000 / 4 = 2,500 kWh
        // each. The entry stored above is ignored in building mode.
        EXPECT_EQ(writeJson(u), "{\"id\":\"unit-" + std::to_string(n) + "\",\"name\":\"Wohneinheit " +
                                    std::to_string(n) + "\",\"annualKwh\":2500.0,\"participating\":" +
                                    (n <= 3 ? "true" : "false") + ",\"weight\":1,\"retailPriceCt\":35.5}");
    }
    Json noPrice = testing_fixtures::baseProject();
    noPrice["economics"].erase("electricityPrice");
    EXPECT_TRUE(jsonAt(listGgvUnits(section, noPrice)[0], "retailPriceCt").is_null());

    // Fractional and absurd counts before validation.
    section["unitCount"] = 2.7;
    // The list is also built from counts that validation would refuse: 2.7 is cut to 2, 1e9 is
    // capped at 200, and a text counts as 0.
    EXPECT_EQ(listGgvUnits(section, noPrice).size(), 2u);
    section["unitCount"] = 1e9;
    EXPECT_EQ(listGgvUnits(section, noPrice).size(), 200u);
    section["unitCount"] = "6";
    EXPECT_EQ(listGgvUnits(section, noPrice).size(), 0u);

    const Json stored = unitsSection();
    EXPECT_EQ(writeJson(listGgvUnits(stored, noPrice)), writeJson(jsonAt(stored, "units")));
    Json storage;
    // In units mode this overload hands back the stored array itself, not a copy, so the reference
    // lives no longer than the section.
    EXPECT_EQ(&listGgvUnits(stored, noPrice, storage), &jsonAt(stored, "units"));
}

}  // namespace
}  // namespace vantero
