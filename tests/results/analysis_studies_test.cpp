/*
 * Pins the exact German sentence with which the validators for operating data, optimisation jobs
 * and route studies refuse a record. Small builders produce a record that passes, a table entry
 * then overwrites one value through setValueAtPath, and the resulting sentence is compared, with
 * an empty string standing for acceptance. A validator reports one sentence per call, so an entry
 * that breaks two rules at once also fixes which rule is checked first. Route studies are run in a
 * normal and a strict mode, and the strict table relies on a fixture that passes in both.
 */
#include <gtest/gtest.h>

#include "document/clock.hpp"
#include "results/analysis_workspace.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// Only time and pv are set, and such a row is accepted, so the other energies and the POA pair may
// be absent.
Json row(const std::string& time, double pv = 1.5) { return Json::object({{"time", time}, {"pv", pv}}); }

// Version and source are fixed to accepted values, so a refusal can only come from the grid length
// or the rows passed in.
Json operation(int minutes, Json rows) {
    return Json::object({{"version", 1},
                         {"minutes", minutes},
                         {"source", "Zähler Z1, 2024, AC am Netzanschlusspunkt, POA Sensor S1"},
                         {"rows", std::move(rows)}});
}

std::string checkOperation(const Json& record) {
    return sentenceOf([&] { validateOperatingData(record); });
}

// Two sentences are kept apart here. A text of the wrong shape, such as a blank instead of T,
// added seconds or a one-digit month, gives "Messzeit ungültig.", while a well-formed time that is
// not in the calendar or not on the grid gives the longer one.
TEST(OperatingData, MeasuringTimes) {
    struct Case {
        // Length of the measuring interval, which also sets the grid: minute 30 fits 15 but not
        // 60, and minute 7 fits neither.
        int minutes;
        // More than one entry is needed for the rules that span rows, namely repeated times and a
        // change of year.
        std::vector<std::string> times;
        const char* sentence;
    };
    // In the repeated-time case the twin is two rows back, so comparing neighbours for equality
    // would not find it. In the last case both times are valid and one hour apart, so only the
    // change from 2024 to 2025 is refused.
    const Case cases[] = {
        {15, {"2024-02-29T00:00"}, ""},
        {15, {"2023-02-29T00:00"}, "Messzeit oder Zeitraster ungültig."},
        {15, {"2024-04-31T00:00"}, "Messzeit oder Zeitraster ungültig."},
        {15, {"2024-01-01T24:00"}, "Messzeit oder Zeitraster ungültig."},
        {15, {"2024-01-01T00:60"}, "Messzeit oder Zeitraster ungültig."},
        {15, {"2024-01-01T00:07"}, "Messzeit oder Zeitraster ungültig."},
        {15, {"2024-01-01T00:30"}, ""},
        {60, {"2024-01-01T00:30"}, "Messzeit oder Zeitraster ungültig."},
        {15, {"2024-01-01 00:00"}, "Messzeit ungültig."},
        {15, {"2024-01-01T00:00:00"}, "Messzeit ungültig."},
        {15, {"2024-1-01T00:00"}, "Messzeit ungültig."},
        {60, {"2024-01-01T00:00", "2024-01-01T01:00", "2024-01-01T00:00"}, "Messzeit oder Zeitraster ungültig."},
        {60, {"2024-12-31T23:00", "2025-01-01T00:00"}, "Ein Messjahr pro Datensatz."},
    };
    for (const Case& c : cases) {
        Json rows = Json::array();
        for (const std::string& time : c.times) rows.push_back(row(time));
        // The last time is the offending one in the refused multi-row cases, which makes it the
        // useful label on a failure.
        EXPECT_EQ(checkOperation(operation(c.minutes, rows)), c.sentence) << c.times.back();
    }
    // The time rule comes before the duplicate and year rules of a later row.
    EXPECT_EQ(checkOperation(operation(60, Json::array({row("2024-01-01T00:00"), Json::array()}))),
              "Messzeit ungültig.");
}

