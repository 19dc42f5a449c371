/*
 * Checks the rules for the electrical yield settings at two levels: a lenient one for their form,
 * and a strict one that also demands that they fit the project's adopted design. Cases start from
 * a valid project, change it at a dotted path and compare the refusal sentence. Strict runs of
 * enabled settings use a shared fake of the design checks, which is reset before each run so that
 * its answers and counters belong to that run. Roof projects go through an adoption of the stored
 * design, park projects through a comparison with a fresh assignment. The last test covers the
 * text that describes the DC battery model.
 */
#include "engine/electrical/yield_settings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/json.hpp"
#include "engine/electrical/design_checks_fake.hpp"
#include "engine/electrical/yield_test_support.hpp"
#include "engine/electrical/cell_network_fixture.hpp"

using namespace vantero;
using testing_support::edited;
using testing_support::errorOf;
using testing_support::fakeDesign;
using testing_support::FakeDesign;
using testing_support::fakeDesignChecks;
using testing_support::without;

namespace {

constexpr const char* kStcMessage =
    "Kennlinienleistung bei STC weicht mehr als 3 % vom ausgewählten Modul ab. Parameter/Modell prüfen.";
constexpr const char* kIncomplete =
    "Übernommene Stringauslegung ist unvollständig. Strings und Wechselrichter neu zuordnen.";

// A rooftop project whose enabled, confirmed settings fit the adopted design:
// one inverter with two trackers, three strings over the three module groups
// of a south face (3 modules) and an east-west face (2 + 2 modules).
Json project() {
    // The parts have to agree: the resistance keys equal the three string ids, moduleId and
    // inverterId repeat the ids of the selected articles, the trackers with 2 and 1 inputs take
    // two strings and one, and the strings use 3 + 2 + 2 modules once each. If one of these
    // breaks, strict cases report that fault instead of their own.
    Json p = parseJson(R"({
      "schemaVersion": 23,
      "location": {"weather": {"timeBasis": "UTC"}},
      "battery": {"enabled": false},
      "system": {"specificYieldOverride": 0, "electricalYield": {
        "version": 1, "enabled": true, "confirmed": true, "moduleId": "mod-1", "inverterId": "inv-1",
        "moduleFingerprint": "fp-mod-1", "inverterFingerprint": "fp-inv-1", "module": null,
        "inverter": {"version": 1, "source": "OND-Datei", "standbyW": 2.0, "startupW": 20.0,
          "curves": [{"voltage": 600.0, "points": [[0.0, 0.0], [1000.0, 0.95], [10000.0, 0.97]]}]},
        "u0": 25.0, "u1": 6.84, "deltaT": 3.0, "thermalSource": "Faiman-Werte laut Gutachten",
        "residualLoss": 0.01, "lossSource": "Kabelberechnung 2024",
        "stringResistance": {"WR1-M1-S1": 0.4, "WR1-M1-S2": 0.5, "WR1-M2-S1": 0.3},
        "batteryDevice": 0, "batteryVoltage": null, "parkEquipment": [], "parkModule": null}},
      "electrical": {
        "fingerprint": "{}", "options": {"minCellTemp": -10}, "loadLimitAccepted": false,
        "module": {"id": "mod-1", "electrical": {"wp": 400, "width": 1.1, "height": 1.7}},
        "selected": {"units": 1, "acKw": 10,
          "inverter": {"id": "inv-1", "electrical": {"trackers": [{"inputs": 2}, {"inputs": 1}]}},
          "strings": [
            {"id": "WR1-M1-S1", "device": 0, "tracker": 0, "group": 0, "roofIndex": 0, "moduleIndices": [2, 1, 0]},
            {"id": "WR1-M1-S2", "device": 0, "tracker": 0, "group": 1, "roofIndex": 1, "moduleIndices": [0, 2]},
            {"id": "WR1-M2-S1", "device": 0, "tracker": 1, "group": 2, "roofIndex": 1, "moduleIndices": [1, 3]}
          ]}}})");
    // The text above leaves the module network null, which a strict check would refuse as
    // unproven, so the fixture's network is put in here.
    p["system"]["electricalYield"]["module"] = testing_support::cellNetwork(1, 500.0);
    return p;
}

