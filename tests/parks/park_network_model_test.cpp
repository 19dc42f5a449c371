// The load-flow network taken over from a ground park: branch order and
// values against the hand-computed transformer resistance and reactive
// power, the refusals, and the run of the load flow on the taken-over model.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "design/electrician_plan_defaults.hpp"
#include "parks/electrical_studies.hpp"
#include "parks/load_flow.hpp"
#include "parks/park_network_model.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// Complete plain cable: 100 m at 20 °C, R20 0.5 Ω/km, 0.08 Ω/km, so R 0.05 Ω and X 0.008 Ω.
Json cable(const std::string& id, double voltage, double cosPhi = 1.0) {
    // The record starts from the program's own cable defaults, and only the fields the network
    // model depends on are overwritten. A change to those defaults can therefore reach these tests
    // too.
    Json c = newCableRecord(id);
    c["name"] = "Leitung " + id;
    c["length"] = 100.0;
    c["current"] = 50.0;
    c["voltage"] = voltage;
    // At 20 °C the resistance is simply r20OhmKm times the length, 0.5 Ω/km · 0.1 km, so no
    // temperature correction enters the expected branch values.
    c["temperature"] = 20.0;
    c["r20OhmKm"] = 0.5;
    c["cosPhi"] = cosPhi;
    c["source"] = "Datenblatt " + id;
    return c;
}

// One station with one inverter group, the smallest park that yields each kind of branch. The park
// names its cables by id only, so "col", "mv1" and "ac1" in the text must match the records added
// below it.
Json parkProject() {
    Json project = parseJson(R"({
      "groundPark": {"enabled": true, "collectorCableId": "col",
        "stations": [{"id": "S1", "name": "TS1", "ratedKva": 1000, "noLoadKw": 1.2, "loadLossKw": 10.5, "mvCableId": "mv1"}],
        "blocks": [{"id": "G1", "name": "WRG1", "units": 2, "unitAcKw": 250.0, "stationId": "S1", "acCableId": "ac1"}]},
      "electricalDesign": {"cables": []}})");
    // The tests reach these cables by position: 0 is the collector, 1 the station's feeder, 2 the
    // group's AC cable. Reordering the array would make the refusal cases change the wrong cable.
    project["electricalDesign"]["cables"] =
        Json::array({cable("col", 20000.0), cable("mv1", 20000.0), cable("ac1", 800.0, 0.95)});
    return project;
}