// Covers the header fields first, then the values of a single row. Null is refused for pv but
// accepted for imp, so pv is required and imp optional.
TEST(OperatingData, RecordAndRowRules) {
    const Json good = operation(15, Json::array({row("2024-03-01T12:00")}));
    struct Case {
        const char* path;
        Json value;
        const char* sentence;
    };
    // Limits are hit just outside, for example 1501 characters against 1500 and 100000000.5
    // against 100000000. A poa of -1 has no partner either, yet the range sentence is expected, so
    // the range is checked before the pairing.
    const Case cases[] = {
        {"version", 2, "Betriebsdatenformat ungültig."},
        {"minutes", 30, "Betriebsdatenformat ungültig."},
        {"source", std::string(1501, 's'), "Messgeräte-/Wetterquelle: Text mit höchstens 1.500 Zeichen erforderlich."},
        {"source", " \t ", "Messgeräte, Zeitraum, AC-Messpunkt und POA-Quellen dokumentieren."},
        {"rows", Json::array(), "1–35.136 Messintervalle erforderlich."},
        {"rows", Json::object(), "1–35.136 Messintervalle erforderlich."},
        {"rows.0.pv", nullptr, "PV-Energie: gültige Zahl von 0 bis 100.000.000 erforderlich."},
        {"rows.0.pv", -0.1, "PV-Energie: gültige Zahl von 0 bis 100.000.000 erforderlich."},
        {"rows.0.imp", "3", "MPP-Strom: gültige Zahl von 0 bis 100.000.000 erforderlich."},
        {"rows.0.feed", 100000000.5, "Vergütbare Netzeinspeisung: gültige Zahl von 0 bis 100.000.000 erforderlich."},
        {"rows.0.imp", nullptr, ""},
        {"rows.0.poa", 120.0, "POA-Werte paarweise angeben."},
        {"rows.0.referencePoa", 120.0, "POA-Werte paarweise angeben."},
        {"rows.0.poa", -1, "Einstrahlung in Modulebene: gültige Zahl von 0 bis 100.000.000 erforderlich."},
    };
    for (const Case& c : cases) {
        // Work on a copy, otherwise the fault of one case would still be there in the next.
        Json record = good;
        setValueAtPath(record, c.path, c.value);
        EXPECT_EQ(checkOperation(record), c.sentence) << c.path;
    }
    // The two POA values differ, 120.0 and 118.5, so the pairing rule asks for both to be present,
    // not for them to be equal.
    Json paired = good;
    paired["rows"][0]["poa"] = 120.0;
    paired["rows"][0]["referencePoa"] = 118.5;
    EXPECT_EQ(checkOperation(paired), "");
    // A null record counts as no operating data and is accepted.
    EXPECT_EQ(checkOperation(nullptr), "");
}

// 366 days of 96 quarter hours make 35136 rows, exactly the upper limit, so a full leap year must
// pass and one more row must not.
TEST(OperatingData, LeapYearOfQuarterHoursIsTheLimit) {
    Json rows = Json::array();
    // Counting day numbers and converting each back leaves month lengths and 29 February to the
    // calendar functions.
    std::int64_t day = daysFromCivil(2024, 1, 1);
    char buf[32];
    for (int d = 0; d < 366; ++d, ++day) {
        int y = 0;
        unsigned m = 0, dd = 0;
        civilFromDays(day, y, m, dd);
        for (int q = 0; q < 96; ++q) {
            // q counts the quarter hours of a day: q / 4 is the hour and q % 4 * 15 the minute, so
            // q = 95 gives 23:45.
            std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d", y, m, dd, q / 4, q % 4 * 15);
            rows.push_back(row(buf, 0.25));
        }
    }
    ASSERT_EQ(rows.size(), 35136u);
    EXPECT_EQ(checkOperation(operation(15, rows)), "");
    // This row also repeats the last time of the year, but the expected sentence is the one about
    // the count, which therefore comes first.
    rows.push_back(row("2024-12-31T23:45"));
    EXPECT_EQ(checkOperation(operation(15, rows)), "1–35.136 Messintervalle erforderlich.");
}

// Extends the default job by one inverter and one storage entry, so that paths such as
// inverters.0.id have something to overwrite. The negative costDelta is deliberate input: a
// cheaper device is allowed, down to −10.000.000.
Json optimization() {
    Json job = defaultOptimizationJob();
    job["inverters"].push_back(Json::object(
        {{"id", "inv-10"}, {"costDelta", -250.0}, {"replacementCost", 1800}, {"source", "Angebot 2025-03"}}));
    job["storage"].push_back(
        Json::object({{"capacity", 10.0}, {"power", 5.0}, {"cost", 6500}, {"replacementCost", 4000}}));
    return job;
}