// A string's group is its position in this list. The two flat-roof entries share roofIndex 1 and
// split its modules, 0 and 2 facing east, 1 and 3 facing west, so the roof number alone cannot
// tell which modules a string may use.
const Json kSurfaces = parseJson(R"([
  {"name": "Süddach", "roofIndex": 0, "azimuth": 0.0, "tilt": 35, "moduleIndices": [2, 1, 0], "count": 3},
  {"name": "Flachdach Ost", "roofIndex": 1, "azimuth": -90.0, "tilt": 10, "moduleIndices": [0, 2], "count": 2},
  {"name": "Flachdach West", "roofIndex": 1, "azimuth": 90.0, "tilt": 10, "moduleIndices": [1, 3], "count": 2}])");

FakeDesign& resetFake() {
    // Assigning a new object clears refusals and counters along with the surfaces. The fake is
    // shared by all tests, and anything left over would leak into the next one.
    fakeDesign() = FakeDesign{};
    fakeDesign().stringSurfaces = kSurfaces;
    // Returning the reference lets a test override one answer in the same statement as the reset.
    return fakeDesign();
}

// The reset comes first, so an answer set beforehand is lost. Tests that change the fake therefore
// call the validator directly; counters can be read after this returns.
std::string strict(const Json& p) {
    resetFake();
    return errorOf([&] { validateElectricalYieldSettings(p, true, fakeDesignChecks()); });
}

// Saving never reaches a neighbour: the standard checks are safe here.
std::string lenient(const Json& p) {
    return errorOf([&] { validateElectricalYieldSettings(p, false); });
}

// The key may itself reach deeper, as in "module.rows", since the result is just a longer dotted
// path for edited or without.
std::string yieldPath(const char* key) { return std::string("system.electricalYield.") + key; }

// The park form of the same plant: one device group.
Json parkProject() {
    Json p = project();
    p["groundPark"] = {{"enabled", true}};
    Json& selected = p["electrical"]["selected"];
    // The device gets its own copy of the inverter, so a test can change the device's trackers
    // while the selected inverter keeps its two.
    selected["devices"] = Json::array({{{"blockId", "B1"}, {"indexInBlock", 0}, {"inverter", selected["inverter"]}}});
    // The stamp has to agree with the fake's. A different one, such as "old-stamp" below, marks
    // the park as changed.
    p["electrical"]["parkFingerprint"] = "park-stamp";
    return p;
}

std::string strictPark(const Json& p, const Json& freshSelected) {
    // The fake hands freshSelected back as the newly worked out assignment. Passing the stored
    // selection means that nothing has changed. It has to be set after the reset, which would wipe
    // it.
    resetFake().parkAssignment = {{"selected", freshSelected}};
    return errorOf([&] { validateElectricalYieldSettings(p, true, fakeDesignChecks()); });
}

struct Case {
    std::string name;
    Json project;
    std::string message;
};

}  // namespace

TEST(ElectricalYieldSettings, ValidProjectPasses) {
    EXPECT_EQ(strict(project()), "");
    // A strict roof run adopts the stored design exactly once. The counter is read before the next
    // reset clears it.
    EXPECT_EQ(fakeDesign().adoptions, 1);
    EXPECT_EQ(lenient(project()), "");
}

TEST(ElectricalYieldSettings, ProjectsWithoutEnabledSettingsValidateCompletely) {
    // These run the real neighbours: none of them may be reached.
    const Json plain = parseJson(R"({"schemaVersion": 23, "system": {}})");
    // The strict flag is set, but without enabled settings there is nothing to calculate, so the
    // rules about the design do not apply.
    EXPECT_EQ(errorOf([&] { validateElectricalYieldSettings(plain, true); }), "");
    // A record with nothing filled in: empty ids, no curves and a null resistance. It passes while
    // disabled; once enabled, a strict check would refuse these gaps.
    const Json created = parseJson(R"({"schemaVersion": 23, "system": {"electricalYield": {
        "version": 1, "enabled": false, "confirmed": false, "moduleId": "", "inverterId": "",
        "moduleFingerprint": "", "inverterFingerprint": "", "module": null, "inverter": null,
        "u0": 25.0, "u1": 6.84, "deltaT": 3.0, "thermalSource": "", "residualLoss": 0.0, "lossSource": "",
        "stringResistance": {"WR1-M1-S1": null}, "batteryDevice": 0, "batteryVoltage": null,
        "parkEquipment": [], "parkModule": null}}})");
    EXPECT_EQ(errorOf([&] { validateElectricalYieldSettings(created, true); }), "");
    // Complete settings that are switched off also stay clear of the design checks; no fake is
    // passed here.
    EXPECT_EQ(errorOf([&] { validateElectricalYieldSettings(edited(project(), yieldPath("enabled"), false), true); }),
              "");
}

