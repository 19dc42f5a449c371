/*
 * Checks which sentence the ground park validation gives for a broken project record, and that
 * valid records pass without one. The tables start each row from a fresh copy of the same valid
 * park, apply one change function and compare the first sentence reported. Rows that break two
 * rules at once fix the order of the checks, which runs from the record format through groups,
 * stations, totals, contract and costs to the market profile. The market rules are run both
 * through the whole validation and on their own, and must agree. The default record and the
 * inverter count are covered separately.
 */
#include <gtest/gtest.h>

#include "support/rule_cases.hpp"
#include "parks/ground_park.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;
using testing_support::RuleCase;
using testing_support::text;

// Gives the sentence of the rule that stopped the validation, or an empty text when the project
// passes.
std::string check(const Json& project) {
    return sentenceOf([&] { validateGroundPark(project); });
}

// A group that is valid as it stands, so that a table row breaks only what it changes. The unit
// power is passed as Json because null, meaning not yet given, has to be possible as well as a
// number.
Json group(const std::string& id, int units, Json unitAcKw) {
    return Json::object({{"id", id},
                         {"name", "Wechselrichtergruppe"},
                         {"model", ""},
                         {"source", ""},
                         {"units", units},
                         {"unitAcKw", std::move(unitAcKw)},
                         {"dcLoss", nullptr},
                         {"stationId", ""},
                         {"acCableId", ""},
                         {"allocations", Json::array({Json::object({{"surface", 0}, {"strings", 12},
                                                                    {"modulesPerString", 20}})})}});
}

// The two losses are null and the cable id is empty: a station may be saved before these are
// known. The rating and the power factor lie within their ranges.
Json station(const std::string& id) {
    return Json::object({{"id", id},
                         {"name", "Trafostation"},
                         {"model", ""},
                         {"source", ""},
                         {"ratedKva", 630},
                         {"powerFactor", 1.0},
                         {"noLoadKw", nullptr},
                         {"loadLossKw", nullptr},
                         {"mvCableId", ""}});
}

// The storage is switched off but still has to be a complete record, since its fields are checked
// even then. The charge limit of 2 lies below the discharge limit of 9; the rules demand a strict
// gap, so a row that raises the first to 9 fails.
Json storage() {
    return Json::object({{"enabled", false},   {"source", ""},          {"usableKwh", nullptr},
                         {"powerKw", nullptr}, {"roundTripEff", 0.9},   {"annualDegradation", nullptr},
                         {"chargeBelowCt", 2}, {"dischargeAboveCt", 9}, {"standbyKw", nullptr},
                         {"invest", nullptr},  {"opexAnnual", nullptr}, {"replacementYear", 10},
                         {"replacementCost", nullptr}});
}

// Both hourly series are empty, which is valid as long as both are. Filling only one of them gives
// an incomplete profile.
Json market() {
    return Json::object({{"version", 1},
                         {"timeBasis", "CET-fixed"},
                         {"source", "Prognose"},
                         {"sourceDate", "2025-03-01"},
                         {"referenceYear", 2025},
                         {"pricesCt", Json::array()},
                         {"exportLimitsKw", Json::array()},
                         {"curtailBelowCt", 0.0},
                         {"storage", storage()}});
}

// Holds just the two values the park rules ask of a project around the record: its format and the
// kind of installation.
Json groundProject(int schemaVersion) {
    return Json::object({{"schemaVersion", schemaVersion}, {"system", Json::object({{"installationType", "ground"}})}});
}