TEST(OptimizationJob, RulesInOrder) {
    // Seven copies are one more than the six alternatives allowed.
    Json sevenStorage = Json::array();
    for (int k = 0; k < 7; ++k) sevenStorage.push_back(optimization()["storage"][0]);
    struct Case {
        const char* path;
        Json value;
        const char* sentence;
    };
    // Version 1.0 passes like 1, so the number counts and not its JSON type. A list that is null
    // gets the same sentence as a list that is too long.
    const Case cases[] = {
        {"version", 1.0, ""},
        {"version", 2, "Optimierungsauftrag ungültig."},
        {"confirmed", nullptr, "Optimierungsauftrag ungültig."},
        {"budget", -1, "Maximale Gesamtinvestition: gültige Zahl von 0 bis 1.000.000.000 erforderlich."},
        {"maxAcKw", 1000001, "Maximale AC-Leistung: gültige Zahl von 0 bis 1.000.000 erforderlich."},
        {"maxClippingPercent", nullptr, "Maximaler AC-Begrenzungsverlust: gültige Zahl von 0 bis 100 erforderlich."},
        {"minAutarkyPercent", 100.1, "Minimale Eigenversorgung: gültige Zahl von 0 bis 100 erforderlich."},
        {"source", false, "Annahmenquelle: Text erforderlich."},
        {"storage", sevenStorage, "Höchstens sechs Geräte- und sechs Speicheralternativen."},
        {"inverters", nullptr, "Höchstens sechs Geräte- und sechs Speicheralternativen."},
        {"inverters.0.id", std::string(201, 'i'), "Wechselrichter-ID: Text mit höchstens 200 Zeichen erforderlich."},
        {"inverters.0.costDelta", -10000000.5,
         "Kompletter installierter Mehrpreis €: gültige Zahl von −10.000.000 bis 10.000.000 erforderlich."},
        {"inverters.0.replacementCost", -1, "Ersatzkosten €: gültige Zahl von 0 bis 10.000.000 erforderlich."},
        {"inverters.0.source", nullptr, "Preis-/Montagequelle: Text mit höchstens 1.500 Zeichen erforderlich."},
        {"storage.0.power", -5, "Leistung: gültige Zahl von 0 bis 10.000.000 erforderlich."},
        {"storage.0.replacementCost", nullptr, "Tauschkosten: gültige Zahl von 0 bis 10.000.000 erforderlich."},
    };
    // The unchanged job has to pass first, or the refusals below could come from the fixture and
    // not from the changed value.
    EXPECT_EQ(sentenceOf([] { validateOptimizationJob(optimization()); }), "");
    for (const Case& c : cases) {
        Json job = optimization();
        setValueAtPath(job, c.path, c.value);
        EXPECT_EQ(sentenceOf([&] { validateOptimizationJob(job); }), c.sentence) << c.path;
    }
}

Json node(const std::string& id, double x, double y) {
    return Json::object({{"id", id}, {"x", x}, {"y", y}, {"z", 0.0}});
}

// Costs and source are filled in because strict mode checks them on the edges; callers choose only
// the two ends.
Json edge(const std::string& from, const std::string& to) {
    return Json::object({{"from", from},
                         {"to", to},
                         {"acEuroM", 35.0},
                         {"mvEuroM", 60.0},
                         {"trenchEuroM", 80.0},
                         {"source", "Trassenplan 2025-02"}});
}

// A complete study that passes strict mode: the grid node N, the collector S 100 m away with
// station T1, and B1 80 m further on with inverter block WR1. Index paths in the tables below
// depend on this order, for instance edges.1 is the link from S to B1.
Json routeStudy() {
    Json study = defaultRouteStudy();
    study["confirmed"] = true;
    study["source"] = "Lageplan Vermessung 2025";
    study["gridNode"] = "N";
    study["collectorNode"] = "S";
    study["nodes"] = Json::array({node("N", 0, 0), node("S", 100, 0), node("B1", 100, 80)});
    study["edges"] = Json::array({edge("N", "S"), edge("S", "B1")});
    study["stations"] =
        Json::array({Json::object({{"id", "T1"}, {"node", "S"}, {"capacityKw", 2500.0}, {"fixedEuro", 180000.0}})});
    study["blocks"] = Json::array({Json::object({{"id", "WR1"}, {"node", "B1"}, {"powerKw", 1000.0}})});
    return study;
}

std::string checkRoute(const Json& study, bool strict) {
    return sentenceOf([&] { validateRouteStudy(study, strict); });
}