// Expects one chain, grid, collector, mv-S1, trafo-S1, block-G1, with each parent listed before
// its child. Other tests rely on the same positions, above all on index 2 for the transformer.
TEST(ParkNetworkModel, BranchesFromParkAndCables) {
    const Json project = parkProject();
    const Json model = buildParkNetworkModel(project);
    EXPECT_EQ(model["source"], kParkNetworkSource);
    EXPECT_EQ(model["sourcePu"].get<double>(), 1.0);
    // The stamp ties the model to the park and cable inputs it was built from. The load flow test
    // below shows that the model is refused once those inputs change.
    EXPECT_EQ(model["inputStamp"], computeParkCableStamp(project));
    const Json& b = model["branches"];
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(b[0]["id"], "collector");
    EXPECT_EQ(b[0]["parent"], "grid");
    // Cables carry volts and branches kilovolts: 20000 V becomes 20.0 kV, and further down 800 V
    // becomes 0.8 kV.
    EXPECT_EQ(b[0]["kv"].get<double>(), 20.0);
    EXPECT_NEAR(b[0]["rOhm"].get<double>(), 0.05, 1e-15);
    EXPECT_NEAR(b[0]["xOhm"].get<double>(), 0.008, 1e-15);
    EXPECT_EQ(b[0]["source"], "Datenblatt col");
    EXPECT_EQ(b[1]["id"], "mv-S1");
    EXPECT_EQ(b[1]["parent"], "collector");
    // The station's no-load loss becomes a load of 1.2 kW at the node before the transformer.
    // Positive power is consumption.
    EXPECT_EQ(b[1]["pKw"].get<double>(), 1.2);
    EXPECT_EQ(b[2]["id"], "trafo-S1");
    EXPECT_EQ(b[2]["parent"], "mv-S1");
    // The fixture's station states no voltage; 0.8 kV matches the 800 V of its group's cable ac1.
    EXPECT_EQ(b[2]["kv"].get<double>(), 0.8);
    // R = Pk · U² / S² = 10.5 kW · 0.8² kV² / 1000² kVA² · 1000.
    EXPECT_NEAR(b[2]["rOhm"].get<double>(), 0.00672, 1e-15);
    // Load loss and rating give a resistance but no reactance, so X stays null instead of 0.
    // Together with the empty source this marks what still has to be entered before the load flow
    // runs.
    EXPECT_TRUE(b[2]["xOhm"].is_null());
    EXPECT_EQ(b[2]["source"], "");
    EXPECT_EQ(b[3]["id"], "block-G1");
    EXPECT_EQ(b[3]["parent"], "trafo-S1");
    EXPECT_EQ(b[3]["kv"].get<double>(), 0.8);
    // Feed-in is negative: two units of 250 kW give −500 kW.
    EXPECT_EQ(b[3]["pKw"].get<double>(), -500.0);
    // Q = P · tan(arccos 0.95) = 500 · √(1 − 0.95²) / 0.95.
    EXPECT_NEAR(b[3]["qKvar"].get<double>(), 500.0 * std::sqrt(1.0 - 0.95 * 0.95) / 0.95, 1e-9);
    // The literal pins the result independently of the formula above: √(1 − 0.9025) = 0.31225,
    // divided by 0.95 is 0.32868, times 500 is 164.342. It is positive although the active power
    // is negative.
    EXPECT_NEAR(b[3]["qKvar"].get<double>(), 164.342, 5e-4);
}

// The sign comes from the cable's reactiveSign, the amount from its cos φ. At cos φ 1 the tangent
// is 0 and no reactive power is left.
TEST(ParkNetworkModel, ReactivePowerFollowsTheCable) {
    struct Case {
        const char* name;
        std::function<void(Json& ac)> change;
        double qKvar;
    };
    const Case cases[] = {
        {"capacitive", [](Json& ac) { ac["reactiveSign"] = -1; }, -164.342},
        {"cos phi 1", [](Json& ac) { ac["cosPhi"] = 1.0; }, 0.0},
    };
    for (const Case& c : cases) {
        // A fresh project for each case keeps one change from leaking into the next.
        Json project = parkProject();
        c.change(project["electricalDesign"]["cables"][2]);
        EXPECT_NEAR(buildParkNetworkModel(project)["branches"][3]["qKvar"].get<double>(), c.qKvar, 5e-4) << c.name;
    }
}

// The second group is a copy of the first, so the missing station is the only difference in how it
// is connected.
TEST(ParkNetworkModel, GroupWithoutStationHangsUnderTheCollector) {
    Json project = parkProject();
    Json& park = project["groundPark"];
    park["blocks"].push_back(park["blocks"][0]);
    // The branch id is built from the group's id, so the copy needs its own to be told apart as
    // block-G2.
    park["blocks"][1]["id"] = "G2";
    park["blocks"][1]["stationId"] = "";
    const Json model = buildParkNetworkModel(project);
    // Index 4 follows the four branches of the plain fixture. G1 still hangs on S1, so the station
    // keeps a group and the build is not refused.
    EXPECT_EQ(model["branches"][4]["id"], "block-G2");
    EXPECT_EQ(model["branches"][4]["parent"], "collector");
}

