/*
 * Builds single-line diagrams for ground parks from small in-memory projects and checks the
 * devices, connections and open points that result. The helpers assemble a project as JSON,
 * buildSingleLineModel turns it into a model, and the tests read that model through findDevice,
 * connectionsOf and connectionLines. Connection ids count up as lines are created, so an expected
 * text such as W12 fixes the build order as well as the topology. The cases vary voltage level,
 * protection, metering place, station assignment and storage, and also check what stays open when
 * a choice or an assignment is missing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "design/electrician_plan_defaults.hpp"
#include "electrician_plan/single_line_build.hpp"
#include "support/single_line_fixtures.hpp"

namespace vantero {
namespace {

using namespace single_line_fixtures;
using Lines = std::vector<std::string>;

bool contains(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Fields not set here keep the values of newCableRecord, which is where the expected text Kupfer 6
// mm² comes from.
Json cable(const std::string& id, const std::string& name, double voltage) {
    Json record = newCableRecord(id);
    record["name"] = name;
    record["voltage"] = voltage;
    record["length"] = 120.0;
    return record;
}

// The cable id follows from the station id: s1 yields mv-s1, which parkProject lists, but s2
// yields mv-s2, which it does not. Station s2 therefore also stands for a reference to an unlisted
// cable.
Json station(const std::string& id, const std::string& name) {
    return Json::object({{"id", id}, {"name", name}, {"model", "Kompaktstation"}, {"ratedKva", 630},
                         {"mvCableId", "mv-" + id}});
}

// The allocations give 20 · 24 + 3.5 · 2 = 480 + 7 = 487 modules, so a fractional string count
// enters the sum. Only ac-b1 is in parkProject's cable list, so a block with another id refers to
// an unlisted cable.
Json block(const std::string& id, const std::string& stationId) {
    return Json::object(
        {{"id", id}, {"name", "Gruppe " + id}, {"units", 4}, {"model", "SG 110"}, {"unitAcKw", 110.0},
         {"stationId", stationId}, {"acCableId", "ac-" + id},
         {"allocations", Json::array({Json::object({{"surface", 0}, {"strings", 20}, {"modulesPerString", 24}}),
                                      Json::object({{"surface", 1}, {"strings", 3.5}, {"modulesPerString", 2}})})}});
}

// A park with the given stations and blocks, voltage level and settings.
Json parkProject(const std::string& voltage, Json stations, Json blocks, const Json& singleLine = Json::object()) {
    Json design = defaultElectricalDesign();
    design["enabled"] = true;
    design["voltageLevel"] = voltage;
    // Replaces the default singleLine object instead of merging into it, so settings that a test
    // leaves out are absent and the builder has to cope with that.
    design["singleLine"] = singleLine;
    // The ids belong to the collector, station s1 and block b1. The list is the same at low
    // voltage, where W-SAM still shows 20.000,0 V: the text follows the cable record, not the
    // voltage level.
    design["cables"] = Json::array({cable("col", "Sammelkabel", 20000.0), cable("mv-s1", "", 20000.0),
                                    cable("ac-b1", "Gruppenkabel 1", 800.0)});
    return Json::object({{"system", Json::object({{"installationType", "ground"}})},
                         {"groundPark", Json::object({{"enabled", true},
                                                      {"stations", std::move(stations)},
                                                      {"blocks", std::move(blocks)},
                                                      {"collectorCableId", "col"}})},
                         {"electricalDesign", std::move(design)}});
}

// Q-K1 and Q-K2 lie in series between F-HA and X-NAP. B-NA senses at X-NAP and needs a separate
// trip line to each of them.
TEST(ParkSingleLine, LowVoltageCentralProtectionWithTwoCouplingSwitches) {
    const Json project = parkProject("lv", Json::array({station("s1", "Station Nord")}),
                                     Json::array({block("b1", "")}),
                                     Json::object({{"naMode", "central"}, {"couplingCount", "2"}}));
    const SingleLineModel model = buildSingleLineModel(project);
    const Lines lines = connectionLines(model);
    // Compared as a sequence, because the numbers show creation order: the sensing and trip lines
    // W5 to W7 come before the main path goes on with W8.
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + 10), (Lines{
                                                             "W1 X-SAM.out>W-SAM.in ac",
                                                             "W2 W-SAM.out>X-PCC.in ac",
                                                             "W3 X-PCC.out>Z0.in ac",
                                                             "W4 Z0.out>F-HA.in ac",
                                                             "W5 X-NAP.sense>B-NA.measure measurement",
                                                             "W6 B-NA.trip>Q-K1.trip trip",
                                                             "W7 B-NA.trip>Q-K2.trip trip",
                                                             "W8 F-HA.out>Q-K1.in ac",
                                                             "W9 Q-K1.out>Q-K2.in ac",
                                                             "W10 Q-K2.out>X-NAP.in ac",
                                                         }));
    EXPECT_EQ(model.findDevice("B-NA")->sheet, "R1");
    EXPECT_EQ(model.findDevice("Q-K1")->sheet, "N1");
    // The auxiliary supply is the last connection created, so its number is read from
    // connectionCounter instead of being fixed here.
    EXPECT_TRUE(contains(lines, "W" + std::to_string(model.connectionCounter) + " G-AUX.out>B-NA.aux aux"));
    EXPECT_EQ(model.findDevice("X-NAP")->label, "Netzanschlusspunkt NS");
    EXPECT_EQ(model.findDevice("W-SAM")->label, "Sammelkabel");
    EXPECT_EQ(model.findDevice("W-SAM")->detail, "20.000,0 V · Kupfer 6 mm² · 120 m (Eingabe)");
    EXPECT_EQ(writeJson(model.findDevice("W-SAM")->data), R"({"cableId":"col"})");
    // A block without a station feeds the low-voltage collector busbar.
    EXPECT_TRUE(connectionsOf(model, "W-P1").back().ends_with(" W-P1.out>X-SAM.in ac"));
    EXPECT_EQ(model.findDevice("G-P1")->detail, "487 Module · 2 Teilflächen");
    EXPECT_EQ(model.findDevice("U-P1")->detail, "4 × SG 110 · 110,00 kW je Gerät");
    EXPECT_EQ(model.findDevice("W-P1")->sheet, "E1");
    EXPECT_EQ(model.findDevice("W-P1")->label, "Gruppenkabel 1");
    EXPECT_EQ(model.findDevice("W-P1")->detail, "800,0 V · Kupfer 6 mm² · 120 m (Eingabe)");
    // The status is planned because mv-s1 is in the cable list; StationWithOpenProtection holds
    // the unresolved counterpart.
    EXPECT_EQ(model.findDevice("W-M1")->label, "Leitung offen");
    EXPECT_EQ(model.findDevice("W-M1")->status, "planned");
}

TEST(ParkSingleLine, MediumVoltageRelayProtectionMeteredAtTheTransferWithRing) {
    const Json project = parkProject(
        "mv", Json::array({station("s1", "Station Nord")}), Json::array({block("b1", "s1")}),
        Json::object({{"mvProtectionMode", "relay"}, {"meterLocation", "mv"}, {"mvFeeder", "ring"},
                      {"mainMeterMode", "physical"}}));
    const SingleLineModel model = buildSingleLineModel(project);
    const Lines lines = connectionLines(model);
    // W3, W4, W8, W9, W12 and W13 form the unbroken path from X-PCC to X-NAP. W6 and W7 branch off
    // through TV-Z0 to the meter, and W11 is the relay's trip line to Q-MS.
    for (const char* line : {"W3 X-PCC.out>TA-Z0.in ac", "W4 TA-Z0.out>Q-MS.in ac", "W8 Q-MS.out>TA-UMZ.in ac",
                             "W9 TA-UMZ.out>X-MS.in ac", "W12 X-MS.out>Q-MS-IN.in ac", "W13 Q-MS-IN.out>X-NAP.in ac",
                             "W6 X-PCC.out>TV-Z0.primary ac", "W7 TV-Z0.secondary>Z0.u measurement",
                             "W11 B-UMZ.trip>Q-MS.trip trip"}) {
        EXPECT_TRUE(contains(lines, line)) << line;
    }
    EXPECT_EQ(model.findDevice("Q-MS")->kind, "breaker");
    EXPECT_EQ(model.findDevice("Q-MS")->status, "planned");
    EXPECT_EQ(model.findDevice("B-UMZ")->sheet, "R1");
    // Three pairs of switch and earthing fill PE1; an earthing shares the sheet of its switch.
    for (const char* id : {"Q-ERD-IN", "PE-IN", "Q-ERD-RING", "PE-RING", "Q-ERD-MS", "PE-MS"}) {
        ASSERT_TRUE(model.hasDevice(id)) << id;
        EXPECT_EQ(model.findDevice(id)->sheet, "PE1") << id;
    }
    EXPECT_EQ(model.findDevice("Q-ERD-IN")->status, "unresolved");
    // The fourth earthing switch and its earthing go to the second sheet.
    EXPECT_EQ(model.findDevice("Q-ERD-T1")->sheet, "PE2");
    EXPECT_EQ(model.findDevice("PE-T1")->sheet, "PE2");
    // Block b1 names station s1, so it feeds that station's X-LV1 and not the collector X-SAM.
    EXPECT_EQ(connectionsOf(model, "W-P1").back(), "W33 W-P1.out>X-LV1.in ac");
}

// Eleven function lines need two sheets: the first six, W5 to W28, belong to R1 and the other
// five, W38 to W42, to R2. The line that meets a relay first decides its sheet.
TEST(ParkSingleLine, FunctionLinesSixToASheet) {
    Json stations = Json::array({station("s1", "Station Nord")});
    Json project = parkProject("mv", stations, Json::array({block("b1", "s1")}),
                               Json::object({{"mvProtectionMode", "relay"}, {"meterLocation", "mv"},
                                             {"mvFeeder", "ring"}, {"mainMeterMode", "physical"},
                                             {"decouplingMode", "mv"},
                                             {"stationEquipment", Json::object({{"s1", Json::object({
                                                 {"protectionMode", "relay"}})}})}}));
    const SingleLineModel model = buildSingleLineModel(project);
    Lines functionLines;
    for (const SingleLineConnection& c : model.connections) {
        // Power and earth lines do not count towards the six per sheet; other types do.
        if (c.type != "ac" && c.type != "dc" && c.type != "earth") functionLines.push_back(c.id);
    }
    EXPECT_EQ(functionLines, (Lines{"W5", "W7", "W10", "W11", "W27", "W28", "W38", "W39", "W40", "W41", "W42"}));
    // Lines 7 and 9 meet B-EKS and G-AUX first; the relays met earlier stay.
    EXPECT_EQ(model.findDevice("B-EKS")->sheet, "R2");
    EXPECT_EQ(model.findDevice("G-AUX")->sheet, "R2");
    EXPECT_EQ(model.findDevice("B-UMZ")->sheet, "R1");
    EXPECT_EQ(model.findDevice("B-T1")->sheet, "R1");
    EXPECT_EQ(model.findDevice("TV-S")->sheet, "N1");
    // Decoupling at medium voltage trips Q-MS, whereas the low-voltage variant in the last test
    // trips the station switches.
    EXPECT_TRUE(contains(connectionLines(model), "W39 B-EKS.trip>Q-MS.trip trip"));
}

// A low-voltage meter has one clear place only with a single station. With two, the builder keeps
// Z0 as an unresolved device without connections and reports an open point instead of picking a
// station.
TEST(ParkSingleLine, MeterOnTheLowVoltageSideOfOneOrMoreStations) {
    const char* meteringPoint =
        "Hauptmessung: MS-Messung an der Übergabe auswählen oder ein konkretes NS-Messkonzept festlegen. Eine "
        "gemeinsame NS-Messung über mehrere Trafostationen oder mit zusätzlichem Speicher am MS-Messbezug wird nicht "
        "automatisch verbunden.";
    const Json settings = Json::object({{"meterLocation", "lv"}, {"lvMeasurement", "ct"}});
    const Json oneProject = parkProject("mv", Json::array({station("s1", "Nord")}), Json::array(), settings);
    const SingleLineModel one = buildSingleLineModel(oneProject);
    EXPECT_EQ(one.findDevice("Z0")->sheet, "T1");
    EXPECT_EQ(one.findDevice("TA-Z0")->sheet, "T1");
    EXPECT_EQ(one.findDevice("F-UZ0")->sheet, "T1");
    // TA-Z0 lies in series between Q-LV1 and T-P1, and its secondary side leads to the meter.
    EXPECT_EQ(connectionsOf(one, "TA-Z0"), (Lines{"W12 Q-LV1.out>TA-Z0.in ac", "W13 TA-Z0.out>T-P1.in ac",
                                                  "W14 TA-Z0.secondary>Z0.i measurement"}));
    EXPECT_FALSE(contains(one.openPoints, meteringPoint));

    const Json twoProject = parkProject(
        "mv", Json::array({station("s1", "Nord"), station("s2", "Süd")}), Json::array(), settings);
    const SingleLineModel two = buildSingleLineModel(twoProject);
    EXPECT_EQ(two.findDevice("Z0")->label, "Hauptmessung · Ort offen");
    EXPECT_EQ(two.findDevice("Z0")->sheet, "N1");
    EXPECT_EQ(two.findDevice("Z0")->status, "unresolved");
    EXPECT_TRUE(connectionsOf(two, "Z0").empty());
    EXPECT_TRUE(contains(two.openPoints, meteringPoint));
    // With the meter's place open, the main path runs straight from X-PCC to Q-MS; with metering
    // at medium voltage, W3 ends at TA-Z0 instead.
    EXPECT_TRUE(contains(connectionLines(two), "W3 X-PCC.out>Q-MS.in ac"));
}

// A block without a station is valid at low voltage, where it joins X-SAM, but stays open at
// medium voltage. A station id that matches nothing, here s9, is open even at low voltage.
TEST(ParkSingleLine, StationConnectionOfABlockWithoutStation) {
    const Json lvProject = parkProject("lv", Json::array(), Json::array({block("b1", "")}));
    const SingleLineModel lv = buildSingleLineModel(lvProject);
    EXPECT_EQ(connectionsOf(lv, "W-P1").back(), "W" + std::to_string(lv.connectionCounter) + " W-P1.out>X-SAM.in ac");
    const Json mvProject = parkProject("mv", Json::array(), Json::array({block("b1", "")}));
    const SingleLineModel mv = buildSingleLineModel(mvProject);
    // The line onward to a busbar is not drawn while the station is open, which leaves a single
    // connection.
    EXPECT_EQ(connectionsOf(mv, "W-P1").size(), 1u);
    EXPECT_TRUE(contains(mv.openPoints, "Gruppe b1: Stationsanschluss offen."));
    const Json unknownStationProject = parkProject("lv", Json::array(), Json::array({block("b1", "s9")}));
    const SingleLineModel unknownStation = buildSingleLineModel(unknownStationProject);
    EXPECT_TRUE(contains(unknownStation.openPoints, "Gruppe b1: Stationsanschluss offen."));
}

// A station without equipment settings is still drawn. Missing ratings show as offen in the device
// text, and each gap also becomes an open point that starts with the station's name.
TEST(ParkSingleLine, StationWithOpenProtection) {
    const Json modelProject = parkProject("lv", Json::array({station("s1", "Nord")}), Json::array());
    const SingleLineModel model = buildSingleLineModel(modelProject);
    EXPECT_EQ(model.findDevice("Q-T1")->status, "unresolved");
    EXPECT_EQ(model.findDevice("Q-T1")->kind, "switch");
    EXPECT_EQ(model.findDevice("T-P1")->detail, "Kompaktstation · 630 kVA\noffen · offen · uk offen");
    EXPECT_EQ(model.findDevice("X-LV1")->label, "Nord · NS-Verteilung");
    // A cable id the plan's list does not hold stays an open cable.
    EXPECT_EQ(model.findDevice("W-M1")->status, "planned");
    const Json otherCable = parkProject("lv", Json::array({station("s2", "Süd")}), Json::array());
    const SingleLineModel other = buildSingleLineModel(otherCable);
    EXPECT_EQ(other.findDevice("W-M1")->status, "unresolved");
    EXPECT_EQ(other.findDevice("W-M1")->label, "Leitung offen");
    EXPECT_EQ(other.findDevice("W-M1")->detail, "Zuordnung offen");
    // The unlisted id stays in the data, so the reference is not lost.
    EXPECT_EQ(writeJson(other.findDevice("W-M1")->data), R"({"cableId":"mv-s2"})");
    const Lines expected = {"Nord: MS-Trafoabgangsschutz noch festlegen.",
                            "Nord: Bemessungsspannungen offen.",
                            "Nord: Schaltgruppe offen.",
                            "Nord: Kurzschlussspannung uk offen.",
                            "Nord: MS-Schaltgerät / Bemessung offen.",
                            "Nord: NS-Schaltgerät / Bemessung offen.",
                            "Nord: Erdung / Verriegelung offen."};
    const auto first = std::find(model.openPoints.begin(), model.openPoints.end(), expected[0]);
    ASSERT_NE(first, model.openPoints.end());
    // Compares seven consecutive entries, so the station's points have to appear together and in
    // this order.
    EXPECT_EQ(Lines(first, first + 7), expected);
}

// With a fuse there is nothing B-PAVE could trip, so the missing effect is reported as an open
// point. With a relay, Q-MS becomes the target and that point disappears.
TEST(ParkSingleLine, PaveMonitoringNeedsATrippableMainSwitch) {
    const char* noTarget = "P_AV,E: auslösbarer Hauptschalter fehlt; Wirkungslinie bleibt offen.";
    const Json fuseProject = parkProject(
        "mv", Json::array(), Json::array(), Json::object({{"mvProtectionMode", "fuse"}, {"paveMode", "on"}}));
    const SingleLineModel fuse = buildSingleLineModel(fuseProject);
    EXPECT_TRUE(contains(fuse.openPoints, noTarget));
    EXPECT_EQ(connectionsOf(fuse, "B-PAVE").size(), 2u);  // measuring and auxiliary supply, nothing to trip
    const Json relayProject = parkProject(
        "mv", Json::array(), Json::array(), Json::object({{"mvProtectionMode", "relay"}, {"paveMode", "on"}}));
    const SingleLineModel relay = buildSingleLineModel(relayProject);
    EXPECT_FALSE(contains(relay.openPoints, noTarget));
    bool trips = false;
    for (const SingleLineConnection& c : relay.connections) trips |= c.fromDevice == "B-PAVE" && c.toDevice == "Q-MS";
    EXPECT_TRUE(trips);
}

// Low-voltage decoupling has to reach each feed separately: the switches of both stations, then
// the storage switch. The park has no blocks, and the storage is the one device A-EZA is expected
// to control.
TEST(ParkSingleLine, MarketStorageAndLowVoltageDecoupling) {
    Json project = parkProject("mv", Json::array({station("s1", "Nord"), station("s2", "Süd")}), Json::array(),
                               Json::object({{"decouplingMode", "lv"}, {"controllerMode", "on"}}));
    // parkProject writes neither contract nor market data, so both are added afterwards. The
    // storage text shows energy without decimals and power with two.
    project["groundPark"]["contract"] = Json::object({{"kind", "market"}});
    project["groundPark"]["market"] =
        Json::object({{"storage", Json::object({{"enabled", true}, {"usableKwh", 2000}, {"powerKw", 1000.0}})}});
    const SingleLineModel model = buildSingleLineModel(project);
    EXPECT_EQ(model.findDevice("G-PBAT")->detail,
              "2.000 kWh / 1.000,00 kW · Umrichter / Spannungsanpassung / Anschlussnachweis offen");
    EXPECT_EQ(model.findDevice("Q-PBAT")->status, "unresolved");
    Lines trips;
    for (const SingleLineConnection& c : model.connections) {
        if (c.fromDevice == "B-EKS" && c.type == "trip") trips.push_back(c.toDevice);
    }
    EXPECT_EQ(trips, (Lines{"Q-LV1", "Q-LV2", "Q-PBAT"}));
    Lines controlled;
    for (const SingleLineConnection& c : model.connections) {
        if (c.fromDevice == "A-EZA" && c.type == "control") controlled.push_back(c.toDevice);
    }
    EXPECT_EQ(controlled, (Lines{"G-PBAT"}));
}

}  // namespace
}  // namespace vantero