// A park of format 17 with two groups, one station and a market profile.
Json parkProject() {
    Json project = groundProject(17);
    Json park = defaultGroundPark();
    park["enabled"] = true;
    // Two units here and one in the next group make three inverters, one below the limit of four.
    // Their known power is 2 × 250 = 500 kW, which leaves room for rows that go up to the 1000 kW
    // limit.
    park["blocks"].push_back(group("g1", 2, 250.0));
    // The unit power is null on purpose: a group without a power passes and adds nothing to the
    // total that could break the limit.
    park["blocks"].push_back(group("g2", 1, nullptr));
    // The station has the same id as the first group. Ids have to be unique only within their own
    // list, and the unchanged park proves it in the row about a shared id.
    park["stations"].push_back(station("g1"));
    // A market contract needs format 17, which is why this project does not use 16 like the
    // default record test.
    park["contract"]["kind"] = "market";
    park["market"] = market();
    project["groundPark"] = park;
    return project;
}

// Returns a reference into the project, so that changes made through it reach the record under
// test.
Json& parkOf(Json& project) { return project["groundPark"]; }

TEST(GroundPark, DefaultRecord) {
    // Comparing the written text pins the order of the keys and the form of the numbers too: the
    // escalation starts as 0.0, while amounts that are not known start as null.
    EXPECT_EQ(writeJson(defaultGroundPark()),
              R"({"version":1,"enabled":false,"blocks":[],"stations":[],"collectorCableId":"","inputReview":"",)"
              R"("contract":{"kind":"unknown","counterparty":"","reference":"","years":null,"priceCt":null,)"
              R"("escalation":0.0,"afterCt":null,"feeCt":null},"costs":{"connectionInvest":null,)"
              R"("leaseAnnual":null,"careAnnual":null,"marketingAnnual":null,"decommissioning":null,)"
              R"("importPriceCt":null}})");
    // The default park is off and has no groups, yet it must be valid in the oldest format that
    // may carry a park.
    Json project = groundProject(16);
    project["groundPark"] = defaultGroundPark();
    EXPECT_EQ(check(project), "");
}

TEST(GroundPark, ProjectsWithoutAParkPass) {
    EXPECT_EQ(check(Json::object()), "");
    // A null park counts as no park, so the rooftop project passes. A park record that is merely
    // switched off does not get this exemption, as a row in the next test shows.
    EXPECT_EQ(check(Json::parse(R"({"groundPark":null,"system":{"installationType":"roof"}})")), "");
    EXPECT_EQ(check(parkProject()), "");
}