// Starts each case from the valid fixture and compares the whole sentence, since it tells the
// planner where to fix the input. An empty assignment and an id that no cable has ("weg") get
// different sentences.
TEST(ParkNetworkModel, Refusals) {
    // Ends with an opening quotation mark on purpose: each case appends the name of the field and
    // closes the quotation.
    const std::string dialog = " In „Elektrische Infrastruktur & Vermarktung“ bei „";
    // Shared by two cases: a cos φ of 0 and one stored as text count as missing alike.
    const std::string cosPhi = "Wechselrichtergruppe „WRG1“: cos φ der AC-Leitung „Leitung ac1“ fehlt; unter „Leitungen "
                               "und Trassen“ bei der Leitung eintragen.";
    struct Case {
        const char* name;
        std::function<void(Json& project)> change;
        std::string expected;
    };
    const Case cases[] = {
        {"park off", [](Json& p) { p["groundPark"]["enabled"] = false; }, "Zuerst die Parkelektrik zuordnen."},
        {"no park", [](Json& p) { p.erase("groundPark"); }, "Zuerst die Parkelektrik zuordnen."},
        {"collector missing", [](Json& p) { p["groundPark"]["collectorCableId"] = "weg"; },
         "Sammelleitung zum Netzanschlusspunkt: Leitung „weg“ ist nicht geplant." + dialog +
             "Sammelleitung zum Netzanschlusspunkt“ eine geplante Leitung wählen."},
        {"collector empty", [](Json& p) { p["groundPark"]["collectorCableId"] = ""; },
         "Sammelleitung zum Netzanschlusspunkt: keine Leitung zugeordnet." + dialog +
             "Sammelleitung zum Netzanschlusspunkt“ eine Leitung wählen."},
        {"collector single-phase", [](Json& p) { p["electricalDesign"]["cables"][0]["circuit"] = "ac1"; },
         "Sammelleitung zum Netzanschlusspunkt: Leitung „Leitung col“ ist nicht dreiphasig; unter „Leitungen und "
         "Trassen“ den Stromkreis „Drehstrom · symmetrisch“ wählen."},
        {"feeder incomplete", [](Json& p) { p["electricalDesign"]["cables"][1]["length"] = 0.0; },
         "Trafostation „TS1“: MS-Abgang: Leitung „Leitung mv1“ unvollständig; unter „Leitungen und Trassen“ Länge, "
         "Betriebsstrom und Betriebsspannung ergänzen."},
        {"feeder not chosen", [](Json& p) { p["groundPark"]["stations"][0]["mvCableId"] = ""; },
         "Trafostation „TS1“: MS-Abgang: keine Leitung zugeordnet." + dialog +
             "MS-Abgang zum Sammelpunkt“ eine Leitung wählen."},
        // Which of two cables of one id the park means is not known.
        {"id held twice", [](Json& p) { p["electricalDesign"]["cables"].push_back(cable("mv1", 20000.0)); },
         "Leitungszuordnung fehlt."},
        {"station without group", [](Json& p) { p["groundPark"]["blocks"][0]["stationId"] = ""; },
         "Trafostation „TS1“ ohne Abgang: in „Elektrische Infrastruktur & Vermarktung“ eine Wechselrichtergruppe "
         "„Anschluss an Station“ dieser Station zuordnen."},
        // Stations come first: their missing group is named before the power factor.
        {"station before power factor",
         [](Json& p) {
             // Either change alone is refused with a sentence of its own; made together they show
             // which check comes first.
             p["groundPark"]["blocks"][0]["stationId"] = "";
             p["electricalDesign"]["cables"][2]["cosPhi"] = 0.0;
         },
         "Trafostation „TS1“ ohne Abgang: in „Elektrische Infrastruktur & Vermarktung“ eine Wechselrichtergruppe "
         "„Anschluss an Station“ dieser Station zuordnen."},
        {"cos phi 0", [](Json& p) { p["electricalDesign"]["cables"][2]["cosPhi"] = 0.0; }, cosPhi},
        {"cos phi text", [](Json& p) { p["electricalDesign"]["cables"][2]["cosPhi"] = "0,9"; }, cosPhi},
        // The line planned with "Leitung planen" but not chosen for the group.
        {"AC cable not chosen", [](Json& p) { p["groundPark"]["blocks"][0]["acCableId"] = ""; },
         "Wechselrichtergruppe „WRG1“: keine Leitung zugeordnet." + dialog +
             "Gemeinsame AC-Gruppenleitung“ eine Leitung wählen."},
        {"AC cable missing", [](Json& p) { p["groundPark"]["blocks"][0]["acCableId"] = "weg"; },
         "Wechselrichtergruppe „WRG1“: Leitung „weg“ ist nicht geplant." + dialog +
             "Gemeinsame AC-Gruppenleitung“ eine geplante Leitung wählen."},
    };
    for (const Case& c : cases) {
        Json project = parkProject();
        c.change(project);
        EXPECT_EQ(sentenceOf([&] { buildParkNetworkModel(project); }), c.expected) << c.name;
    }
}