TEST(ElectricalYieldSettings, FormRules) {
    const Json p = project();
    Json resistances1001 = Json::object();
    // The keys name no real string, but the refusal concerns the size of the map, as its general
    // sentence shows.
    for (int i = 0; i < 1001; ++i) resistances1001[std::to_string(i)] = 0.1;
    // A batteryDevice of 0.5 lies between 0 and 100 and fails for not being whole. A
    // batteryVoltage may be null or absent, but 0 is refused, so "unknown" cannot be written as 0.
    // A resistance of "0,5" is text and not a number. Faults inside the network, the curve and the
    // optimizer come through in the words of their own validators.
    const std::vector<Case> cases = {
        {"not an object", edited(p, "system.electricalYield", Json::array()),
         "Elektrische Jahresrechnung: Format ungültig."},
        {"version", edited(p, yieldPath("version"), 2), "Elektrische Jahresrechnung: Format ungültig."},
        {"enabled missing", without(p, yieldPath("enabled")), "Elektrische Jahresrechnung: Format ungültig."},
        {"format 22", edited(p, "schemaVersion", 22), "Elektrische Jahresrechnung benötigt Projektformat 23."},
        {"moduleId number", edited(p, yieldPath("moduleId"), 7),
         "Modul: Text erforderlich."},
        {"lossSource missing", without(p, yieldPath("lossSource")),
         "Quelle der Restverluste: Text mit höchstens 2.000 Zeichen erforderlich."},
        {"thermalSource long", edited(p, yieldPath("thermalSource"), std::string(2001, 't')),
         "Quelle der Temperaturparameter: Text mit höchstens 2.000 Zeichen erforderlich."},
        {"u0", edited(p, yieldPath("u0"), 0.5), "Faiman u0: gültige Zahl von 1 bis 100 erforderlich."},
        {"u1", edited(p, yieldPath("u1"), 100.5), "Faiman u1: gültige Zahl von 0 bis 100 erforderlich."},
        {"deltaT missing", without(p, yieldPath("deltaT")),
         "Zell-/Modultemperaturdifferenz bei 1000 W/m²: gültige Zahl von 0 bis 20 erforderlich."},
        {"residualLoss", edited(p, yieldPath("residualLoss"), 0.51),
         "Weitere DC-Verluste: gültige Zahl von 0 bis 0,5 erforderlich."},
        {"batteryDevice real", edited(p, yieldPath("batteryDevice"), 0.5),
         "Hybridgerät: gültige Zahl von 0 bis 100 erforderlich."},
        {"batteryVoltage 0", edited(p, yieldPath("batteryVoltage"), 0),
         "DC-Zwischenkreisspannung bei Batteriebetrieb: gültige Zahl von 1 bis 2.000 erforderlich."},
        {"resistances not an object", edited(p, yieldPath("stringResistance"), Json::array()),
         "Stringleitungswiderstände ungültig."},
        {"1001 resistances", edited(p, yieldPath("stringResistance"), resistances1001),
         "Stringleitungswiderstände ungültig."},
        {"resistance range", edited(p, yieldPath("stringResistance.WR1-M1-S2"), 100.5),
         "String-Schleifenwiderstand Ω: gültige Zahl von 0 bis 100 erforderlich."},
        {"resistance text", edited(p, yieldPath("stringResistance.WR1-M1-S2"), "0,5"),
         "String-Schleifenwiderstand Ω: gültige Zahl von 0 bis 100 erforderlich."},
        {"cell network", edited(p, yieldPath("module.rows"), 7), "Jede Zelle muss genau einem Pfad zugeordnet sein."},
        {"inverter curve", edited(p, yieldPath("inverter.source"), ""), "Quelle der Wechselrichterkennlinie fehlt."},
        {"optimizer", edited(p, yieldPath("optimizer"), Json{{"version", 1}}), "Optimiererformat ungültig."},
    };
    for (const Case& c : cases) {
        // Both levels give the same sentence, so a form fault is reported before the strict rules
        // get a say.
        EXPECT_EQ(lenient(c.project), c.message) << c.name;
        EXPECT_EQ(strict(c.project), c.message) << c.name;
    }
    // Accepted values at the edges.
    EXPECT_EQ(lenient(edited(p, yieldPath("batteryVoltage"), 2000)), "");
    // The voltage may be left out altogether, since just a DC-coupled battery needs it, and then
    // at the strict level.
    EXPECT_EQ(lenient(without(p, yieldPath("batteryVoltage"))), "");
    // A project without the record has no electrical yield calculation and is accepted as it is.
    EXPECT_EQ(lenient(without(p, "system.electricalYield")), "");
}