TEST(GroundPark, RecordRulesInOrder) {
    const std::string format = "Elektrische Infrastruktur: Format ungültig.";
    const std::string identity = "Elektrische Infrastruktur: eindeutige Kennungen und Namen erforderlich.";
    // An empty expected sentence marks a row that must pass. Such rows sit at the edge of a rule,
    // so a limit moved by one step shows up here, and so does a change in the order of the checks.
    const std::vector<RuleCase> cases = {
        {"park as list", [](Json& p) { parkOf(p) = Json::array(); }, format},
        {"version 2", [](Json& p) { parkOf(p)["version"] = 2; }, format},
        {"enabled as text", [](Json& p) { parkOf(p)["enabled"] = "true"; }, format},
        {"format before the project kind",
         [](Json& p) {
             // Both the version and the installation are wrong, and the version is reported: the
             // shape of the record is settled before its surroundings are looked at.
             parkOf(p)["version"] = 2;
             p["system"]["installationType"] = "roof";
         },
         format},
        {"rooftop project", [](Json& p) { p["system"]["installationType"] = "roof"; },
         "Elektrische Infrastruktur benötigt eine Freifläche im Projektformat 16."},
        {"rooftop project with the park off",
         [](Json& p) {
             // A missing system record is treated like a rooftop. Switching the park off does not
             // help, because the requirement applies to the record being there at all.
             p.erase("system");
             parkOf(p)["enabled"] = false;
         },
         "Elektrische Infrastruktur benötigt eine Freifläche im Projektformat 16."},
        {"format 15", [](Json& p) { p["schemaVersion"] = 15; },
         "Elektrische Infrastruktur benötigt eine Freifläche im Projektformat 16."},
        {"collector cable", [](Json& p) { parkOf(p)["collectorCableId"] = text(181); },
         "Sammelleitung: Text mit höchstens 180 Zeichen erforderlich."},
        {"input review", [](Json& p) { parkOf(p)["inputReview"] = text(65); },
         "Parkprüfstand: Text mit höchstens 64 Zeichen erforderlich."},
        {"blocks missing", [](Json& p) { parkOf(p).erase("blocks"); },
         "Elektrische Infrastruktur: höchstens vier Gruppen und vier Stationen."},
        {"five stations",
         [](Json& p) {
             // Four more stations join the one in the park, which makes five. Their ids "0s" to
             // "3s" are distinct, so it is the count that fails.
             for (int i = 0; i < 4; ++i) parkOf(p)["stations"].push_back(station(std::to_string(i) + "s"));
         },
         "Elektrische Infrastruktur: höchstens vier Gruppen und vier Stationen."},
        {"entry not an object", [](Json& p) { parkOf(p)["blocks"][1] = "g2"; },
         "Elektrische Infrastruktur: ungültiger Eintrag."},
        {"group name too long", [](Json& p) { parkOf(p)["blocks"][0]["name"] = text(181); },
         "Park Name: Text mit höchstens 180 Zeichen erforderlich."},
        {"group model as number", [](Json& p) { parkOf(p)["blocks"][0]["model"] = 5; },
         "Park Modell: Text erforderlich."},
        {"station source 2001", [](Json& p) { parkOf(p)["stations"][0]["source"] = text(2001); },
         "Park Quelle: Text mit höchstens 2.000 Zeichen erforderlich."},
        {"empty group id", [](Json& p) { parkOf(p)["blocks"][0]["id"] = ""; }, identity},
        {"blank group name", [](Json& p) { parkOf(p)["blocks"][0]["name"] = "   "; }, identity},
        {"repeated station id", [](Json& p) { parkOf(p)["stations"].push_back(station("g1")); }, identity},
        {"group and station share an id", [](Json&) {}, ""},
        {"groups before stations",
         [](Json& p) {
             // The groups are checked completely, numbers included, before the first station is
             // looked at; otherwise the empty station id would be reported. The row also shows
             // that the number of inverters has to be whole, as 2.5 lies within 1 to 4.
             parkOf(p)["blocks"][1]["units"] = 2.5;
             parkOf(p)["stations"][0]["id"] = "";
         },
         "Wechselrichteranzahl: gültige Zahl von 1 bis 4 erforderlich."},
        {"unit power", [](Json& p) { parkOf(p)["blocks"][0]["unitAcKw"] = 0; },
         "Elektrische Infrastruktur AC-Leistung: gültige Zahl von 0,01 bis 1.000 erforderlich."},
        {"dc loss", [](Json& p) { parkOf(p)["blocks"][0]["dcLoss"] = 0.25; },
         "Elektrische Infrastruktur DC-Verlust: gültige Zahl von 0 bis 0,2 erforderlich."},
        {"station id of a group", [](Json& p) { parkOf(p)["blocks"][0]["stationId"] = 1; },
         "Trafostation: Text erforderlich."},
        {"ac cable of a group", [](Json& p) { parkOf(p)["blocks"][0]["acCableId"] = text(181); },
         "AC-Leitung: Text mit höchstens 180 Zeichen erforderlich."},
        {"group without allocations", [](Json& p) { parkOf(p)["blocks"][0].erase("allocations"); },
         "Elektrische Infrastruktur: höchstens 20 Flächenzuordnungen je Gruppe."},
        {"allocation not an object", [](Json& p) { parkOf(p)["blocks"][0]["allocations"][0] = 0; },
         "Stringzuordnung ungültig."},
        {"surface 20", [](Json& p) { parkOf(p)["blocks"][0]["allocations"][0]["surface"] = 20; },
         "Teilflächenindex: gültige Zahl von 0 bis 19 erforderlich."},
        {"surface 2 and 2.0",
         [](Json& p) {
             // Surfaces are compared as numbers, so 2 and 2.0 are the same surface although one is
             // stored as an integer and the other as a floating-point value. The same surface in
             // two different groups is allowed, as the row after this one shows.
             Json& allocations = parkOf(p)["blocks"][0]["allocations"];
             allocations[0]["surface"] = 2;
             allocations.push_back(allocations[0]);
             allocations[1]["surface"] = 2.0;
         },
         "Teilfläche innerhalb der Gruppe doppelt zugeordnet."},
        {"one surface in two groups", [](Json&) {}, ""},
        {"strings 0", [](Json& p) { parkOf(p)["blocks"][0]["allocations"][0]["strings"] = 0; },
         "Strings: gültige Zahl von 1 bis 5.000 erforderlich."},
        {"modules per string 101", [](Json& p) { parkOf(p)["blocks"][0]["allocations"][0]["modulesPerString"] = 101; },
         "Module je String: gültige Zahl von 1 bis 100 erforderlich."},
        {"station mv cable", [](Json& p) { parkOf(p)["stations"][0]["mvCableId"] = nullptr; },
         "MS-Leitung: Text mit höchstens 180 Zeichen erforderlich."},
        {"station rating", [](Json& p) { parkOf(p)["stations"][0]["ratedKva"] = 10001; },
         "Elektrische Infrastruktur Trafoleistung: gültige Zahl von 0,01 bis 10.000 erforderlich."},
        {"station without power factor", [](Json& p) { parkOf(p)["stations"][0].erase("powerFactor"); },
         "Trafo cos φ: gültige Zahl von 0,8 bis 1 erforderlich."},
        {"station losses unset",
         [](Json& p) {
             // Null and a missing key are treated alike for these optional figures, while the
             // power factor and the cable id of a station have to be there.
             parkOf(p)["stations"][0]["ratedKva"] = nullptr;
             parkOf(p)["stations"][0].erase("noLoadKw");
         },
         ""},
        {"no-load loss", [](Json& p) { parkOf(p)["stations"][0]["noLoadKw"] = 100.5; },
         "Elektrische Infrastruktur Trafoleerlaufverlust: gültige Zahl von 0 bis 100 erforderlich."},
        {"load loss", [](Json& p) { parkOf(p)["stations"][0]["loadLossKw"] = -1; },
         "Elektrische Infrastruktur Trafonennlastverlust: gültige Zahl von 0 bis 1.000 erforderlich."},
        {"four groups of one inverter",
         [](Json& p) {
             // Both totals are met exactly: four groups of one unit make four inverters, and 4 ×
             // 250 kW makes 1000 kW. All four groups also use surface 0.
             parkOf(p)["blocks"] = Json::array();
             for (int i = 0; i < 4; ++i) parkOf(p)["blocks"].push_back(group(std::to_string(i) + "g", 1, 250.0));
         },
         ""},
        {"units 3 and 2",
         [](Json& p) {
             // Each group is within its own range of 1 to 4, but 3 + 2 = 5 goes over the limit for
             // the whole park.
             parkOf(p)["blocks"][0]["units"] = 3;
             parkOf(p)["blocks"][1]["units"] = 2;
         },
         "Elektrische Infrastruktur: bestehende Grenze von vier Wechselrichtern insgesamt."},
        {"4 x 250 kW",
         [](Json& p) {
             // 3 × 250 + 1 × 250 = 1000 kW, so the limit itself is still allowed.
             parkOf(p)["blocks"][0]["units"] = 3;
             parkOf(p)["blocks"][1]["unitAcKw"] = 250;
         },
         ""},
        {"4 x 250.01 kW",
         [](Json& p) {
             // 4 × 250.01 = 1000.04 kW goes just over the limit, while the number of units and the
             // power of each one stay within their ranges.
             parkOf(p)["blocks"] = Json::array({group("g1", 4, 250.01)});
         },
         "Elektrische Infrastruktur: bestehende Grenze 1000 kW AC."},
        {"contract missing", [](Json& p) { parkOf(p).erase("contract"); }, "Parkvertrag ungültig."},
        {"contract kind", [](Json& p) { parkOf(p)["contract"]["kind"] = "ppa"; }, "Parkvertrag ungültig."},
        {"counterparty", [](Json& p) { parkOf(p)["contract"]["counterparty"] = text(2001); },
         "Vertragspartner: Text mit höchstens 2.000 Zeichen erforderlich."},
        {"reference", [](Json& p) { parkOf(p)["contract"].erase("reference"); },
         "Vertragsreferenz: Text mit höchstens 2.000 Zeichen erforderlich."},
        {"years 0", [](Json& p) { parkOf(p)["contract"]["years"] = 0; },
         "Elektrische Infrastruktur Vertragsjahre: gültige Zahl von 1 bis 30 erforderlich."},
        {"years 20.5", [](Json& p) { parkOf(p)["contract"]["years"] = 20.5; },
         "Elektrische Infrastruktur Vertragsjahre: gültige Zahl von 1 bis 30 erforderlich."},
        {"price before fee",
         [](Json& p) {
             // The fee is set first and is out of range, but the price after the contract is
             // reported: the order of the checks decides, not the order of the keys or of the
             // changes. The text "5" is not taken as a number.
             parkOf(p)["contract"]["feeCt"] = 101;
             parkOf(p)["contract"]["afterCt"] = "5";
         },
         "Erlös nach Vertragsende: gültige Zahl von 0 bis 100 erforderlich."},
        {"fee", [](Json& p) { parkOf(p)["contract"]["feeCt"] = 101; },
         "Vermarktungsentgelt: gültige Zahl von 0 bis 100 erforderlich."},
        {"escalation missing", [](Json& p) { parkOf(p)["contract"].erase("escalation"); },
         "Vertragspreissteigerung: gültige Zahl von −0,1 bis 0,2 erforderlich."},
        {"escalation -0.1", [](Json& p) { parkOf(p)["contract"]["escalation"] = -0.1; }, ""},
        {"costs missing", [](Json& p) { parkOf(p).erase("costs"); }, "Parkkosten fehlen."},
        {"cost of 0", [](Json& p) { parkOf(p)["costs"]["leaseAnnual"] = 0; }, ""},
        {"negative cost", [](Json& p) { parkOf(p)["costs"]["careAnnual"] = -1; },
         "Zusätzliche Pflege im 1. Jahr: gültige Zahl von 0 bis 10.000.000 erforderlich."},
        {"import price", [](Json& p) { parkOf(p)["costs"]["importPriceCt"] = 201; },
         "Bezugsstrom für Parkverluste: gültige Zahl von 0 bis 200 erforderlich."},
        {"market kind in format 16",
         [](Json& p) {
             // The market record is removed so that the contract kind alone has to trigger the
             // format rule.
             p["schemaVersion"] = 16;
             parkOf(p).erase("market");
         },
         "Stundenvermarktung benötigt Projektformat 17."},
        {"market record in format 16 with a fixed price",
         [](Json& p) {
             // The reverse of the row before: the contract has a fixed price, but a market record
             // that is still there is enough to need format 17.
             p["schemaVersion"] = 16;
             parkOf(p)["contract"]["kind"] = "fixed";
         },
         "Stundenvermarktung benötigt Projektformat 17."},
        {"market profile last",
         [](Json& p) {
             // 2024 is a leap year and would be refused by the market rules, but the costs are
             // checked first.
             parkOf(p)["market"]["referenceYear"] = 2024;
             parkOf(p)["costs"]["careAnnual"] = -1;
         },
         "Zusätzliche Pflege im 1. Jahr: gültige Zahl von 0 bis 10.000.000 erforderlich."},
    };
    // The project is built anew for each row, so no change can leak into the next one. The row's
    // name is printed on failure, since many rows expect the same sentence.
    for (const RuleCase& c : cases) {
        Json project = parkProject();
        c.change(project);
        EXPECT_EQ(check(project), c.expected) << c.name;
    }
}