// Puts the model where the load flow looks for it and leaves the other studies at their defaults.
// Each call builds new studies, so later edits to the network take effect at the next call.
Json studiesWith(const Json& network) {
    Json studies = defaultElectricalStudies();
    studies["network"] = network;
    return studies;
}

// Fills the gaps of a freshly built model one at a time. Source and reactance are both missing at
// the first run, so the order of the two refusals shows that the source is checked first.
TEST(ParkNetworkModel, LoadFlowOnTheTakenOverModel) {
    Json project = parkProject();
    Json network = buildParkNetworkModel(project);
    EXPECT_EQ(sentenceOf([&] { runParkLoadFlow(project, studiesWith(network)); }),
              "Impedanz-/Lastfallquelle an jedem Netzknoten ergänzen.");
    network["branches"][2]["source"] = "Trafo-Datenblatt";
    EXPECT_EQ(sentenceOf([&] { runParkLoadFlow(project, studiesWith(network)); }),
              "Reaktanz X: gültige Zahl von 0 bis 10.000 erforderlich.");
    network["branches"][2]["xOhm"] = 0.04;
    const Json result = runParkLoadFlow(project, studiesWith(network));
    // One node for each branch; the grid itself is not among them.
    EXPECT_EQ(result["nodes"].size(), 4u);
    // The grid takes the feed-in less the no-load loss and the series losses.
    EXPECT_NEAR(result["gridKw"].get<double>(), -500.0 + 1.2 + result["lossKw"].get<double>(), 1e-6);
    // Keeps the balance above from being met by a loss of zero. The transformer alone loses about
    // 2.9 kW at nominal voltage: 526.3² kVA² / 0.8² kV² · 0.00672 Ω = 2909 W.
    EXPECT_GT(result["lossKw"].get<double>(), 1.0);

    // The network is complete and has just run, so only the stamp can cause this refusal. Even a
    // new cable name makes the model stale.
    project["electricalDesign"]["cables"][0]["name"] = "Sammelleitung Nord";
    EXPECT_EQ(sentenceOf([&] { runParkLoadFlow(project, studiesWith(network)); }), kParkNetworkStale);
}

// Building the model does not refuse a station id that no station has; the broken parent is
// noticed only by the load flow.
TEST(ParkNetworkModel, UnknownStationIsARingForTheLoadFlow) {
    Json project = parkProject();
    Json& park = project["groundPark"];
    park["blocks"].push_back(park["blocks"][0]);
    park["blocks"][1]["id"] = "G2";
    park["blocks"][1]["stationId"] = "S9";
    Json network = buildParkNetworkModel(project);
    // Source and reactance are filled in first, otherwise their refusals would hide the one tested
    // here.
    network["branches"][2]["source"] = "Trafo-Datenblatt";
    network["branches"][2]["xOhm"] = 0.04;
    EXPECT_EQ(sentenceOf([&] { runParkLoadFlow(project, studiesWith(network)); }),
              "Netz enthält einen Ring, unbekannten Elternknoten oder eine unverbundene Insel.");
}

}  // namespace
}  // namespace vantero