// Without strict, a node lacking x and an unconfirmed study are accepted, while the header types
// and the lists are still checked.
TEST(RouteStudy, NormalModeOnlyLimitsTheLists) {
    Json loose = routeStudy();
    loose["nodes"][0].erase("x");
    loose["confirmed"] = false;
    EXPECT_EQ(checkRoute(loose, false), "");
    EXPECT_EQ(checkRoute(routeStudy(), true), "");

    Json stations = Json::array();
    for (int k = 0; k < 9; ++k) stations.push_back(Json::object());
    struct Case {
        const char* path;
        Json value;
        const char* sentence;
    };
    // A value that is not an array, such as an object or null, is refused with the "Zu viele"
    // sentence too, and that sentence carries the JSON key of the list.
    const Case cases[] = {
        {"version", 2, "Trassenstudie ungültig."},
        {"confirmed", "ja", "Trassenstudie ungültig."},
        {"source", 1, "Korridorquelle: Text erforderlich."},
        {"gridNode", std::string(101, 'g'), "Netzpunkt: Text mit höchstens 100 Zeichen erforderlich."},
        {"collectorNode", nullptr, "Sammelpunkt: Text mit höchstens 100 Zeichen erforderlich."},
        {"edges", Json::object(), "Zu viele edges."},
        {"stations", stations, "Zu viele stations."},
        {"blocks", nullptr, "Zu viele blocks."},
    };
    for (const Case& c : cases) {
        Json study = routeStudy();
        setValueAtPath(study, c.path, c.value);
        EXPECT_EQ(checkRoute(study, false), c.sentence) << c.path;
    }
}

TEST(RouteStudy, StrictRulesInOrder) {
    struct Case {
        const char* path;
        Json value;
        const char* sentence;
    };
    // Setting edges.1.to to S makes an edge from S to itself, which is refused like an unknown
    // node. Replacing edges.1 by S to N collides with the existing N to S, so direction does not
    // make a corridor different. The power 0.001 lies below the lower limit 0.01.
    const Case cases[] = {
        {"confirmed", false, "Zulässige Korridore, Standortflächen, Bezugssystem und Kosten bestätigen."},
        {"source", "  ", "Zulässige Korridore, Standortflächen, Bezugssystem und Kosten bestätigen."},
        {"nodes.1.id", std::string(101, 'n'), "Knoten: Text mit höchstens 100 Zeichen erforderlich."},
        {"nodes.1.id", "", "Knotenkennungen eindeutig angeben."},
        {"nodes.1.id", "N", "Knotenkennungen eindeutig angeben."},
        {"nodes.0.x", nullptr, "Koordinate x m: gültige Zahl von −10.000.000 bis 10.000.000 erforderlich."},
        {"nodes.2.z", 1e8, "Koordinate z m: gültige Zahl von −10.000.000 bis 10.000.000 erforderlich."},
        {"collectorNode", "N", "Getrennte Netz- und Sammelpunkte im Korridornetz angeben."},
        {"gridNode", "X", "Getrennte Netz- und Sammelpunkte im Korridornetz angeben."},
        {"edges.1.to", "S", "Korridorknoten fehlen."},
        {"edges.1.to", "Z", "Korridorknoten fehlen."},
        {"edges.1", edge("S", "N"), "Korridor doppelt."},
        {"edges.0.mvEuroM", 100000.5, "MS-Leitungskosten: gültige Zahl von 0 bis 100.000 erforderlich."},
        {"edges.0.source", nullptr, "Korridor-/Kostenquelle: Text mit höchstens 1.500 Zeichen erforderlich."},
        {"edges.0.source", "", "Quelle an jedem Korridor angeben."},
        {"stations", Json::array(), "Stationen fehlen."},
        {"stations.0.id", "", "Gerätekennung oder Standortknoten ungültig."},
        {"stations.0.node", "Q", "Gerätekennung oder Standortknoten ungültig."},
        {"stations.0.capacityKw", 0.001, "Leistung kW: gültige Zahl von 0,01 bis 10.000 erforderlich."},
        {"stations.0.fixedEuro", nullptr, "Stationskosten €: gültige Zahl von 0 bis 100.000.000 erforderlich."},
        {"blocks", Json::array(), "Wechselrichterblöcke fehlen."},
        {"blocks.0.powerKw", 10000.5, "Leistung kW: gültige Zahl von 0,01 bis 10.000 erforderlich."},
    };
    for (const Case& c : cases) {
        Json study = routeStudy();
        setValueAtPath(study, c.path, c.value);
        // Several cases share a path, so the value is printed as well to tell them apart.
        EXPECT_EQ(checkRoute(study, true), c.sentence) << c.path << " = " << writeJson(c.value);
    }
    // Two stations with one id; block ids are their own namespace.
    Json twins = routeStudy();
    twins["stations"].push_back(twins["stations"][0]);
    EXPECT_EQ(checkRoute(twins, true), "Gerätekennung oder Standortknoten ungültig.");
    Json shared = routeStudy();
    shared["blocks"][0]["id"] = "T1";
    EXPECT_EQ(checkRoute(shared, true), "");
}

}  // namespace
}  // namespace vantero
