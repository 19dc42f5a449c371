/*
 * Checks how a project's settings become a single-line plan, from the protection kind of one
 * device to the exported JSON. Some tests put a small model together by hand and run
 * validateSingleLineModel on it; others pass a whole project to buildSingleLineModel and look at
 * the devices, connections and open points it yields. Designations such as W17 come from a running
 * counter in the model, so the expected lines depend on the order in which devices are connected.
 * A project with an adopted design must be stamped after its last change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "electrician_plan/single_line_build.hpp"
#include "electrician_plan/single_line_builders.hpp"
#include "electrician_plan/single_line_inputs.hpp"
#include "electrician_plan/single_line_settings.hpp"
#include "support/format_failure.hpp"
#include "support/ggv_fixture.hpp"
#include "support/single_line_fixtures.hpp"

namespace vantero {
namespace {

using namespace single_line_fixtures;
using testing_support::sentenceOf;
using Lines = std::vector<std::string>;

// A stored symbol other than "auto" decides alone, even against the text: "breaker" with "NH00 63
// A gG" stays a breaker. With "auto" or null the text decides, and fuse is the result when nothing
// in it matches, when it is blank or when it is a number.
TEST(SingleLineBuilders, ProtectionKindFromSymbolOrText) {
    struct Case {
        Json symbol;
        Json text;
        const char* kind;
    };
    // Some texts fit several kinds. "RCBO und NH-Sicherung" is a breaker, so breaker words beat
    // fuse words, while "Sicherungslasttrennschalter" is a fuse although it contains
    // "lasttrennschalter". The code LS must stand as a word: "falsch" merely contains it, and in
    // "LS_B16" the underscore belongs to the word, so both end as fuse.
    const Case cases[] = {
        {"auto", "NH00 63 A gG", "fuse"},
        {"auto", "LS B16", "breaker"},
        {"auto", "FI-Schutzschalter", "breaker"},
        {"auto", "Lasttrennschalter", "switch"},
        {"auto", "Sicherungslasttrennschalter", "fuse"},
        {"auto", "", "fuse"},
        {"auto", "   ", "fuse"},
        {nullptr, "MCB C32", "breaker"},
        {"auto", 16, "fuse"},
        {"auto", "NH2 250 A", "fuse"},
        {"auto", "D02 Neozed 35 A", "fuse"},
        {"auto", "gPV 15 A", "fuse"},
        {"auto", "Trennstelle am HAK", "switch"},
        {"auto", "RCBO und NH-Sicherung", "breaker"},
        // Word boundaries are ASCII: an umlaut ends a word, a letter does not.
        {"auto", "LSä", "breaker"},
        {"auto", "üls", "breaker"},
        {"auto", "falsch", "fuse"},
        {"auto", "NH00A", "fuse"},
        {"auto", "nh00_1", "fuse"},
        {"auto", "LS_B16", "fuse"},
        {"auto", "ggf. prüfen", "fuse"},
        {"breaker", "NH00 63 A gG", "breaker"},
        {"breaker", "", "breaker"},
        {"switch", "LS B16", "switch"},
        {"fuse", "Leistungsschalter", "fuse"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resolveProtectionKind(c.symbol, c.text), c.kind) << writeJson(c.symbol) << " " << writeJson(c.text);
    }
}

// The kind chooses the letter and the second argument the rest: "LS B16" has no stored symbol and
// reads as a breaker, hence Q-0, while the stored symbol "fuse" leads to F-PV1.
TEST(SingleLineBuilders, ProtectionDesignationFollowsTheKind) {
    const Json project = planProject(Json::object({{"mainProtection", " LS B16 "}, {"pvProtectionType", "fuse"}}));
    SingleLineModel model = newSingleLineModel(project);
    // addProtectionDevice is given only the name of a setting, so the values, with defaults filled
    // in, have to be in the model before the first call.
    model.settings = readSingleLineSettings(project);
    EXPECT_EQ(addProtectionDevice(model, "0", "mainProtection", "Hauptschutz", "H1"), "Q-0");
    EXPECT_EQ(model.findDevice("Q-0")->detail, "LS B16");
    EXPECT_EQ(addProtectionDevice(model, "PV1", "pvProtection", "PV", "E1", "dc"), "F-PV1");
    // No pvProtection text is set, so the detail shows the placeholder "offen"; the kind does not
    // suffer, since the stored symbol decides it.
    EXPECT_EQ(model.findDevice("F-PV1")->detail, "offen");
    EXPECT_EQ(*model.findDevice("F-PV1")->portType("in"), "dc");
}

// The counter moves on only for connections without a designation of their own. The chain of three
// busbars takes W1 and W2, "eigene-kennung" takes no number, and so the sense line becomes W3.
TEST(SingleLineModel, DesignationsAndCounter) {
    const Json project = planProject();
    SingleLineModel model = newSingleLineModel(project);
    addBusbar(model, "X-A", "A", "H1");
    addBusbar(model, "X-B", "B", "H1");
    addBusbar(model, "X-C", "C", "R1");
    // sentenceOf returns the message of the error thrown, or an empty string when nothing is
    // thrown. The refused busbar must not stay in the model; the list of device ids further down
    // would show it.
    EXPECT_EQ(sentenceOf([&] { addBusbar(model, "X-B", "again", "H1"); }), "Doppelte Betriebsmittelkennung X-B.");
    // A chain of n devices makes n - 1 connections, so a single device makes none and uses up no
    // number.
    connectChain(model, {"X-A"});
    EXPECT_TRUE(model.connections.empty());
    connectChain(model, {"X-A", "X-B", "X-C"});
    connectPorts(model, "X-C", "out", "X-A", "in", "ac", "eigene-kennung");
    connectPorts(model, "X-C", "sense", "X-A", "sense", "measurement");
    EXPECT_EQ(connectionLines(model), (Lines{"W1 X-A.out>X-B.in ac", "W2 X-B.out>X-C.in ac",
                                             "eigene-kennung X-C.out>X-A.in ac",
                                             "W3 X-C.sense>X-A.sense measurement"}));
    // Moving a device changes its sheet but not its place in the device list.
    moveDeviceToSheet(model, "X-B", "R2");
    EXPECT_EQ(deviceIds(model), (Lines{"X-A", "X-B", "X-C"}));
    EXPECT_EQ(model.findDevice("X-B")->sheet, "R2");
    EXPECT_NO_THROW(validateSingleLineModel(model));
}

// A model is valid when connection designations are unique, both ends are existing devices and the
// connection type fits the ports. The message names the connection at fault, so the cases also
// depend on the numbering.
TEST(SingleLineModel, ValidationNamesTheFirstBrokenConnection) {
    struct Case {
        const char* name;
        void (*add)(SingleLineModel&);
        std::string expected;
    };
    // The base model below uses W1 and W2, so a connection added by a case without its own
    // designation is W3. An empty expected text means that the model passes.
    const Case cases[] = {
        {"clean", [](SingleLineModel&) {}, ""},
        {"twice the same designation",
         [](SingleLineModel& m) { connectPorts(m, "X-A", "out", "Q-1", "in", "ac", "W1"); },
         "Doppelte Verbindungskennung W1."},
        {"unknown end", [](SingleLineModel& m) { connectPorts(m, "Q-1", "out", "X-FEHLT", "in"); },
         "Unbekanntes Betriebsmittel in W3."},
        {"unknown start", [](SingleLineModel& m) { connectPorts(m, "X-FEHLT", "out", "Q-1", "in"); },
         "Unbekanntes Betriebsmittel in W3."},
        {"control line to a switch",
         [](SingleLineModel& m) { connectPorts(m, "X-A", "out", "Q-1", "control", "control"); },
         "Unzulässiger Anschluss in W3: X-A.out -> Q-1.control."},
        {"type of the starting port",
         [](SingleLineModel& m) { connectPorts(m, "X-A", "sense", "Q-1", "in", "ac"); },
         "Unzulässiger Anschluss in W3: X-A.sense -> Q-1.in."},
        {"trip line to a trip port", [](SingleLineModel& m) { connectPorts(m, "B-1", "trip", "Q-1", "trip", "trip"); },
         ""},
        {"first fault wins",
         [](SingleLineModel& m) {
             // Here W3 has an unsuitable port and W4 an unknown device. W3 is reported because it
             // was added first, not because of the kind of fault.
             connectPorts(m, "X-A", "out", "Q-1", "aux", "aux");
             connectPorts(m, "Q-1", "out", "X-FEHLT", "in");
         },
         "Unzulässiger Anschluss in W3: X-A.out -> Q-1.aux."},
    };
    const Json project = planProject();
    for (const Case& c : cases) {
        // A fresh model restarts the counter, which keeps the added connection at W3 in every
        // case.
        SingleLineModel model = newSingleLineModel(project);
        addBusbar(model, "X-A", "A", "H1");
        addSingleLineDevice(model, "Q-1", "breaker", "Q", "", "H1", trippablePorts());
        addRelay(model, "B-1", "B", "", "S1");
        connectChain(model, {"X-A", "Q-1"});
        connectPorts(model, "Q-1", "out", "X-A", "in");
        c.add(model);
        EXPECT_EQ(sentenceOf([&] { validateSingleLineModel(model); }), c.expected) << c.name;
    }
}

// Both ports are ac, so the port rule has no objection and only the battery rule can refuse the
// connection. That rule looks at the project's battery settings: with enabled false, the same
// devices and connection pass.
TEST(SingleLineModel, DcBatteryMayNotTouchAc) {
    for (const bool enabled : {true, false}) {
        Json project = planProject();
        project["battery"] = Json::object({{"enabled", enabled}, {"coupling", "dc"}});
        SingleLineModel model = newSingleLineModel(project);
        addSingleLineDevice(model, "G-BAT", "battery", "Batterie", "", "B1", SingleLinePorts{{"out", "ac"}});
        addBusbar(model, "X-AC", "AC", "H1");
        connectPorts(model, "G-BAT", "out", "X-AC", "in");
        EXPECT_EQ(sentenceOf([&] { validateSingleLineModel(model); }),
                  enabled ? "DC-Batterie darf nicht an AC angeschlossen sein." : "")
            << enabled;
    }
}

// A stored main meter mode is returned unchanged. With "auto" or null, surplus and full metering
// give "physical", while cascade, unknown and ggv give "pending". The generation meter on "auto"
// appears when the metering is ggv or the ggv section is enabled; "on" and "off" override that, as
// in the row where ggv applies twice and "off" still hides the meter.
TEST(SingleLineInputs, MainMeterModeAndGenerationMeter) {
    struct Case {
        const char* mainMode;
        const char* pvMode;
        const char* metering;
        bool ggv;
        const char* resolved;
        bool generationMeter;
    };
    const Case cases[] = {
        {"auto", "auto", "surplus", false, "physical", false},
        {"auto", "auto", "full", false, "physical", false},
        {"auto", "auto", "cascade", false, "pending", false},
        {"auto", "auto", "unknown", false, "pending", false},
        {"auto", "auto", "ggv", false, "pending", true},
        {"auto", "auto", "surplus", true, "physical", true},
        {"virtual", "off", "ggv", true, "virtual", false},
        {"none", "on", "surplus", false, "none", true},
        {"physical", "auto", "unknown", false, "physical", false},
        {nullptr, nullptr, "full", false, "physical", false},
    };
    for (const Case& c : cases) {
        Json singleLine = Json::object();
        // A null pointer in the table is stored as JSON null under the key, so the last row tests
        // a null value and not a missing key.
        singleLine["mainMeterMode"] = c.mainMode ? Json(c.mainMode) : Json();
        singleLine["pvMeterMode"] = c.pvMode ? Json(c.pvMode) : Json();
        Json project = planProject(singleLine, Json::object({{"metering", c.metering}}));
        project["ggv"] = Json::object({{"enabled", c.ggv}});
        EXPECT_EQ(resolveMainMeterMode(project), c.resolved) << c.mainMode << " " << c.metering;
        EXPECT_EQ(showsGenerationMeter(project), c.generationMeter) << c.pvMode << " " << c.metering;
    }
}

// The one section serves both input modes: "building" works from unitCount and participantCount,
// "units" from the units array, which is empty here and has to be filled by the test.
Json ggvSection(const std::string& mode) {
    Json section = parseJson(R"({"enabled": true, "inputMode": "building", "unitCount": 3, "participantCount": 2,
      "annualBuildingKwh": 9000, "dataQuality": "estimate", "allocation": "dynamic", "setupCost": 0,
      "localPriceCt": null, "meterCostYear": null, "units": [],
      "checks": {"sameBuilding": false, "meters": false, "contracts": false, "allocation": false,
                 "residualSupply": false}})");
    section["inputMode"] = mode;
    return section;
}

// listUnitMeters takes the units from the ggv section and attaches the stored meter record by unit
// id. A stored record alone creates no unit, which is why the first call returns an empty list
// despite the entry for unit-2.
TEST(SingleLineInputs, UnitMetersOfASharedSupply) {
    Json project = planProject(parseJson(R"({"unitMeters": {"unit-2": {"meterId": "Z 2", "protection": "LS B16"}}})"));
    EXPECT_TRUE(listUnitMeters(project, readSingleLineSettings(project)).empty());
    project["ggv"] = ggvSection("building");
    const Json building = listUnitMeters(project, readSingleLineSettings(project));
    ASSERT_EQ(building.size(), 3u);
    EXPECT_EQ(writeJson(building[0]["meter"]), "{}");
    EXPECT_EQ(writeJson(building[1]["meter"]), R"({"meterId":"Z 2","protection":"LS B16"})");
    // Units derived from a mere count are provisional; those taken from the units array further
    // down are not.
    for (const Json& unit : building) EXPECT_TRUE(unit["provisional"] == true);
    // Participants are counted from the front: with participantCount 2, the first two units take
    // part and the third does not.
    EXPECT_TRUE(building[1]["participating"] == true);
    EXPECT_TRUE(building[2]["participating"] == false);

    project["ggv"] = ggvSection("units");
    // One entry in the array against a unitCount of 3 shows that the count no longer matters in
    // this mode.
    project["ggv"]["units"] = Json::array({testing_support::ggvUnit("a", 2000)});
    const Json units = listUnitMeters(project, readSingleLineSettings(project));
    ASSERT_EQ(units.size(), 1u);
    EXPECT_TRUE(units[0]["provisional"] == false);
    EXPECT_EQ(units[0]["name"], "Wohnung a");

    // An unknown input mode stops the whole build with an error instead of giving a plan without
    // units.
    project["ggv"]["inputMode"] = "wohnungsweise";
    EXPECT_EQ(sentenceOf([&] { buildSingleLineModel(project); }), "GGV-Eingabeart ungültig.");
}

// Five units at four to a sheet put unit 5 on M2. A unit is a chain of protection, meter, busbar
// and load, for unit 2 Q-2, Z2, X-U2 and UV2. Units without a stored protection text get a fuse,
// hence F-1 and F-5.
TEST(SingleLineModel, SharedSupplyUnitsFourToASheet) {
    Json project = planProject(parseJson(R"({"unitMeters": {"unit-2": {"meterId": " Z 2 ", "protection": "LS B16",
      "cableId": "NYM 5x10"}}})"), Json::object({{"metering", "ggv"}}));
    project["ggv"] = ggvSection("building");
    project["ggv"]["unitCount"] = 5;
    const SingleLineModel model = buildSingleLineModel(project);
    EXPECT_FALSE(model.hasDevice("F-UV"));
    EXPECT_EQ(deviceLines(model).size(), model.devices.size());
    Lines unit2;
    for (const SingleLineDevice& d : model.devices) {
        if (d.id == "Q-2" || d.id == "Z2" || d.id == "X-U2" || d.id == "UV2") {
            unit2.push_back(d.id + " " + d.kind + " " + d.sheet + " · " + d.label + " · " + d.detail);
        }
    }
    // The three stored texts land in different devices: protection in Q-2, the meter number,
    // trimmed, in Z2 and the cable in UV2.
    EXPECT_EQ(unit2, (Lines{"Q-2 breaker M1 · Mietabgang 2 · LS B16", "Z2 meter M1 · Zähler Wohneinheit 2 · Z 2",
                            "X-U2 bus M1 · Hinter Z2 · ", "UV2 load M1 · Wohneinheit 2 · NYM 5x10"}));
    EXPECT_EQ(model.findDevice("F-5")->sheet, "M2");
    EXPECT_EQ(model.findDevice("F-1")->detail, "offen");
    EXPECT_EQ(writeJson(model.findDevice("Z2")->data),
              R"({"unitId":"unit-2","participating":true,"provisional":true})");
    // The numbers count the connections made before, so an additional one ahead of unit 2 shifts
    // them.
    EXPECT_EQ(connectionsOf(model, "Z2"), (Lines{"W17 Q-2.out>Z2.in ac", "W18 Z2.out>X-U2.in ac"}));
    // The generation meter shows for the metering "ggv".
    EXPECT_TRUE(model.hasDevice("Z-PV"));
}

Json backupProject(const std::string& topology) {
    Json project = planProject(Json::object(), Json::object({{"metering", "surplus"}, {"voltageLevel", "lv"}}));
    project["inverterRequirements"] = parseJson(R"({"version": 1, "mode": "backup"})");
    project["electricalDesign"]["backup"] = parseJson(R"({"version": 1, "inverter": 2, "source": "Handbuch 2025",
      "device": "EPS-Box", "consumers": "Kühlschrank", "protection": "B16", "earthing": "TN-S",
      "loadLimiting": ""})");
    // The topology is set before withAdoptedDesign because the stamped fingerprint covers the
    // project; a later change would no longer match it.
    project["electricalDesign"]["backup"]["topology"] = topology;
    return withAdoptedDesign(project, 2, Json::array());
}

// Both topologies leave inverter 2 through its eps port and the protection F-EPS. "dedicated" then
// goes straight to UV-EPS; "transfer" puts the switch Q-EPS in between, whose grid side is fed
// from X-AC through F-EPS-N.
TEST(SingleLineModel, BackupBranchDedicatedOrThroughTheTransferSwitch) {
    const Json dedicatedProject = backupProject("dedicated");
    const SingleLineModel dedicated = buildSingleLineModel(dedicatedProject);
    EXPECT_EQ(dedicated.findDevice("UV1")->label, "Übrige Verbraucher · ohne Ersatzstrom");
    EXPECT_EQ(dedicated.findDevice("U-PV2")->ports.back().name, "eps");
    EXPECT_EQ(dedicated.findDevice("F-EPS")->detail, "B16");
    EXPECT_EQ(dedicated.findDevice("UV-EPS")->detail, "Kühlschrank");
    EXPECT_EQ(dedicated.findDevice("UV-EPS")->sheet, "ES1");
    const Lines lines = connectionLines(dedicated);
    // The backup branch is connected last, so its lines form the end of the list: two here, five
    // with the transfer switch.
    EXPECT_EQ(Lines(lines.end() - 2, lines.end()),
              (Lines{"W17 U-PV2.eps>F-EPS.in ac", "W18 F-EPS.out>UV-EPS.in ac"}));

    const Json transferProject = backupProject("transfer");
    const SingleLineModel transfer = buildSingleLineModel(transferProject);
    const Lines transferLines = connectionLines(transfer);
    EXPECT_EQ(Lines(transferLines.end() - 5, transferLines.end()),
              (Lines{"W17 U-PV2.eps>F-EPS.in ac", "W18 X-AC.out>F-EPS-N.in ac", "W19 F-EPS-N.out>Q-EPS.grid ac",
                     "W20 F-EPS.out>Q-EPS.backup ac", "W21 Q-EPS.load>UV-EPS.in ac"}));
    // The data lists the paths from grid and from backup to the load as exclusive, with the switch
    // in position 0, the middle one of its label.
    EXPECT_EQ(writeJson(transfer.findDevice("Q-EPS")->data),
              R"({"position":"0","interlocked":true,"exclusivePaths":[["grid","load"],["backup","load"]],)"
              R"("source":"Handbuch 2025"})");
    EXPECT_EQ(transfer.findDevice("Q-EPS")->label, "Netz–0–Ersatzstrom");

    // An open concept point keeps the branch off and lists the point.
    Json open = backupProject("transfer");
    // A text of spaces counts as missing, which leaves the concept incomplete.
    open["electricalDesign"]["backup"]["consumers"] = " ";
    // Stamped again because the consumers were changed after the first stamp. The adopted design
    // then fits the project, and the blank text is what keeps the branch off.
    open = withAdoptedDesign(open, 2, Json::array());
    const SingleLineModel withoutBranch = buildSingleLineModel(open);
    EXPECT_FALSE(withoutBranch.hasDevice("F-EPS"));
    EXPECT_EQ(withoutBranch.findDevice("UV1")->label, "Verbrauch / Unterverteilung");
    EXPECT_EQ(withoutBranch.openPoints.back(),
              "Ersatzstrom: Versorgte Verbraucher und Abgrenzung zum übrigen Verbrauchsabgang ergänzen.");
}

// Keys and objects are compared as written text, so their order matters as much as their values.
TEST(SingleLineModel, ExportOfTheModel) {
    const Json project = planProject(Json::object({{"drawingNo", "P-7"}}));
    const SingleLineModel model = buildSingleLineModel(project);
    const Json exported = exportSingleLineModel(model);
    Lines keys;
    for (const auto& [key, value] : exported.items()) keys.push_back(key);
    EXPECT_EQ(keys, (Lines{"schemaVersion", "sourceDate", "status", "sources", "settings", "devices", "connections",
                           "openPoints"}));
    EXPECT_EQ(writeJson(exported["schemaVersion"]), "1");
    EXPECT_EQ(exported["sourceDate"], "2026-10-18");
    EXPECT_EQ(exported["status"], "draft");
    Lines titles;
    for (const auto& [title, address] : exported["sources"].items()) {
        titles.push_back(title);
        EXPECT_TRUE(address.get<std::string>().starts_with("https://")) << title;
    }
    EXPECT_EQ(titles, (Lines{"VDE-AR-N 4105:2026-03 · öffentliches Formular F.1 / F.5 / F.9",
                             "VDE-AR-N 4110:2023-09 · Anwendungsbereich / aktueller Stand",
                             "BDEW Muster-TAB Mittelspannung 2026 · Stations- und Schutzdarstellung",
                             "Westnetz · Wärmepumpenkaskade (Beispiel, keine allgemeine Freigabe)"}));
    // The export carries the settings with all defaults filled in, not just the stored drawingNo.
    EXPECT_EQ(writeJson(exported["settings"]), writeJson(readSingleLineSettings(project)));
    EXPECT_EQ(exported["devices"].size(), model.devices.size());
    EXPECT_EQ(writeJson(exported["devices"][2]),
              R"({"id":"F-0","kind":"fuse","label":"Hauptschutz","detail":"offen","sheet":"H1","status":"planned",)"
              R"("ports":{"in":"ac","out":"ac"},"data":{}})");
    // With numbers given in order from W1, connection n stands at index n - 1, so entry 4 is W5.
    EXPECT_EQ(writeJson(exported["connections"][4]),
              R"({"id":"W5","from":{"device":"Z0","port":"out"},"to":{"device":"X-AC","port":"in"},"type":"ac"})");
    EXPECT_EQ(exported["openPoints"].size(), model.openPoints.size());
    // Same project, same bytes.
    EXPECT_EQ(writeJson(exportSingleLineModel(buildSingleLineModel(project))), writeJson(exported));
}

}  // namespace
}  // namespace vantero
