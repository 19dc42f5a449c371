/*
 * Covers the records an electrician's plan starts from, the switch that turns the plan on or off,
 * the rules for cable segments and the summed inverter power of a park. Default records are
 * compared as written text, while the segment rules are compared by the sentence of the
 * FormatError they raise. The scope tests belong together: what setElectricalPlanScope writes must
 * be understood by isElectricalDesignEnabled.
 */
#include <gtest/gtest.h>

#include "design/backup_power_requirements.hpp"
#include "design/cable_segments.hpp"
#include "design/electrician_plan_defaults.hpp"
#include "design/park_inverter_power.hpp"
#include "document/format_error.hpp"

namespace vantero {
namespace {

// Returns the sentence of the first rule the cable breaks, or empty text when the cable passes.
std::string failureOf(const Json& cable) {
    try {
        validateCableSegments(cable);
    } catch (const FormatError& error) {
        return error.what();
    }
    return "";
}

// Comparing the written text pins more than the values: key order and number form count too, so
// 0.0 and 0 would differ.
TEST(ElectricianPlanDefaults, RecordsInTheirKeyOrder) {
    EXPECT_EQ(writeJson(defaultElectricalDesign()),
              R"({"version":2,"enabled":false,"voltageLevel":"unknown","gridOperator":"","tabSource":"",)"
              R"("tabDate":"","connectionKw":0.0,"exportKw":0.0,"networkSystem":"","metering":"unknown",)"
              R"("meteringReference":"","meteringApproved":false,"meteringStamp":"","cabinet":"",)"
              R"("cabinetAssessment":{"status":"unknown","reasons":[],"findings":"","measures":"",)"
              R"("replacementReason":"","source":"","reviewer":"","date":"","stamp":""},"transformer":"",)"
              R"("protection":"","referencePoint":"","cables":[],"reviews":{}})");
    EXPECT_EQ(writeJson(newCableRecord("k1")),
              R"({"id":"k1","name":"Neue Leitung","from":"","to":"","circuit":"ac3","material":"cu",)"
              R"("section":6.0,"length":0.0,"allowance":0.0,"voltage":400.0,"current":0.0,"temperature":70.0,)"
              R"("cosPhi":1.0,"reactance":0.08,"reactiveSign":1,"r20OhmKm":0.0,"dropLimit":1.0,)"
              R"("installation":"","source":"","iz":0.0,"in":0.0,"i2":0.0,"faultKa":0.0,"tripSeconds":0.0,)"
              R"("k":0.0,"route":[]})");
    EXPECT_EQ(writeJson(defaultBackupPowerRequirements()),
              R"({"version":1,"manufacturer":"","mode":"none","phases":3,"loadKw":null,"loadKva":null,)"
              R"("phaseKva":null,"peakKva":null,"peakSeconds":null,"peakPhaseKva":null})");
}

// A version 1 record counts as switched on, even with enabled set to false. From version 2 the
// flag decides, and it must be the JSON value true; the text "true" reads as off. A missing record
// or a list is off as well.
TEST(ElectricianPlanDefaults, ScopeSwitch) {
    struct Case {
        Json design;
        bool enabled;
    };
    const Case cases[] = {
        {nullptr, false},
        {Json::array(), false},
        {Json::object({{"version", 1}}), true},
        {Json::object({{"version", 1.0}, {"enabled", false}}), true},
        {Json::object({{"version", 2}, {"enabled", false}}), false},
        {Json::object({{"version", 2}, {"enabled", true}}), true},
        {Json::object({{"version", 2}, {"enabled", "true"}}), false},
    };
    for (const Case& c : cases) {
        Json project = Json::object();
        // A null design stands for a project without the key, so nothing is stored in that case.
        if (!c.design.is_null()) project["electricalDesign"] = c.design;
        EXPECT_EQ(isElectricalDesignEnabled(project), c.enabled) << writeJson(c.design);
    }
}

// Stored values are laid over the defaults: mode changes, phases keeps its 3, and a key unknown to
// the defaults is carried along.
TEST(ElectricianPlanDefaults, BackupRequirementsAreReadOverTheDefaults) {
    EXPECT_EQ(readBackupPowerRequirements(Json::object()), defaultBackupPowerRequirements());
    const Json project = Json::parse(R"({"inverterRequirements":{"mode":"backup","loadKw":null,"extra":1}})");
    const Json read = readBackupPowerRequirements(project);
    EXPECT_EQ(read["mode"], "backup");
    EXPECT_EQ(read["phases"], 3);
    EXPECT_EQ(read["extra"], 1);
    // The defaults have 10 keys; the stored record adds one new key, which makes 11.
    EXPECT_EQ(read.size(), 11u);
}

TEST(CableSegments, RulesInOrder) {
    // A segment that satisfies the rules. Empty source and installation texts are allowed, so the
    // cases below can break one value at a time.
    const Json segment = Json::parse(
        R"({"length":10.0,"section":6.0,"temperature":30.0,"r20OhmKm":3.08,"reactance":0.08,"izBase":41.0,)"
        R"("temperatureFactor":1.0,"groupFactor":0.8,"installationFactor":1.0,"parallel":1,"source":"",)"
        R"("installation":""})");
    const auto withSegments = [&](Json segments, Json route = Json::array()) {
        return Json::object({{"segments", std::move(segments)}, {"route", std::move(route)}});
    };
    // Replaces one value in a copy of the valid segment, so the message can be traced to that
    // value.
    const auto changed = [&](const char* key, Json value) {
        Json s = segment;
        s[key] = std::move(value);
        return withSegments(Json::array({s}));
    };
    struct Case {
        Json cable;
        std::string expected;
    };
    // Missing, null or empty segments pass, and an empty list may stand beside a route; a filled
    // list may not. The limit is 24, so 25 is refused, and a non-list gets the same sentence.
    // Numbers are tried just outside their range, such as -41 against -40. A parallel count of 1.5
    // lies between 1 and 20 but is refused because it is not whole. A null source fails although
    // empty text passes.
    const Case cases[] = {
        {Json::object(), ""},
        {Json::object({{"segments", nullptr}}), ""},
        {withSegments(Json::array(), Json::array({Json::array({0, 0, 0}), Json::array({1, 1, 1})})), ""},
        {withSegments(Json::array({segment})), ""},
        {withSegments(Json::object()), "Höchstens 24 Verlegeabschnitte."},
        {withSegments(Json(std::vector<Json>(25, segment))), "Höchstens 24 Verlegeabschnitte."},
        {withSegments(Json::array({segment}), Json::array({Json::array({0, 0, 0}), Json::array({1, 1, 1})})),
         "Bei Verlegeabschnitten die Gesamttrasse entfernen und ihre Längen auf die Abschnitte verteilen."},
        {withSegments(Json::array({1})), "Verlegeabschnitt ungültig."},
        {changed("length", 0.0), "Verlegeabschnitt Einfache Länge ohne Zuschlag: gültige Zahl von 0,01 bis 100.000 erforderlich."},
        {changed("temperature", -41), "Verlegeabschnitt Temperatur: gültige Zahl von −40 bis 120 erforderlich."},
        {changed("r20OhmKm", "3"), "Verlegeabschnitt Hersteller R20: gültige Zahl von 0,0001 bis 1.000 erforderlich."},
        {changed("installationFactor", 2.1),
         "Verlegeabschnitt Verlegefaktor: gültige Zahl von 0,01 bis 2 erforderlich."},
        {changed("parallel", 1.5), "Verlegeabschnitt Parallele Leiter: gültige Zahl von 1 bis 20 erforderlich."},
        {changed("source", nullptr), "Abschnittsquelle: Text mit höchstens 1.500 Zeichen erforderlich."},
        {changed("installation", std::string(601, 'x')),
         "Verlegebedingungen: Text mit höchstens 600 Zeichen erforderlich."},
    };
    for (const Case& c : cases) EXPECT_EQ(failureOf(c.cable), c.expected) << writeJson(c.cable);

    // The first broken rule of a segment decides: length comes before source.
    Json twoFaults = segment;
    // Both values are wrong at once, but just the length is reported.
    twoFaults["length"] = -1;
    twoFaults["source"] = 5;
    EXPECT_EQ(failureOf(withSegments(Json::array({twoFaults}))),
              "Verlegeabschnitt Einfache Länge ohne Zuschlag: gültige Zahl von 0,01 bis 100.000 erforderlich.");
}

// The first block gives 2 x 100.5 = 201. The block with null power, the one whose units are text
// and the bare number 7 add nothing and raise no error.
TEST(ParkInverterPower, SumsUnitsTimesPower) {
    EXPECT_EQ(sumParkInverterAcKw(Json::object()), 0.0);
    const Json park = Json::parse(
        R"({"blocks":[{"units":2,"unitAcKw":100.5},{"units":1,"unitAcKw":null},{"units":"3","unitAcKw":10},7]})");
    EXPECT_DOUBLE_EQ(sumParkInverterAcKw(park), 201.0);
}

}  // namespace
}  // namespace vantero