TEST(GroundPark, MarketRulesInOrder) {
    // 365 days × 24 hours give 8760 values, which is also why the reference year must not be a
    // leap year.
    const std::string hours = "Marktprofil: genau 8.760 Stunden erforderlich.";
    // Builds an hourly series of n equal values; rows then spoil a single hour where they need to.
    const auto series = [](std::size_t n, double value) { return Json(std::vector<Json>(n, Json(value))); };
    // The return type has to be spelled out: with a deduced one the lambda would return a copy,
    // and the changes made by the rows would be lost.
    const auto marketOf = [](Json& p) -> Json& { return p["groundPark"]["market"]; };
    // The year 2100 passes although it is divisible by 4, because a century year is a leap year
    // only if 400 divides it. The year 2000 fails on the range, not on its leap day. The date
    // 2025-02-30 has the right form but names no real day, so the form alone is not enough.
    const std::vector<RuleCase> cases = {
        {"market as list", [&](Json& p) { marketOf(p) = Json::array(); },
         "Stundenvermarktung benötigt Projektformat 17."},
        {"time basis", [&](Json& p) { marketOf(p)["timeBasis"] = "CET"; },
         "Stundenvermarktung benötigt Projektformat 17."},
        {"source", [&](Json& p) { marketOf(p)["source"] = text(2001); },
         "Quelle des Marktprofils: Text mit höchstens 2.000 Zeichen erforderlich."},
        {"source date", [&](Json& p) { marketOf(p)["sourceDate"] = "2025-02-30"; },
         "Stand des Marktprofils: gültiges Datum erforderlich."},
        {"empty source date", [&](Json& p) { marketOf(p)["sourceDate"] = ""; }, ""},
        {"reference year 2000", [&](Json& p) { marketOf(p)["referenceYear"] = 2000; },
         "Referenzjahr: gültige Zahl von 2001 bis 2100 erforderlich."},
        {"reference year 2024", [&](Json& p) { marketOf(p)["referenceYear"] = 2024; },
         "Marktprofil benötigt ein Jahr ohne Schalttag."},
        {"reference year 2100", [&](Json& p) { marketOf(p)["referenceYear"] = 2100; }, ""},
        {"curtailment", [&](Json& p) { marketOf(p)["curtailBelowCt"] = nullptr; },
         "Abregelung unter Preis (ct/kWh): gültige Zahl von −1.000 bis 1.000 erforderlich."},
        {"full profile",
         [&](Json& p) {
             // The values sit on the ends of their ranges, -1000 for prices and 10000 for export
             // limits, and both ends are allowed.
             marketOf(p)["pricesCt"] = series(8760, -1000.0);
             marketOf(p)["exportLimitsKw"] = series(8760, 10000.0);
         },
         ""},
        {"8761 prices", [&](Json& p) { marketOf(p)["pricesCt"] = series(8761, 5.0); }, hours},
        {"prices missing", [&](Json& p) { marketOf(p).erase("pricesCt"); }, hours},
        {"price out of range",
         [&](Json& p) {
             // Only the last hour, index 8759, is wrong, so a check that stopped one short would
             // miss it. The length is right, which keeps the hour count rule out of the way.
             marketOf(p)["pricesCt"] = series(8760, 5.0);
             marketOf(p)["pricesCt"][8759] = 1000.5;
         },
         "Stündlicher Marktpreis: gültige Zahl von −1.000 bis 1.000 erforderlich."},
        {"prices before export limits",
         [&](Json& p) {
             // The prices are checked through to the end before the export limits are looked at;
             // otherwise the 3 in place of a list would give the sentence about 8760 hours.
             marketOf(p)["pricesCt"] = series(8760, 5.0);
             marketOf(p)["pricesCt"][3] = "5";
             marketOf(p)["exportLimitsKw"] = 3;
         },
         "Stündlicher Marktpreis: gültige Zahl von −1.000 bis 1.000 erforderlich."},
        {"export limit out of range",
         [&](Json& p) {
             // Export limits may be 0 but not negative, and the first hour is checked too. The
             // prices are empty here, but the wrong value is reported before the incomplete
             // profile.
             marketOf(p)["exportLimitsKw"] = series(8760, 100.0);
             marketOf(p)["exportLimitsKw"][0] = -1;
         },
         "Stündliche Einspeisegrenze: gültige Zahl von 0 bis 10.000 erforderlich."},
        {"prices without limits", [&](Json& p) { marketOf(p)["pricesCt"] = series(8760, 5.0); },
         "Marktprofil unvollständig."},
        {"storage missing", [&](Json& p) { marketOf(p).erase("storage"); }, "Parkspeicherformat ungültig."},
        {"storage enabled null", [&](Json& p) { marketOf(p)["storage"]["enabled"] = nullptr; },
         "Parkspeicherformat ungültig."},
        {"storage source", [&](Json& p) { marketOf(p)["storage"].erase("source"); },
         "Parkspeicherquelle: Text mit höchstens 2.000 Zeichen erforderlich."},
        {"usable capacity", [&](Json& p) { marketOf(p)["storage"]["usableKwh"] = 0.05; },
         "Nutzbare Kapazität des Parkspeichers: gültige Zahl von 0,1 bis 10.000 erforderlich."},
        {"round trip", [&](Json& p) { marketOf(p)["storage"]["roundTripEff"] = 0.4; },
         "Zyklenwirkungsgrad des Parkspeichers: gültige Zahl von 0,5 bis 1 erforderlich."},
        {"numbers in table order",
         [&](Json& p) {
             // Both figures are out of range, and the standby use is reported although the
             // replacement cost was changed first: the figures are checked in a fixed order of
             // their own.
             marketOf(p)["storage"]["replacementCost"] = -1;
             marketOf(p)["storage"]["standbyKw"] = 101;
         },
         "Bereitschaftsverbrauch des Parkspeichers: gültige Zahl von 0 bis 100 erforderlich."},
        {"replacement year 10.5", [&](Json& p) { marketOf(p)["storage"]["replacementYear"] = 10.5; },
         "Tauschjahr des Parkspeichers: gültige Zahl von 0 bis 30 erforderlich."},
        {"invest", [&](Json& p) { marketOf(p)["storage"]["invest"] = 100000000.5; },
         "Investition des Parkspeichers: gültige Zahl von 0 bis 100.000.000 erforderlich."},
        {"equal price limits", [&](Json& p) { marketOf(p)["storage"]["chargeBelowCt"] = 9; },
         "Entladepreisgrenze muss über der Ladepreisgrenze liegen."},
        {"one price limit unset", [&](Json& p) { marketOf(p)["storage"]["chargeBelowCt"] = nullptr; }, ""},
    };
    for (const RuleCase& c : cases) {
        Json project = parkProject();
        c.change(project);
        EXPECT_EQ(check(project), c.expected) << c.name;
        // The market rules have to give the same sentence without the rest of the validation. This
        // works because the rows leave the remaining park valid, so nothing else can be reported
        // before them.
        EXPECT_EQ(sentenceOf([&] { validateParkMarket(project); }), c.expected) << c.name << " (market alone)";
    }
    // A project without a park has no market profile to check and passes.
    EXPECT_EQ(sentenceOf([] { validateParkMarket(Json::object()); }), "");
}

TEST(GroundPark, InverterCount) {
    EXPECT_EQ(countParkInverterUnits(Json::object()), 0.0);
    // Units that are not numbers are left out of the sum: 2 + 1 = 3, with the text "1" ignored.
    // The count therefore also works on a record that has not passed validation.
    EXPECT_EQ(countParkInverterUnits(Json::parse(R"({"blocks":[{"units":2},{"units":"1"},{"units":1}]})")), 3.0);
}

}  // namespace
}  // namespace vantero
