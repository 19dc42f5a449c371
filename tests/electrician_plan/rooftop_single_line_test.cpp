/*
 * Builds single-line diagrams for rooftop PV projects from JSON settings and pins down which
 * devices, numbered connections and German open points come out. Most tests take a project from
 * planProject, adjust its battery, settings or adopted design, run buildSingleLineModel and
 * compare text renderings of the model. Tests that need a particular generation record go through
 * derivedWith, which fills the model by hand before deriving. Connection numbers come from a
 * running counter, so adding or moving one link in the derivation shifts the numbers expected in
 * many tests at once. The cases move from the plain low-voltage chain through batteries, grid
 * protection, medium voltage and metering to planned strings that go stale.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "electrician_plan/planned_generation.hpp"
#include "electrician_plan/rooftop_single_line.hpp"
#include "electrician_plan/single_line_build.hpp"
#include "electrician_plan/single_line_settings.hpp"
#include "single_line/model_json.hpp"
#include "support/design_fixtures.hpp"
#include "support/single_line_fixtures.hpp"

namespace vantero {
namespace {

using namespace single_line_fixtures;
using Lines = std::vector<std::string>;

// These texts are compared in full, so a change of wording in the derivation has to be repeated
// here.
const char* kMeteringOpen = "Messkonzept ist noch offen; die gezeichnete Grundanordnung ist nicht bestätigt.";
const char* kNaOpen =
    "NA-Schutzart ist offen. Integrierte, zentrale oder zulässige Ausführung mit externer Messwerterfassung "
    "anhand maximaler Scheinleistung, Nachweisen und Anschlussbedingungen auswählen; keine automatische "
    "30-kVA-Freigabe.";
const char* kFunctionLines =
    "Gestrichelte Wirkungslinien zeigen Funktionen, keinen Klemmenplan. Wandler-/Messpunkte, Ruhestromprinzip, "
    "Hilfsenergie, Auslösezeiten und Rückmeldungen im Ausführungsplan nachweisen.";
// Expected absent for a battery with a single inverter and present with two. The positive check
// also guards the negative one, which would otherwise keep passing if the wording changed.
const char* kDcUnassigned =
    "DC-Speicher ist noch keinem gültigen Wechselrichter zugeordnet. Der Batterieanschluss bleibt im Plan offen; "
    "keine Verbindung zu PV-Strings oder AC-Sammelschiene.";
// The order counts: the basic test appends these three after the metering and NA points and
// compares the whole list.
const Lines kBoundaryPoints = {"TAR-Ausgabe und Anwendungsbereich projektspezifisch ergänzen.",
                               "Eigentumsgrenze projektspezifisch ergänzen.",
                               "Verfügungsgrenze projektspezifisch ergänzen."};

// Matches a whole line, never a part of one. A negated check therefore proves little by itself,
// since a reworded line also counts as missing.
bool contains(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A model derived over a generation record given directly, as the planned
// generation reader would hand it over.
SingleLineModel derivedWith(const Json& project, const Json& generation) {
    // The derivation receives nothing but the model, so settings, generation and meter mode must
    // be in place before it runs. The meter mode is set by hand because this path does not go
    // through buildSingleLineModel. Validation comes last, as it has to see the finished devices
    // and connections.
    SingleLineModel model = newSingleLineModel(project);
    model.settings = readSingleLineSettings(project);
    model.generation = generation;
    model.mainMeterMode = "pending";
    deriveRooftopSingleLine(model);
    validateSingleLineModel(model);
    return model;
}

TEST(RooftopSingleLine, OpenLowVoltagePlanGivesTheBasicChain) {
    const Json project = planProject();
    const SingleLineModel model = buildSingleLineModel(project);
    // A line reads id, kind, sheet, status, then label and detail behind dots. An empty detail
    // still leaves its separator and trailing blank, so "Netzanschluss / HAK · " is complete. The
    // list is in device order, not in the order of the current path: X-NAP stands before F-0
    // although F-0 feeds it.
    EXPECT_EQ(deviceLines(model), (Lines{
                                      "X-NETZ bus H1 planned · Netzanschluss / HAK · ",
                                      "X-NAP bus H1 planned · Messbezug am Netzanschlusspunkt · ",
                                      "F-0 fuse H1 planned · Hauptschutz · offen",
                                      "X-VOR bus H1 planned · Vor Hauptmessung · ",
                                      "X-AC bus H1 planned · Hauptverteilung · ",
                                      "Z0 meter H1 planned · Hauptmessung · Anordnung abzustimmen",
                                      "F-UV fuse H1 planned · Verbrauchsabgang · offen",
                                      "UV1 load H1 planned · Verbrauch / Unterverteilung · ",
                                      "X-GEN bus E1 planned · Erzeuger-Sammelschiene · ",
                                      "G-PV1 pv E1 planned · PV-Generator 1 · Strings offen",
                                      "Q-DC1 switch E1 planned · DC-Trennschalter · Ausführung offen",
                                      "U-PV converter E1 planned · Wechselrichter 1 · Auswahl offen",
                                      "F-PV1 fuse E1 planned · PV-Abgang 1 · offen",
                                  }));
    // Numbers follow the order in which links are made. W1 to W7 run from the grid to the load, W8
    // ties the generation bus to the main distribution, and one inverter takes four more:
    // generator to switch, switch to inverter, inverter to fuse, fuse to bus. Later expectations
    // build on this 8 + 4 pattern; a second inverter, for example, ends at W16.
    EXPECT_EQ(connectionLines(model), (Lines{
                                          "W1 X-NETZ.out>F-0.in ac",
                                          "W2 F-0.out>X-NAP.in ac",
                                          "W3 X-NAP.out>X-VOR.in ac",
                                          "W4 X-VOR.out>Z0.in ac",
                                          "W5 Z0.out>X-AC.in ac",
                                          "W6 X-AC.out>F-UV.in ac",
                                          "W7 F-UV.out>UV1.in ac",
                                          "W8 X-GEN.out>X-AC.in ac",
                                          "W9 G-PV1.out>Q-DC1.in dc",
                                          "W10 Q-DC1.out>U-PV.dc dc",
                                          "W11 U-PV.ac>F-PV1.in ac",
                                          "W12 F-PV1.out>X-GEN.in ac",
                                      }));
    // Compared as a complete ordered list, so an additional open point in the basic plan fails
    // here, unlike the contains checks in the other tests.
    Lines expectedPoints = {kMeteringOpen, kNaOpen};
    expectedPoints.insert(expectedPoints.end(), kBoundaryPoints.begin(), kBoundaryPoints.end());
    EXPECT_EQ(model.openPoints, expectedPoints);
    // The comparison is on serialized text, which makes key order and spacing part of the
    // expectation.
    EXPECT_EQ(writeJson(model.findDevice("Z0")->data), R"({"bidirectional":true,"planned":true})");
    EXPECT_EQ(writeJson(model.findDevice("G-PV1")->data), R"({"strings":[]})");
    // The counter holds the last number given out, not the next free one: twelve links, value 12.
    EXPECT_EQ(model.connectionCounter, 12);
}

TEST(RooftopSingleLine, ProjectWithoutPlanDrawsTheDefaultRecordAndStaysUnchanged) {
    const Json project = Json::object({{"system", Json::object({{"inverterKw", 0.0}})}});
    // Serialized before the build so that a change made to the caller's project shows up as a text
    // difference afterwards.
    const std::string before = writeJson(project);
    const SingleLineModel model = buildSingleLineModel(project);
    EXPECT_EQ(writeJson(project), before);
    const Json planned = planProject();
    // Comparing with a freshly built plan project, rather than repeating the lists, keeps this
    // test tied to the basic chain if that chain changes.
    EXPECT_EQ(deviceLines(model), deviceLines(buildSingleLineModel(planned)));
    EXPECT_EQ(connectionLines(model), connectionLines(buildSingleLineModel(planned)));
    EXPECT_TRUE(textIs(jsonAt(model.electricalDesign(), "voltageLevel"), "unknown"));
}

TEST(RooftopSingleLine, GenerationSheetsOfAdoptedAndPlannedUnits) {
    // The second argument is the number of units and the strings name their unit from zero. S1 and
    // S2 sit on device 0 and give G-PV1 "2 Strings", nothing sits on device 1, and S3 on device 2
    // gives G-PV3 "1 String" in the singular.
    const Json adopted =
        withAdoptedDesign(planProject(), 3,
                          Json::array({adoptedString("S1", 0, 10), adoptedString("S2", 0, 10),
                                       adoptedString("S3", 2, 9, 1)}));
    const SingleLineModel model = buildSingleLineModel(adopted);
    // Adopted units share a generation sheet in pairs: units 1 and 2 go on E1, unit 3 opens E2.
    // The planned record further down gets one sheet per unit instead.
    EXPECT_EQ(model.findDevice("U-PV")->sheet, "E1");
    EXPECT_EQ(model.findDevice("U-PV2")->sheet, "E1");
    EXPECT_EQ(model.findDevice("U-PV3")->sheet, "E2");
    EXPECT_EQ(model.findDevice("U-PV")->detail, "WR 10K");
    EXPECT_EQ(model.findDevice("G-PV1")->detail, "2 Strings");
    EXPECT_EQ(model.findDevice("G-PV2")->detail, "0 Strings");
    EXPECT_EQ(model.findDevice("G-PV3")->detail, "1 String");
    EXPECT_EQ(writeJson(model.findDevice("U-PV3")->data),
              R"({"strings":[{"id":"S3","device":2,"tracker":1,"length":9}]})");

    // sldPlanned marks the record as planned, which switches to one sheet per unit. The blanks
    // around the name are there to prove that the detail is trimmed.
    const Json planned = parseJson(R"({"sldPlanned": true, "units": 3, "inverter": {"name": "  Hybrid 8  "},
      "strings": []})");
    const SingleLineModel plannedModel = derivedWith(planProject(), planned);
    EXPECT_EQ(plannedModel.findDevice("U-PV")->sheet, "E1");
    EXPECT_EQ(plannedModel.findDevice("U-PV2")->sheet, "E2");
    EXPECT_EQ(plannedModel.findDevice("U-PV3")->sheet, "E3");
    EXPECT_EQ(plannedModel.findDevice("U-PV")->detail, "Hybrid 8");
}

TEST(RooftopSingleLine, PlannedStringsFeedNumberedInverterInputs) {
    // Device and tracker count from zero in this record, while the drawing counts from one: string
    // B on device 0, tracker 1 becomes G-PV1-2 with "MPPT 2".
    const Json planned = parseJson(R"({"sldPlanned": true, "units": 2, "inverter": {"name": ""},
      "strings": [{"id": "A", "device": 0, "tracker": 0, "length": 12},
                  {"id": "B", "device": 0, "tracker": 1, "length": 11}]})");
    const SingleLineModel model = derivedWith(planProject(), planned);
    const Lines ids = deviceIds(model);
    // Strings with their own entries replace the collective generator and switch of the unit, so
    // the unsuffixed ids must be gone.
    EXPECT_FALSE(contains(ids, "G-PV1"));
    EXPECT_FALSE(contains(ids, "Q-DC1"));
    // Yields the position in the list, or the list's size when the id is missing. The first
    // comparison alone would accept a missing G-PV1-1, but the following one then fails, because
    // size + 1 cannot equal a position.
    const auto at = [&](const char* id) { return std::find(ids.begin(), ids.end(), id) - ids.begin(); };
    // The inverter is listed before its strings, and each generator is directly followed by its
    // own switch.
    EXPECT_LT(at("U-PV"), at("G-PV1-1"));
    EXPECT_EQ(at("G-PV1-1") + 1, at("Q-DC1-1"));
    EXPECT_EQ(at("Q-DC1-1") + 1, at("G-PV1-2"));
    EXPECT_EQ(at("G-PV1-2") + 1, at("Q-DC1-2"));
    EXPECT_EQ(model.findDevice("G-PV1-2")->label, "String B");
    EXPECT_EQ(model.findDevice("G-PV1-2")->detail, "11 Module · MPPT 2");
    EXPECT_EQ(model.findDevice("Q-DC1-2")->label, "DC-Trennpfad 2");
    EXPECT_EQ(model.findDevice("U-PV")->detail, "offen");
    // Port order is compared too. The numbered inputs dc1 and dc2 come in addition to the plain dc
    // input, which stays available.
    EXPECT_EQ(writeJson(deviceToJson(*model.findDevice("U-PV"))["ports"]),
              R"({"dc":"dc","dc1":"dc","dc2":"dc","battery":"dc","ac":"ac","measure":"measurement","control":"control"})");
    EXPECT_TRUE(jsonAt(model.findDevice("U-PV")->data, "sldPlanned") == true);
    // Eight links precede the first unit, so string A takes W9 and W10 and string B takes W11 and
    // W12. Its switch must end on dc2, the input with the same number as the string.
    EXPECT_EQ(connectionsOf(model, "Q-DC1-2"), (Lines{"W11 G-PV1-2.out>Q-DC1-2.in dc", "W12 Q-DC1-2.out>U-PV.dc2 dc"}));
    // The second unit has no planned string: one generator on the plain input.
    EXPECT_EQ(model.findDevice("G-PV2")->detail, "0 Strings");
    // The first unit uses W9 to W14: two links for each of its two strings, then inverter to fuse
    // and fuse to bus. The second starts at W15 with generator to switch, which makes switch to
    // inverter W16.
    EXPECT_TRUE(contains(connectionLines(model), "W16 Q-DC2.out>U-PV2.dc dc"));
}

TEST(RooftopSingleLine, DcBatteryOnItsInverterOrOpen) {
    Json project = planProject();
    // The capacity is given as 10.0 but must be shown as "10 kWh", without a decimal place.
    project["battery"] = Json::object({{"enabled", true}, {"coupling", "dc"}, {"usableKwh", 10.0}});
    const SingleLineModel one = buildSingleLineModel(project);
    EXPECT_EQ(one.findDevice("G-BAT")->sheet, "E1");
    EXPECT_EQ(one.findDevice("G-BAT")->detail, "10 kWh · DC");
    EXPECT_EQ(one.findDevice("F-BAT")->sheet, "E1");
    EXPECT_EQ(one.findDevice("U-PV")->label, "Hybridwechselrichter 1");
    // With a single inverter the battery is attached to it without an explicit choice. That link
    // carries a fixed name instead of a number, so the counter stops at 13 although fourteen
    // connections exist.
    EXPECT_EQ(connectionsOf(one, "F-BAT"),
              (Lines{"W13 G-BAT.out>F-BAT.in dc", "battery-dc-inverter F-BAT.out>U-PV.battery dc"}));
    EXPECT_EQ(one.connectionCounter, 13);
    EXPECT_FALSE(contains(one.openPoints, kDcUnassigned));
    EXPECT_TRUE(contains(one.openPoints,
                         "DC-Speicher: konkreten Batterieanschluss, Herstellerkompatibilität und "
                         "Zuordnungsnachweis ergänzen."));

    // Any proof text changes the open point from "ergänzen" to "prüfen" at its end; the point
    // itself remains, so entering an assignment does not close it.
    project["electricalDesign"]["singleLine"]["batteryAssignment"] = "Freigabe Hersteller";
    project["electricalDesign"]["singleLine"]["flowMode"] = "on";
    const SingleLineModel flow = buildSingleLineModel(project);
    // The numbering runs on after the battery link without a gap.
    EXPECT_EQ(connectionsOf(flow, "B-FLOW"),
              (Lines{"W14 X-NAP.sense>B-FLOW.measure measurement", "W15 B-FLOW.out>U-PV.control control"}));
    EXPECT_TRUE(contains(flow.openPoints,
                         "DC-Speicher: konkreten Batterieanschluss, Herstellerkompatibilität und "
                         "Zuordnungsnachweis prüfen."));

    // Two inverters and no stated assignment leave the battery ambiguous. It moves to its own
    // sheet B1, the link from F-BAT to an inverter is missing, and the inverter label falls back
    // from "Hybridwechselrichter 1" to "Wechselrichter 1".
    Json two = planProject(Json::object({{"flowMode", "on"}}));
    two["battery"] = project["battery"];
    two = withAdoptedDesign(two, 2, Json::array({adoptedString("S1", 0, 10)}));
    const SingleLineModel open = buildSingleLineModel(two);
    EXPECT_EQ(open.findDevice("G-BAT")->sheet, "B1");
    EXPECT_EQ(open.findDevice("F-BAT")->sheet, "B1");
    // Eight links up to the generation bus plus four for each of two units make 16, hence W17 for
    // the battery.
    EXPECT_EQ(connectionsOf(open, "F-BAT"), (Lines{"W17 G-BAT.out>F-BAT.in dc"}));
    // The flow sensor is still connected to its measuring point, but it has no control link,
    // because no inverter is tied to the battery it would act on.
    EXPECT_EQ(connectionsOf(open, "B-FLOW"), (Lines{"W18 X-NAP.sense>B-FLOW.measure measurement"}));
    EXPECT_EQ(open.findDevice("U-PV")->label, "Wechselrichter 1");
    EXPECT_TRUE(contains(open.openPoints, kDcUnassigned));
}

TEST(RooftopSingleLine, AcBatteryBehindInverterProtectionLeavesAGap) {
    Json project = planProject(Json::object({{"naMode", "integrated"}}));
    project["battery"] = Json::object({{"enabled", true}, {"coupling", "ac"}, {"usableKwh", 7.5}});
    const SingleLineModel model = buildSingleLineModel(project);
    // Fractions are written with a German decimal comma, so 7.5 becomes "7,5 kWh".
    EXPECT_EQ(model.findDevice("G-BAT")->detail, "7,5 kWh · AC");
    EXPECT_EQ(model.findDevice("G-BAT")->sheet, "B1");
    // The fuse link F-BAT to X-AC has W19, yet the path into that fuse has the later numbers W20
    // and W21: inverter to Q-IB, then Q-IB to F-BAT. The protection switch is thus put into a
    // battery branch that already had its numbers.
    EXPECT_EQ(connectionsOf(model, "U-BAT"), (Lines{"W17 Q-BAT-DC.out>U-BAT.dc dc", "W20 U-BAT.ac>Q-IB.in ac",
                                                    "W23 U-BAT.measure>B-NAB.measure measurement"}));
    EXPECT_EQ(connectionsOf(model, "F-BAT"), (Lines{"W19 F-BAT.out>X-AC.in ac", "W21 Q-IB.out>F-BAT.in ac"}));
    // W17 and W19 exist while W18 must not, and later links are not renumbered to close the gap.
    // The blank after the number keeps longer numbers such as W180 from matching.
    for (const std::string& line : connectionLines(model)) EXPECT_FALSE(line.starts_with("W18 ")) << line;
    // The integrated switch sits between the inverter's AC output and the outgoing fuse. Its relay
    // B-NA1 measures at the inverter and trips that switch, so both ends of the protection stay
    // within the unit.
    EXPECT_EQ(connectionsOf(model, "Q-INT1"), (Lines{"W11 U-PV.ac>Q-INT1.in ac", "W12 Q-INT1.out>F-PV1.in ac",
                                                     "W13 B-NA1.trip>Q-INT1.trip trip"}));
    EXPECT_EQ(connectionsOf(model, "B-NA1"), (Lines{"W13 B-NA1.trip>Q-INT1.trip trip",
                                                    "W14 U-PV.measure>B-NA1.measure measurement"}));
    // Relays on the generation and battery sheets get no auxiliary supply.
    EXPECT_FALSE(model.hasDevice("G-AUX"));
    EXPECT_FALSE(contains(model.openPoints, kFunctionLines));
}

TEST(RooftopSingleLine, CentralGridProtectionWithOneCouplingSwitch) {
    // The coupling count is passed as a text, not a number. With "1" the generation bus passes
    // through Q-K1 alone on its way to the main distribution.
    Json project = planProject(Json::object({{"naMode", "central"}, {"couplingCount", "1"}}));
    project["battery"] = Json::object({{"enabled", true}, {"coupling", "ac"}, {"usableKwh", 5}});
    const SingleLineModel model = buildSingleLineModel(project);
    EXPECT_EQ(model.findDevice("Q-K1")->sheet, "S1");
    EXPECT_FALSE(model.hasDevice("Q-K2"));
    EXPECT_EQ(connectionsOf(model, "Q-K1"),
              (Lines{"W8 X-GEN.out>Q-K1.in ac", "W9 Q-K1.out>X-AC.in ac", "W20 B-NA.trip>Q-K1.trip trip"}));
    // One central relay trips both the PV coupling switch Q-K1 and the battery's Q-KB, so the AC
    // battery is not left connected when the generation is separated. Unlike the integrated
    // relays, it draws auxiliary supply from G-AUX, and the note on function lines appears with
    // it.
    EXPECT_EQ(connectionsOf(model, "B-NA"),
              (Lines{"W19 X-NAP.sense>B-NA.measure measurement", "W20 B-NA.trip>Q-K1.trip trip",
                     "W21 B-NA.trip>Q-KB.trip trip", "W22 G-AUX.out>B-NA.aux aux"}));
    EXPECT_EQ(model.findDevice("G-AUX")->sheet, "A1");
    EXPECT_TRUE(contains(model.openPoints, kFunctionLines));
}

TEST(RooftopSingleLine, GenerationMeterFollowsTheCouplingSwitches) {
    // No coupling count is given here, and the expected chain includes Q-K2, so two switches are
    // the default.
    Json project = planProject(Json::object({{"naMode", "central"}, {"pvMeterMode", "on"}, {"pvMeterId", "1EBZ"}}));
    project["battery"] = Json::object({{"enabled", true}, {"coupling", "dc"}, {"usableKwh", 5}});
    const SingleLineModel model = buildSingleLineModel(project);
    // The meter sits after the last coupling switch and takes over the feed into X-AC; starting at
    // W10 leaves W8 and W9 for the links ahead of it.
    EXPECT_EQ(connectionsOf(model, "Z-PV"), (Lines{"W10 Q-K2.out>Z-PV.in ac", "W11 Z-PV.out>X-AC.in ac"}));
    // A DC battery discharges through the same inverter and therefore through this meter, which is
    // why the label names both and the meter is marked bidirectional.
    EXPECT_EQ(model.findDevice("Z-PV")->label, "PV + DC-Speicher");
    EXPECT_EQ(model.findDevice("Z-PV")->detail, "1EBZ");
    EXPECT_EQ(writeJson(model.findDevice("Z-PV")->data), R"({"bidirectional":true})");
}

TEST(RooftopSingleLine, MediumVoltageFuseProtectionWithMeterAndDecouplingOnMv) {
    // The first object holds single-line settings, the second the electrical plan around them; the
    // voltage level belongs to the second.
    const Json project = planProject(
        Json::object({{"mvProtectionMode", "fuse"}, {"meterLocation", "mv"}, {"decouplingMode", "mv"},
                      {"msProtection", "HH 40 A"}}),
        Json::object({{"voltageLevel", "mv"}, {"metering", "surplus"}, {"transformer", "630 kVA"}}));
    const SingleLineModel model = buildSingleLineModel(project);
    EXPECT_EQ(model.findDevice("Q-MS")->kind, "switch");
    EXPECT_EQ(model.findDevice("F-MS")->detail, "HH 40 A");
    EXPECT_EQ(model.findDevice("X-NETZ")->label, "MS-Netzanschluss");
    EXPECT_EQ(model.findDevice("X-NETZ")->sheet, "MS1");
    EXPECT_EQ(model.findDevice("Z0")->label, "Wandlermessung");
    EXPECT_EQ(model.findDevice("TV-Z0")->sheet, "MS1");
    // Main current runs through Q-MS, F-MS, X-NAP and TA-Z0 into the transformer T1. Z0 is not in
    // that path: it receives current from TA-Z0 and voltage from TV-Z0 over measurement links.
    // With the main meter on this side, X-VOR leads straight to X-AC at W18. The decoupling relay
    // B-EKS trips the switch Q-MS and not the fuse, which cannot be tripped, and its auxiliary
    // supply comes last, after the generation links.
    EXPECT_EQ(connectionLines(model), (Lines{
                                          "W1 X-NETZ.out>Q-MS-IN.in ac",
                                          "W2 Q-MS-IN.out>X-MS.in ac",
                                          "W3 X-MS.out>Q-MS.in ac",
                                          "W4 Q-MS.out>F-MS.in ac",
                                          "W5 F-MS.out>Q-ERD.in ac",
                                          "W6 Q-ERD.earth>PE-MS.in earth",
                                          "W7 F-MS.out>X-NAP.in ac",
                                          "W8 X-NAP.out>TA-Z0.in ac",
                                          "W9 TA-Z0.out>T1.in ac",
                                          "W10 TA-Z0.secondary>Z0.i measurement",
                                          "W11 X-NAP.out>TV-Z0.primary ac",
                                          "W12 TV-Z0.secondary>Z0.u measurement",
                                          "W13 X-NAP.out>TV-S.primary ac",
                                          "W14 TV-S.secondary>B-EKS.measure measurement",
                                          "W15 B-EKS.trip>Q-MS.trip trip",
                                          "W16 T1.out>F-0.in ac",
                                          "W17 F-0.out>X-VOR.in ac",
                                          "W18 X-VOR.out>X-AC.in ac",
                                          "W19 X-AC.out>F-UV.in ac",
                                          "W20 F-UV.out>UV1.in ac",
                                          "W21 X-GEN.out>X-AC.in ac",
                                          "W22 G-PV1.out>Q-DC1.in dc",
                                          "W23 Q-DC1.out>U-PV.dc dc",
                                          "W24 U-PV.ac>F-PV1.in ac",
                                          "W25 F-PV1.out>X-GEN.in ac",
                                          "W26 G-AUX.out>B-EKS.aux aux",
                                      }));
    EXPECT_TRUE(contains(model.openPoints,
                         "üEKS auf MS-Schalter: eine auslösbare, nachgewiesene Schalterausführung festlegen. Die "
                         "Sicherung ersetzt keine Auslösung."));
}

TEST(RooftopSingleLine, ControllerSetsEveryConverterInDeviceOrder) {
    // An empty string list with two adopted units shows that control links depend on the inverters
    // and not on strings. The battery inverter follows the PV units, in device order.
    Json project = planProject(Json::object({{"controllerMode", "on"}}));
    project["battery"] = Json::object({{"enabled", true}, {"coupling", "ac"}, {"usableKwh", 5}});
    project = withAdoptedDesign(project, 2, Json::array());
    const SingleLineModel model = buildSingleLineModel(project);
    Lines control;
    for (const SingleLineConnection& c : model.connections) {
        // Filters by source and type, since A-EZA may also have links of other types; the port is
        // kept so that a link to a wrong input is noticed.
        if (c.fromDevice == "A-EZA" && c.type == "control") control.push_back(c.toDevice + "." + c.toPort);
    }
    EXPECT_EQ(control, (Lines{"U-PV.control", "U-PV2.control", "U-BAT.control"}));
    // W21 follows from the twenty numbers before it: eight for the chain, four for each of two PV
    // units and four for the battery branch.
    EXPECT_EQ(connectionsOf(model, "A-FWT"), (Lines{"W21 A-FWT.out>A-EZA.in control"}));
}

TEST(RooftopSingleLine, MainMeterModes) {
    struct Case {
        const char* name;
        Json singleLine;
        Json plan;
        Lines meterIds;
        std::string chain;
    };
    // Each row names the metering devices expected and the one link that shows what follows X-VOR:
    // a meter, a transformer or directly the main distribution.
    const Case cases[] = {
        {"cascade pending", Json::object(), Json::object({{"metering", "cascade"}}), {"Z0"}, "W4 X-VOR.out>Z0.in ac"},
        {"virtual", Json::object({{"mainMeterMode", "virtual"}}), Json::object(), {"VZ0"}, "W4 X-VOR.out>X-AC.in ac"},
        {"none", Json::object({{"mainMeterMode", "none"}}), Json::object(), {}, "W4 X-VOR.out>X-AC.in ac"},
        {"transformer-rated", Json::object({{"lvMeasurement", "ct"}}), Json::object({{"metering", "surplus"}}),
         {"TA-Z0", "Z0", "F-UZ0"}, "W4 X-VOR.out>TA-Z0.in ac"},
        {"mv, place open", Json::object(), Json::object({{"voltageLevel", "mv"}}), {"Z0"}, "W10 X-VOR.out>X-AC.in ac"},
    };
    for (const Case& c : cases) {
        const Json modelProject = planProject(c.singleLine, c.plan);
        const SingleLineModel model = buildSingleLineModel(modelProject);
        Lines meters;
        for (const SingleLineDevice& d : model.devices) {
            // The suffix collects the main meter together with its accessories, such as TA-Z0 and
            // F-UZ0, and also VZ0. Other meters such as Z-HH end differently and stay out.
            if (d.id.ends_with("Z0")) meters.push_back(d.id);
        }
        EXPECT_EQ(meters, c.meterIds) << c.name;
        EXPECT_TRUE(contains(connectionLines(model), c.chain)) << c.name;
    }
    const Json cascadeProject = planProject({}, Json::object({{"metering", "cascade"}}));
    const SingleLineModel cascade = buildSingleLineModel(cascadeProject);
    EXPECT_EQ(cascade.findDevice("Z0")->detail, "Anordnung abzustimmen");
    // The household meter comes second in the cascade: X-VOR feeds Z0 at W4, and X-KASK then feeds
    // Z-HH ahead of the main distribution.
    EXPECT_EQ(connectionsOf(cascade, "Z-HH"), (Lines{"W6 X-KASK.out>Z-HH.in ac", "W7 Z-HH.out>X-AC.in ac"}));
    EXPECT_TRUE(contains(cascade.openPoints,
                         "Die gezeichnete Haus-Kaskade benötigt zwei physische Abrechnungsmessstellen; Hauptmessung "
                         "Z0 ist nicht als physisch festgelegt."));

    const Json virtualMeterProject = planProject(Json::object({{"mainMeterMode", "virtual"}}));
    const SingleLineModel virtualMeter = buildSingleLineModel(virtualMeterProject);
    // A virtual meter is a calculated value and not a device in the circuit, so it has neither
    // ports nor connections and X-VOR passes directly to X-AC.
    EXPECT_EQ(virtualMeter.findDevice("VZ0")->status, "calculated");
    EXPECT_TRUE(virtualMeter.findDevice("VZ0")->ports.empty());
    EXPECT_TRUE(connectionsOf(virtualMeter, "VZ0").empty());

    const Json ratedProject = planProject(Json::object({{"lvMeasurement", "ct"}}),
                                                                   Json::object({{"metering", "surplus"}}));
    const SingleLineModel rated = buildSingleLineModel(ratedProject);
    // The voltage input of Z0 gets its own fused tap from X-VOR, ahead of the current transformer,
    // while the current arrives separately.
    EXPECT_EQ(connectionsOf(rated, "F-UZ0"),
              (Lines{"W7 X-VOR.out>F-UZ0.in ac", "W8 F-UZ0.out>Z0.u measurement"}));
    // planned is false here because the metering is stated as "surplus"; in the basic plan, where
    // metering is open, the same field is true.
    EXPECT_EQ(writeJson(rated.findDevice("Z0")->data), R"({"bidirectional":true,"planned":false})");

    const Json mvOpenProject = planProject({}, Json::object({{"voltageLevel", "mv"}}));
    const SingleLineModel mvOpen = buildSingleLineModel(mvOpenProject);
    // While the measuring side is undecided, Z0 is drawn loose and unresolved rather than wired
    // into a guessed place.
    EXPECT_EQ(mvOpen.findDevice("Z0")->label, "Hauptmessung · Messort offen");
    EXPECT_EQ(mvOpen.findDevice("Z0")->status, "unresolved");
    EXPECT_TRUE(connectionsOf(mvOpen, "Z0").empty());
}

TEST(RooftopSingleLine, BoundaryOnTheTransformerNeedsAStation) {
    // Both boundaries are set to the transformer's low-voltage side, and each must be reported
    // separately under its own setting name.
    const Json modelProject = planProject(Json::object({{"ownershipAt", "lv"}, {"operatingAt", "lv"}}));
    const SingleLineModel model = buildSingleLineModel(modelProject);
    EXPECT_TRUE(contains(model.openPoints,
                         "Grenze am Trafo-NS-Anschluss ist ohne MS-Station nicht darstellbar: ownershipAt korrigieren."));
    EXPECT_TRUE(contains(model.openPoints,
                         "Grenze am Trafo-NS-Anschluss ist ohne MS-Station nicht darstellbar: operatingAt korrigieren."));
    const Json mvProject = planProject(Json::object({{"ownershipAt", "lv"}}), Json::object({{"voltageLevel", "mv"}}));
    const SingleLineModel mv = buildSingleLineModel(mvProject);
    // Testing the common beginning covers both setting names at once: with a station the boundary
    // can be drawn.
    for (const std::string& point : mv.openPoints) EXPECT_FALSE(point.starts_with("Grenze am Trafo")) << point;
}

TEST(RooftopSingleLine, PlannedGenerationWhileItFitsTheRoof) {
    Json project = design_fixtures::designProject({20});
    project["electricalDesign"] = planProject()["electricalDesign"];
    // This stored form counts device and mppt from one, unlike the record the derivation works on.
    // Modules are an inclusive range, so "11-18" gives 8 modules.
    const Json record = parseJson(R"({"version": 1, "enabled": true, "inverterName": "Hybrid 10", "units": 2,
      "roofStamp": "", "strings": [{"id": "S1", "device": 1, "mppt": 1, "roofIndex": 0, "modules": "1-10"},
                                   {"id": "S2", "device": 1, "mppt": 2, "roofIndex": 0, "modules": "11-18"}]})");
    // What gets stored is the result of the edit function, not the raw record, because the plan
    // must be bound to the present layout for the later change to be noticed.
    project["electricalDesign"]["singleLine"]["plannedGeneration"] = applyPlannedGenerationEdit(project, record);
    const SingleLineModel model = buildSingleLineModel(project);
    EXPECT_EQ(model.findDevice("G-PV1-2")->detail, "8 Module · MPPT 2");
    EXPECT_EQ(model.findDevice("G-PV1-1")->label, "String S1");
    EXPECT_EQ(model.findDevice("U-PV")->detail, "Hybrid 10");
    EXPECT_EQ(model.findDevice("U-PV2")->sheet, "E2");
    // A planned unit without strings has a known count of zero; "Strings offen" is kept for plans
    // where the strings are undecided.
    EXPECT_EQ(model.findDevice("G-PV2")->detail, "0 Strings");

    // A changed layout makes the plan stale: one unit with its open markers.
    project["system"]["moduleCount"] = 21;
    // The planned record is still in the project, but it must be ignored as a whole: the second
    // unit and the chosen inverter name disappear along with the strings.
    const SingleLineModel stale = buildSingleLineModel(project);
    EXPECT_FALSE(stale.hasDevice("U-PV2"));
    EXPECT_EQ(stale.findDevice("G-PV1")->detail, "Strings offen");
    EXPECT_EQ(stale.findDevice("U-PV")->detail, "Auswahl offen");
}

}  // namespace
}  // namespace vantero