namespace vantero {
namespace {

// Switching the scope changes the version and the flag but keeps what was already entered.
TEST(ElectricianPlanDefaults, SetPlanScopeKeepsCapturedData) {
    Json project = Json::object();
    // A project without a record gets the full defaults with enabled set.
    Json fresh = setElectricalPlanScope(project, true);
    Json expected = defaultElectricalDesign();
    expected["enabled"] = true;
    EXPECT_EQ(writeJson(fresh), writeJson(expected));

    project["electricalDesign"] = Json::object({{"version", 1}, {"gridOperator", "Netz AG"}});
    const Json scoped = setElectricalPlanScope(project, false);
    // The old record is raised to version 2, because a version 1 record would count as on whatever
    // its flag says. The missing default keys are not filled in, and enabled is appended at the
    // end.
    EXPECT_EQ(writeJson(scoped), R"({"version":2,"gridOperator":"Netz AG","enabled":false})");
    EXPECT_EQ(project["electricalDesign"]["version"], 1);  // the stored record is untouched
    // Feeds the written record back to the reader, so writer and reader must agree on what
    // switched on means.
    EXPECT_TRUE(isElectricalDesignEnabled(Json::object({{"electricalDesign", setElectricalPlanScope(project, true)}})));
}

}  // namespace
}  // namespace vantero