TEST(ElectricalYieldSettings, NullResistanceOnlyRefusedWhenCalculating) {
    // Null means the resistance has not been entered yet. It differs from 0, which states a loop
    // without resistance and is in range.
    const Json p = edited(project(), yieldPath("stringResistance.WR1-M1-S2"), nullptr);
    // The strict flag alone does not refuse the null; the settings must be enabled as well.
    EXPECT_EQ(strict(edited(p, yieldPath("enabled"), false)), "");
    EXPECT_EQ(lenient(p), "");
    // The range check comes before every other strict check, the confirmation included.
    EXPECT_EQ(strict(edited(p, yieldPath("confirmed"), false)),
              "String-Schleifenwiderstand Ω: gültige Zahl von 0 bis 100 erforderlich.");
}

TEST(ElectricalYieldSettings, StrictRulesOnTheSettingsAndTheProject) {
    const Json p = project();
    // One sentence answers for the confirmation flag, the module network, the inverter curve and
    // the two sources. A source of just tab and space counts as empty.
    const std::string unconfirmed =
        "Modulnetz, Wechselrichterkennlinie, Temperaturmodell und verbleibende Verluste belegen und bestätigen.";
    // The ids are compared with electrical.module and with the selected inverter, so a change on
    // either side breaks the match. The fingerprints then catch changed data behind an unchanged
    // id, and an empty stored fingerprint counts as changed. A devices entry is refused on a roof
    // even as an empty list.
    const std::vector<Case> cases = {
        {"unconfirmed", edited(p, yieldPath("confirmed"), false), unconfirmed},
        {"no network", edited(p, yieldPath("module"), nullptr), unconfirmed},
        {"no curve", without(p, yieldPath("inverter")), unconfirmed},
        {"thermal source blank", edited(p, yieldPath("thermalSource"), "\t "), unconfirmed},
        {"loss source empty", edited(p, yieldPath("lossSource"), ""), unconfirmed},
        {"other module", edited(p, yieldPath("moduleId"), "mod-2"),
         "Kennlinien gehören zu anderen Geräten. Geräteprofile neu zuordnen."},
        {"other inverter", edited(p, "electrical.selected.inverter.id", "inv-9"),
         "Kennlinien gehören zu anderen Geräten. Geräteprofile neu zuordnen."},
        {"module article missing", without(p, "electrical.module"), kIncomplete},
        {"no weather", without(p, "location.weather"),
         "Elektrische Jahresrechnung benötigt Stundenwetter mit Temperatur und Wind."},
        {"devices on a roof", edited(p, "electrical.selected.devices", Json::array()),
         "Gerätegruppen nur im Parkbetrieb verwenden."},
        {"phase comparison", edited(p, "phaseComparison", Json{{"enabled", true}}),
         "Phasenvergleich benötigt eigene verschaltete Gerätevarianten; pauschalen Phasenvergleich ausschalten."},
        {"yield override", edited(p, "system.specificYieldOverride", 950),
         "Ein pauschaler Ertragsersatz überschreibt die elektrische Rechnung. Ertragsersatz entfernen."},
        {"module data changed", edited(p, yieldPath("moduleFingerprint"), "fp-old"),
         "Gerätedaten wurden geändert. Kennlinienzuordnung erneut prüfen und bestätigen."},
        {"inverter data changed", edited(p, yieldPath("inverterFingerprint"), ""),
         "Gerätedaten wurden geändert. Kennlinienzuordnung erneut prüfen und bestätigen."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(strict(c.project), c.message) << c.name;
    }
    // The currency test, the adoption and the release check speak for themselves.
    resetFake().selectionCurrent = false;
    // A direct call, because strict would reset the fake and drop the answer just prepared.
    EXPECT_EQ(errorOf([&] { validateElectricalYieldSettings(p, true, fakeDesignChecks()); }),
              "Aktuelle Zuordnung aller Module zu Strings und MPPTs erforderlich.");
    resetFake().proposalRefusal = "Verschaltung ist nicht mehr gültig.";
    // The neighbour's text arrives word for word: the validator passes such refusals on without a
    // sentence of its own.
    EXPECT_EQ(errorOf([&] { validateElectricalYieldSettings(p, true, fakeDesignChecks()); }),
              "Verschaltung ist nicht mehr gültig.");
    resetFake().releaseRefusal = "Produktprüfung offen.";
    EXPECT_EQ(errorOf([&] { validateElectricalYieldSettings(p, true, fakeDesignChecks()); }), "Produktprüfung offen.");
    // The adoption learns the stored load-limit acceptance.
    strict(edited(p, "electrical.loadLimitAccepted", true));
    // The result of the run above is ignored. strict reset the fake first, so the recorded flag
    // comes from that run.
    EXPECT_TRUE(fakeDesign().adoptionLoadLimitAccepted);
}

TEST(ElectricalYieldSettings, StrictRulesOnTheStrings) {
    const Json p = project();
    // Tracker 1 has one input and already holds WR1-M2-S1, so moving the first string there makes
    // two. Its modules, roof and group stay valid, which leaves the input count as the one fault.
    Json twoOnSecondTracker = edited(p, "electrical.selected.strings.0.tracker", 1);
    // No string is called WR9. The keys must match the string ids exactly, not merely cover them.
    Json extraResistance = edited(p, yieldPath("stringResistance.WR9"), 0.2);
    // The ranges follow from the design: device 0 to units − 1 = 0, tracker 0 to 1 for two
    // trackers, group 0 to 2 for three surfaces. Modules [0, 1] both lie on roof 1, but 1 belongs
    // to the west side, so the group decides and not the roof. Modules [2, 1] are valid in
    // themselves and leave module 0 unwired, which shows once the strings are added up.
    const std::vector<Case> cases = {
        {"units 0", edited(p, "electrical.selected.units", 0),
         "Gerätezahl: gültige Zahl von 1 bis 100 erforderlich."},
        {"no strings", edited(p, "electrical.selected.strings", Json::array()), "Aktuelle Strings fehlen."},
        {"strings missing", without(p, "electrical.selected.strings"), "Aktuelle Strings fehlen."},
        {"same id", edited(p, "electrical.selected.strings.2.id", "WR1-M1-S1"), "Stringkennung doppelt oder ungültig."},
        {"numeric id", edited(p, "electrical.selected.strings.1.id", 2), "Stringkennung doppelt oder ungültig."},
        {"device", edited(p, "electrical.selected.strings.1.device", 1),
         "Gerätezuordnung: gültige Zahl von 0 bis 0 erforderlich."},
        {"tracker", edited(p, "electrical.selected.strings.1.tracker", 2),
         "MPPT-Zuordnung: gültige Zahl von 0 bis 1 erforderlich."},
        {"group", edited(p, "electrical.selected.strings.1.group", 3),
         "Flächenzuordnung: gültige Zahl von 0 bis 2 erforderlich."},
        {"group missing", without(p, "electrical.selected.strings.1.group"),
         "Flächenzuordnung: gültige Zahl von 0 bis 2 erforderlich."},
        {"other roof", edited(p, "electrical.selected.strings.1.roofIndex", 0),
         "String gehört zu einer anderen Dachfläche."},
        {"no modules", edited(p, "electrical.selected.strings.1.moduleIndices", Json::array()),
         "String gehört zu einer anderen Dachfläche."},
        {"module not laid", edited(p, "electrical.selected.strings.1.moduleIndices", parseJson("[0, 2, 6]")),
         "Modul fehlt oder ist mehrfach verschaltet."},
        {"module of the other side", edited(p, "electrical.selected.strings.1.moduleIndices", parseJson("[0, 1]")),
         "Modul fehlt oder ist mehrfach verschaltet."},
        {"module twice", edited(p, "electrical.selected.strings.0.moduleIndices", parseJson("[2, 1, 2]")),
         "Modul fehlt oder ist mehrfach verschaltet."},
        {"tracker inputs", twoOnSecondTracker, "Mehr Strings als freigegebene Trackeranschlüsse."},
        {"module left over", edited(p, "electrical.selected.strings.0.moduleIndices", parseJson("[2, 1]")),
         "Nicht jedes belegte Modul wurde verschaltet."},
        {"resistance missing", without(p, yieldPath("stringResistance.WR1-M2-S1")),
         "Für jeden aktuellen String den belegten Schleifenwiderstand eintragen (0 nur als bestätigte Annahme)."},
        {"resistance extra", extraResistance,
         "Für jeden aktuellen String den belegten Schleifenwiderstand eintragen (0 nur als bestätigte Annahme)."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(strict(c.project), c.message) << c.name;
    }
    // Whole reals count as whole numbers, as everywhere in the document.
    EXPECT_EQ(strict(edited(p, "electrical.selected.strings.2.tracker", 1.0)), "");
}

TEST(ElectricalYieldSettings, DcBatteryNeedsHybridDeviceAndVoltage) {
    // The valid project has no battery voltage, which matters as soon as a DC-coupled battery is
    // enabled.
    const Json dc = edited(project(), "battery", Json{{"enabled", true}, {"coupling", "dc"}});
    const std::string message = "Hybridgerät und belegte Zwischenkreisspannung für den Batteriebetrieb angeben.";
    EXPECT_EQ(strict(dc), message);  // no battery voltage
    const Json withVoltage = edited(dc, yieldPath("batteryVoltage"), 400.0);
    EXPECT_EQ(strict(withVoltage), "");
    // Devices count from 0, so with one unit only 0 exists. The form rule allows up to 100 and
    // would let 1 pass.
    EXPECT_EQ(strict(edited(withVoltage, yieldPath("batteryDevice"), 1)), message);  // equals units
    // An AC-coupled battery does not use the hybrid device.
    const Json ac = edited(edited(withVoltage, "battery.coupling", "ac"), yieldPath("batteryDevice"), 1);
    // The same device number 1 is accepted here, because the rule looks at the coupling first.
    EXPECT_EQ(strict(ac), "");
}

TEST(ElectricalYieldSettings, StcPowerWithinThreePercent) {
    // The module article states 400 W, so 3 % allows 388 to 412 W. 411.6 and 388.4 are 2.9 % off
    // and pass; 412.4 and 387.6 are 3.1 % off and fail. Deviations in both directions count.
    const struct {
        double powerW;
        bool passes;
    } cases[] = {{411.6, true}, {412.4, false}, {388.4, true}, {387.6, false}, {400.0, true}};
    for (const auto& c : cases) {
        // The fake supplies the power that the characteristic yields at STC, set after the reset
        // and kept by the direct call below.
        resetFake().stcPowerW = c.powerW;
        const std::string error =
            errorOf([&] { validateElectricalYieldSettings(project(), true, fakeDesignChecks()); });
        EXPECT_EQ(error, c.passes ? "" : kStcMessage) << c.powerW;
    }
}

TEST(ElectricalYieldSettings, GroundParkRules) {
    const Json p = parkProject();
    // A reference into p, which stays const; the cases work on edited copies, so this remains the
    // stored selection throughout.
    const Json& selected = p["electrical"]["selected"];
    EXPECT_EQ(strictPark(p, selected), "");
    EXPECT_EQ(fakeDesign().adoptions, 0);  // parks are checked by their assignment, never adopted

    const std::string changed = "Parkgeräte, Kennlinien oder Flächenzuordnung geändert. Parkstrings neu zuordnen.";
    // The profile is complete because the optimizer's form is checked before everything else. With
    // a gap in it, that refusal would come up and not the park rule.
    Json optimizer = parseJson(R"({"version": 1, "enabled": true, "confirmed": true, "mode": "buck",
        "manufacturer": "", "model": "X", "source": "S", "compatibilitySource": "C", "priceSource": "",
        "accessories": "", "inverterId": "inv-1", "moduleKeys": ["0:0"], "inputMinV": 8.0, "inputMaxV": 80.0,
        "inputMaxI": 15.0, "inputMaxIsc": 15.0, "inputMaxW": 700.0, "outputMaxV": 80.0, "outputMaxI": 15.0,
        "efficiency": 0.99, "minString": 1, "maxString": 30, "maxStringW": 12000.0})");
    // The list now holds two devices while units is still 1, and the two numbers must agree.
    Json moreDevices = p;
    moreDevices["electrical"]["selected"]["devices"].push_back(selected["devices"][0]);
    const std::vector<Case> cases = {
        {"roof optimizer", edited(p, yieldPath("optimizer"), optimizer),
         "Parkoptimierer benötigen eine eigene Freigabe je Gerätegruppe; gemeinsames Dach-Optimiererprofil hier "
         "abwählen."},
        {"stamp changed", edited(p, "electrical.parkFingerprint", "old-stamp"), changed},
        {"devices not a list", without(p, "electrical.selected.devices"), changed},
        {"device count", moreDevices, changed},
    };
    for (const Case& c : cases) {
        // The case's own selection is passed as the fresh assignment, so the comparison of the two
        // cannot be what refuses it.
        EXPECT_EQ(strictPark(c.project, c.project["electrical"]["selected"]), c.message) << c.name;
    }
    // The fresh assignment must give the stored one, compared canonically.
    Json reordered = Json::object();
    // Rebuilds the selection with units taken out, added again at the end and written as 1.0. The
    // content is the same; key order and number form differ, and neither may count as a change.
    for (auto it = selected.items().begin(); it != selected.items().end(); ++it) reordered[it.key()] = it.value();
    reordered.erase("units");
    reordered["units"] = 1.0;
    EXPECT_EQ(strictPark(p, reordered), "");
    // 12 kW against the stored 10 kW is a real difference, so the stored assignment is refused
    // although its stamp still fits.
    EXPECT_EQ(strictPark(p, edited(selected, "acKw", 12)),
              "Park-Stringzuordnung stimmt nicht mit den geprüften Geräte-/Flächengrenzen überein. Neu zuordnen.");
}

TEST(ElectricalYieldSettings, ParkStringsUseTheirDevicesInverter) {
    // The device's own inverter has one tracker only, so tracker 1 is refused.
    Json p = parkProject();
    // Just the device's copy changes, while the selected inverter keeps two trackers. The allowed
    // range shrinking to 0 to 0 shows that the tracker count comes from the device. The first two
    // strings are on tracker 0 and pass; the third is on tracker 1.
    p["electrical"]["selected"]["devices"][0]["inverter"]["electrical"]["trackers"] = parseJson(R"([{"inputs": 3}])");
    EXPECT_EQ(strictPark(p, p["electrical"]["selected"]), "MPPT-Zuordnung: gültige Zahl von 0 bis 0 erforderlich.");
    // Its release is checked once for all its strings, besides module and inverter.
    p = parkProject();
    EXPECT_EQ(strictPark(p, p["electrical"]["selected"]), "");
    // Module, inverter and the one device make three checks. Checking the device again for each of
    // its three strings would make five.
    EXPECT_EQ(fakeDesign().releaseChecks, 3);
}

TEST(ElectricalYieldSettings, FirstBrokenRuleDecides) {
    // The optimizer is validated before the record itself.
    Json p = edited(edited(project(), yieldPath("version"), 3), yieldPath("optimizer"), Json{{"version", 2}});
    // The projects in this test hold two faults, and the sentence tells which check runs first.
    // Reordering checks in the validator changes the message a user sees and shows up here.
    EXPECT_EQ(lenient(p), "Optimiererformat ungültig.");
    // Format before project version before texts before ranges before resistances.
    p = edited(edited(project(), "schemaVersion", 20), yieldPath("moduleId"), 1);
    // moduleId is a number here, which is a fault too, but the project format is judged before the
    // texts.
    EXPECT_EQ(lenient(p), "Elektrische Jahresrechnung benötigt Projektformat 23.");
    p = edited(edited(project(), yieldPath("u0"), 0), yieldPath("lossSource"), 1);
    // The u0 of 0 is out of range as well, but texts come before ranges. A text of the wrong type
    // gets this short sentence, while a missing one is answered with the length limit, as in
    // FormRules.
    EXPECT_EQ(lenient(p), "Quelle der Restverluste: Text erforderlich.");
    p = edited(edited(project(), yieldPath("stringResistance"), 5), yieldPath("batteryVoltage"), 0.5);
    // stringResistance is the number 5 and not an object, yet the battery voltage speaks, so the
    // single ranges come before the map.
    EXPECT_EQ(lenient(p),
              "DC-Zwischenkreisspannung bei Batteriebetrieb: gültige Zahl von 1 bis 2.000 erforderlich.");
    p = edited(edited(project(), yieldPath("inverter.version"), 2), yieldPath("module.version"), 2);
    // Both versions are unknown; the module network is checked before the inverter curve.
    EXPECT_EQ(lenient(p), "Unbekannte Modulnetz-Version.");
    // Strict: the confirmation before the weather, the weather before the devices.
    p = without(edited(project(), yieldPath("confirmed"), false), "location.weather");
    EXPECT_EQ(strict(p),
              "Modulnetz, Wechselrichterkennlinie, Temperaturmodell und verbleibende Verluste belegen und bestätigen.");
    p = edited(without(project(), "location.weather"), "electrical.selected.devices", Json::array());
    // An empty devices list would be refused on this roof project, but only after the weather has
    // been found.
    EXPECT_EQ(strict(p), "Elektrische Jahresrechnung benötigt Stundenwetter mit Temperatur und Wind.");
    // Strings in list order: the first string's fault speaks.
    p = edited(edited(project(), "electrical.selected.strings.2.device", 4), "electrical.selected.strings.0.group", 9);
    // The third string names device 4, which does not exist. The first string is checked in full
    // before that, and its group of 9 ends the run.
    EXPECT_EQ(strict(p), "Flächenzuordnung: gültige Zahl von 0 bis 2 erforderlich.");
    // A duplicate id is found at the later string, after the earlier string's own faults.
    p = edited(edited(project(), "electrical.selected.strings.2.id", "WR1-M1-S1"),
               "electrical.selected.strings.1.tracker", 5);
    // The ids are compared in the same pass as the other string rules, not in a pass of their own
    // beforehand. The second string's tracker is therefore reported before the third string's
    // repeated id.
    EXPECT_EQ(strict(p), "MPPT-Zuordnung: gültige Zahl von 0 bis 1 erforderlich.");
    // Wiring before battery, battery before resistances, resistances before STC.
    p = edited(edited(project(), "battery", Json{{"enabled", true}, {"coupling", "dc"}}),
               "electrical.selected.strings.0.moduleIndices", parseJson("[2, 1]"));
    // Module 0 is unwired and the DC battery has no voltage; the wiring is reported.
    EXPECT_EQ(strict(p), "Nicht jedes belegte Modul wurde verschaltet.");
    p = without(edited(project(), "battery", Json{{"enabled", true}, {"coupling", "dc"}}),
                yieldPath("stringResistance.WR1-M1-S1"));
    // The battery still lacks its voltage and one resistance is gone; the battery is reported.
    EXPECT_EQ(strict(p), "Hybridgerät und belegte Zwischenkreisspannung für den Batteriebetrieb angeben.");
    // 100 W is 75 % below the article's 400 W and would fail the STC rule. The validator is called
    // directly because strict would reset this value, and the missing resistance is reported
    // first.
    resetFake().stcPowerW = 100.0;
    EXPECT_EQ(errorOf([&] {
                  validateElectricalYieldSettings(without(project(), yieldPath("stringResistance.WR1-M1-S1")), true,
                                                  fakeDesignChecks());
              }),
              "Für jeden aktuellen String den belegten Schleifenwiderstand eintragen (0 nur als bestätigte Annahme).");
}

TEST(DcBatteryModel, DescribesTheActiveBalance) {
    const std::string flat =
        "DC-Speicher: PV-Überschuss kann vor der gemeinsamen AC-Grenze laden. PV und Batterie teilen sich die "
        "Wechselrichterleistung. Die Energien werden nach pauschalen Anlagenverlusten bilanziert; kein "
        "gerätespezifisches Wirkungsgradmodell und keine Netzladung.";
    // A project without any settings gets the general text; missing parts are not an error here.
    EXPECT_EQ(describeDcBatteryModel(parseJson("{}")), flat);
    // Settings that are complete but switched off count like none.
    EXPECT_EQ(describeDcBatteryModel(edited(project(), yieldPath("enabled"), false)), flat);
    // The battery is disabled in this project, and the hybrid text still appears. The choice hangs
    // on whether the electrical yield settings are enabled, not on whether a battery is in use.
    EXPECT_EQ(describeDcBatteryModel(project()),
              "DC-Speicher: PV-Überschuss lädt vor der AC-Begrenzung. PV und Batterie teilen sich den zugeordneten "
              "Hybridwechselrichter mit seiner spannungs-/leistungsabhängigen Kennlinie. Speicher- und "
              "Wechselrichterverluste werden getrennt bilanziert. Keine Netzladung im Hybridmodell.");
}
