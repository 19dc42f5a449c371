/*
 * Checks the validation of the operating rules stored under consumption.management of a project:
 * tariff prices, battery reserve, shiftable loads and grid charging. Tests start from
 * rulesProject, which passes even the strict check, alter one thing and compare the returned
 * sentence, with an empty string meaning acceptance. The non-strict check covers types, ranges and
 * counts. The strict one adds conditions for enabled rules that depend on other parts of the
 * project, such as battery, timeline, measured profile or ground park.
 */
#include <gtest/gtest.h>

#include "consumption/consumption_timeline.hpp"
#include "consumption/operating_rules.hpp"
#include "consumption_fixtures.hpp"

namespace vantero {
namespace {

using testing_fixtures::failureOf;

// Builds a load from the defaults of newFlexibleLoad and overwrites what the tests vary. Energy is
// the daily amount in kWh, and start and end are whole hours that bound the window. The values are
// not checked here, so refused combinations can be built as well.
Json flexLoad(double energy, double power, int start, int end) {
    Json load = newFlexibleLoad();
    load["name"] = "Spülmaschine";
    load["kind"] = "other";
    load["energyKwh"] = energy;
    load["powerKw"] = power;
    load["start"] = start;
    load["end"] = end;
    return load;
}

// Enabled, confirmed rules with a 24-hour tariff and one flexible load.
Json rulesProject() {
    Json project = testing_fixtures::baseProject();
    Json rules = defaultOperatingRules();
    rules["enabled"] = true;
    rules["confirmed"] = true;
    rules["source"] = "Tarifblatt 2025";
    rules["reserveKwh"] = 2.0;
    rules["dischargeAboveCt"] = 30.0;
    // Six hours at 20 ct and eighteen at 35 ct, on both sides of the discharge threshold of 30 ct.
    // The defaults start with an empty price list, so this yields exactly 24 entries.
    for (int h = 0; h < 24; ++h) rules["pricesCt"].push_back(h < 6 ? 20.0 : 35.0);
    // The load just fits: 3 kW over the two hours from 22 to 24 gives the 6 kWh it needs.
    rules["flexLoads"].push_back(flexLoad(6.0, 3.0, 22, 24));
    project["consumption"]["management"] = std::move(rules);
    return project;
}

// Returns a reference into the project, so changes through it alter the project itself, and a
// missing entry is created on access. Call it again after the project has been reassigned, because
// an older reference no longer points at valid data.
Json& rulesOf(Json& project) { return project["consumption"]["management"]; }

std::string check(const Json& project, bool strict) {
    return failureOf([&] { validateOperatingRules(project, strict); });
}

TEST(OperatingRules, DefaultsAndAbsence) {
    Json project = testing_fixtures::baseProject();
    // A project without any operating rules is valid, even in strict mode.
    EXPECT_EQ(check(project, true), "");
    rulesOf(project) = defaultOperatingRules();
    EXPECT_EQ(check(project, true), "");
    // Comparing the written text pins names, order and number format of the default record; adding
    // or moving a field has to be followed here.
    EXPECT_EQ(writeJson(defaultOperatingRules()),
              R"({"version":1,"enabled":false,"confirmed":false,"source":"","peakTargetKw":0,"reserveKwh":0,)"
              R"("dischargeAboveCt":0,"peakEuroKw":0,"pricesCt":[],"flexLoads":[],"gridCharging":false,)"
              R"("gridChargeBelowCt":0,"gridTargetFraction":0.5})");
    EXPECT_EQ(check(rulesProject(), true), "");
}

TEST(OperatingRules, RecordAndRanges) {
    Json project = rulesProject();
    // The switch must be a real boolean; text is refused for the record as a whole.
    rulesOf(project)["enabled"] = "ja";
    EXPECT_EQ(check(project, false), "Betriebsregeln ungültig.");
    project = rulesProject();
    project["schemaVersion"] = 17;
    EXPECT_EQ(check(project, false), "Betriebsregeln benötigen Projektformat 18.");
    project = rulesProject();
    rulesOf(project)["source"] = std::string(1501, 's');
    EXPECT_EQ(check(project, false), "Tarif-/Betriebsquelle: Text mit höchstens 1.500 Zeichen erforderlich.");
    project = rulesProject();
    // A missing number gets the same sentence as one outside its range.
    rulesOf(project).erase("peakTargetKw");
    EXPECT_EQ(check(project, false), "Ziel Netzbezug: gültige Zahl von 0 bis 1.000.000 erforderlich.");
    project = rulesProject();
    rulesOf(project)["dischargeAboveCt"] = -1000.5;
    EXPECT_EQ(check(project, false), "Entladen über: gültige Zahl von −1.000 bis 1.000 erforderlich.");

    // The permitted list lengths, including an empty list. The value −1000 is the lower price
    // limit and still allowed.
    for (std::size_t n : {0u, 24u, 96u, 8760u, 35040u}) {
        project = rulesProject();
        rulesOf(project)["pricesCt"] = Json::array();
        for (std::size_t i = 0; i < n; ++i) rulesOf(project)["pricesCt"].push_back(-1000);
        // Switched off because strict mode asks more of enabled rules: 96 prices, for example,
        // would require a quarter-hour calculation.
        rulesOf(project)["enabled"] = false;
        EXPECT_EQ(check(project, true), "") << n;
    }
    project = rulesProject();
    // Adds a 25th price to the 24 of the fixture, a length that matches neither a day nor a year.
    rulesOf(project)["pricesCt"].push_back(30.0);
    EXPECT_EQ(check(project, false), "24/96 Tages- oder 8.760/35.040 Jahrestarife erforderlich.");
    project = rulesProject();
    rulesOf(project)["pricesCt"][7] = 1000.5;
    EXPECT_EQ(check(project, false), "Bezugspreis ct/kWh: gültige Zahl von −1.000 bis 1.000 erforderlich.");
}

TEST(OperatingRules, FlexibleLoads) {
    struct Case {
        Json load;
        const char* sentence;
    };
    Json longName = flexLoad(1, 1, 0, 24);
    longName["name"] = std::string(151, 'n');
    Json noSource = flexLoad(1, 1, 0, 24);
    noSource["source"] = nullptr;
    Json badKind = flexLoad(1, 1, 0, 24);
    badKind["kind"] = "pool";
    // flexLoad takes whole hours, so the fractional start has to be written into the record
    // afterwards.
    Json halfHour = flexLoad(1, 1, 0, 24);
    halfHour["start"] = 23.5;
    // A new load with its default values is refused for its power, so defaults alone do not make a
    // valid load. Start and end must differ, as 5 to 5 leaves no window. 6.5 kWh do not fit
    // because 3 kW × (24 − 22) h gives 6 kWh, while −1 kWh would fit and is caught by its range.
    const Case cases[] = {
        {longName, "Verbraucher: Text mit höchstens 150 Zeichen erforderlich."},
        {noSource, "Betriebsnachweis: Text mit höchstens 1.000 Zeichen erforderlich."},
        {badKind, "Verbraucherart ungültig."},
        {newFlexibleLoad(), "Verfügbare Leistung kW: gültige Zahl von 0,01 bis 10.000 erforderlich."},
        {halfHour, "Startstunde: gültige Zahl von 0 bis 23 erforderlich."},
        {flexLoad(1, 1, 24, 24), "Startstunde: gültige Zahl von 0 bis 23 erforderlich."},
        {flexLoad(1, 1, 0, 25), "Endstunde: gültige Zahl von 1 bis 24 erforderlich."},
        {flexLoad(1, 1, 5, 5), "Zeitfenster innerhalb eines Tages erforderlich."},
        {flexLoad(6.5, 3, 22, 24), "Tagesenergie passt nicht in das Leistungs-/Zeitfenster."},
        {flexLoad(-1, 3, 22, 24), "Verschiebbarer Tagesanteil kWh: gültige Zahl von 0 bis 10.000 erforderlich."},
        {Json("Last"), "Verschiebbarer Verbrauchsanteil ungültig."},
    };
    for (const Case& c : cases) {
        Json project = rulesProject();
        // The broken load goes behind the valid one of the fixture, so validation must look past
        // the first entry to find it.
        rulesOf(project)["flexLoads"].push_back(c.load);
        EXPECT_EQ(check(project, false), c.sentence);
    }
    Json project = rulesProject();
    // Twelve more loads on top of the fixture's one make thirteen, one above the limit; each is
    // valid by itself.
    for (int i = 0; i < 12; ++i) rulesOf(project)["flexLoads"].push_back(flexLoad(1, 1, 0, 24));
    EXPECT_EQ(check(project, false), "Höchstens zwölf verschiebbare Verbrauchsanteile.");
}

TEST(OperatingRules, StrictRulesOfEnabledRecords) {
    Json project = rulesProject();
    // Blanks count as a missing source in strict mode, while the non-strict check accepts them as
    // text within the length limit.
    rulesOf(project)["source"] = "  ";
    EXPECT_EQ(check(project, true), "Tarif, Betriebsregeln und verschiebbare Verbrauchsanteile mit Quelle bestätigen.");
    EXPECT_EQ(check(project, false), "");

    project = rulesProject();
    project["economics"]["fullFeedIn"] = true;
    EXPECT_EQ(check(project, true), "Diese Betriebsregeln gelten für Eigenverbrauch ohne Parkvermarktung.");
    project = rulesProject();
    // An enabled ground park is refused with the same sentence as full feed-in above.
    project["groundPark"] = Json::object({{"enabled", true}});
    EXPECT_EQ(check(project, true), "Diese Betriebsregeln gelten für Eigenverbrauch ohne Parkvermarktung.");

    // Quarter-hour prices need a quarter-hour calculation.
    project = rulesProject();
    rulesOf(project)["pricesCt"] = Json::array();
    for (int q = 0; q < 96; ++q) rulesOf(project)["pricesCt"].push_back(30.0);
    const char* quarterSentence =
        "Viertelstundentarife benötigen einen Viertelstundenlastgang oder die ausdrücklich aktivierte "
        "Viertelstundenplanung.";
    EXPECT_EQ(check(project, true), quarterSentence);
    Json timeline = defaultTimelineRecord();
    timeline["enabled"] = true;
    // An enabled timeline is one of the two ways to meet the quarter-hour condition; the measured
    // profile below is the other.
    project["consumption"]["timeline"] = timeline;
    EXPECT_EQ(check(project, true), "");
    // The timeline is removed first, so the measured profile alone has to satisfy the condition.
    project["consumption"].erase("timeline");
    project["consumption"]["profile"] = "measured";
    // An empty list is enough here, while null in the next step is not: this check looks at
    // whether the quarter values exist and leaves their count aside.
    project["consumption"]["measured"] = Json::object({{"intervalKwh", Json::array()}});
    EXPECT_EQ(check(project, true), "");
    project["consumption"]["measured"] = Json::object({{"intervalKwh", nullptr}});
    EXPECT_EQ(check(project, true), quarterSentence);

    project = rulesProject();
    // Without a battery there is no capacity to hold the fixture's reserve of 2 kWh. Disabling the
    // rules lifts the condition again, although the reserve is still set.
    project.erase("battery");
    EXPECT_EQ(check(project, true), "Reserve überschreitet die Nutzkapazität.");
    rulesOf(project)["enabled"] = false;
    EXPECT_EQ(check(project, true), "");

    project = rulesProject();
    // The fixture already contains a shiftable load, which conflicts with an enabled ggv.
    project["ggv"] = Json::object({{"enabled", true}});
    EXPECT_EQ(check(project, true), "GGV: Verbraucher an den Teilnehmerzählern verschieben, nicht im Gesamtprofil.");
}

TEST(OperatingRules, GridCharging) {
    Json project = rulesProject();
    rulesOf(project)["gridCharging"] = true;
    // 15 ct lies below the discharge threshold of 30 ct, so charging and discharging have separate
    // price ranges.
    rulesOf(project)["gridChargeBelowCt"] = 15.0;
    EXPECT_EQ(check(project, true), "");
    rulesOf(project)["gridTargetFraction"] = 1.5;
    EXPECT_EQ(check(project, true), "Ziel-Ladezustand bei Netzladung: gültige Zahl von 0 bis 1 erforderlich.");
    EXPECT_EQ(check(project, false), "");  // these ranges belong to the strict rules
    // Back to a valid fraction, otherwise its sentence could cover the one for the missing price.
    rulesOf(project)["gridTargetFraction"] = 0.8;
    rulesOf(project)["gridChargeBelowCt"] = nullptr;
    EXPECT_EQ(check(project, true), "Netzladung unter ct/kWh: gültige Zahl von −1.000 bis 1.000 erforderlich.");
    // Equal to the discharge threshold: the charging price has to lie strictly below it, as 30
    // against 30 is refused.
    rulesOf(project)["gridChargeBelowCt"] = 30.0;
    EXPECT_EQ(check(project, true), "Netzladung und Entladung benötigen getrennte Preisschwellen.");
    rulesOf(project)["gridChargeBelowCt"] = 15.0;
    project["battery"]["coupling"] = "dc";
    EXPECT_EQ(check(project, true), "Netzladung benötigt einen ausdrücklich AC-gekoppelten Speicher.");
    // The coupling is still dc, so passing shows that the text value leaves the grid charging
    // conditions switched off.
    rulesOf(project)["gridCharging"] = "true";  // only true counts
    EXPECT_EQ(check(project, true), "");
}

}  // namespace
}  // namespace vantero
