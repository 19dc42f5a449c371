/*
 * Runs validateYieldOptimizerSettings on whole project documents and compares the refusal text, in
 * lenient and in strict mode. project() and fixedBusProject() deliver valid plants, the cases
 * change a few values in a copy, and check() returns the message of the rule that refused the
 * document. A fake answers the string fit and records its inputs in shared state. check() resets
 * that state before it validates, so a test can read the record afterwards, but a prepared refusal
 * has to be set without going through check(). The last test leaves the fake out and uses the
 * default checks.
 */
#include "engine/electrical/optimizer_settings.hpp"

#include <gtest/gtest.h>

#include <string>

#include "document/json.hpp"
#include "engine/electrical/design_checks_fake.hpp"
#include "engine/electrical/yield_test_support.hpp"

using namespace vantero;
using testing_support::edited;
using testing_support::errorOf;
using testing_support::fakeDesign;
using testing_support::FakeDesign;
using testing_support::fakeDesignChecks;
using testing_support::without;

namespace {

constexpr const char* kOpt = "system.electricalYield.optimizer";

// Builds the dotted path of an optimizer field: "mode" becomes
// system.electricalYield.optimizer.mode. In such paths a number selects an array element, as in
// strings.1.tracker.
std::string path(const char* key) { return std::string(kOpt) + "." + key; }

// A rooftop plant with two strings of four modules on roof 0 and an enabled,
// confirmed "buck" optimizer on modules 0:0 and 0:1.
Json project() {
    // The numbers are chosen so that small edits cross a limit. String 1 has only string values,
    // 200 V / 4 modules = 50 V each, while string 2 brings its own 49.0 V and 11.5 A per module.
    // Four modules of 400 W make 1600 W per string.
    return parseJson(R"({
      "schemaVersion": 23,
      "system": {"electricalYield": {"version": 1, "enabled": true, "confirmed": true,
        "optimizer": {"version": 1, "enabled": true, "confirmed": true, "mode": "buck",
          "manufacturer": "Tigo", "model": "TS4-A-O", "source": "Datenblatt 2024-02",
          "compatibilitySource": "Freigabe Modul/WR 2024-03", "priceSource": "", "accessories": "",
          "inverterId": "inv-1", "moduleKeys": ["0:0", "0:1"],
          "inputMinV": 8.0, "inputMaxV": 80.0, "inputMaxI": 15.0, "inputMaxIsc": 15.0, "inputMaxW": 700.0,
          "outputMaxV": 120.0, "outputMaxI": 15.0, "efficiency": 0.99, "minString": 1, "maxString": 30,
          "maxStringW": 12000.0, "fixedVoltage": null, "systemMaxVoltage": null, "stringIsc": null,
          "unitCost": 55.0, "accessoryCost": null}}},
      "electrical": {
        "module": {"id": "mod-1", "electrical": {"wp": 400}},
        "selected": {
          "inverter": {"id": "inv-1", "electrical": {"trackers": [{"minV": 200.0, "maxV": 800.0, "inputs": 2}]}},
          "strings": [
            {"id": "WR1-M1-S1", "roofIndex": 0, "moduleIndices": [0, 1, 2, 3], "tracker": 0, "vocCold": 200.0, "isc": 11.0},
            {"id": "WR1-M1-S2", "roofIndex": 0, "moduleIndices": [4, 5, 6, 7], "tracker": 0, "vocCold": 200.0,
             "isc": 11.0, "moduleVocCold": 49.0, "moduleIsc": 11.5}
          ]}}})");
}

// The same plant with a fixed-voltage system on all eight modules.
Json fixedBusProject() {
    // edited() returns a changed copy, whereas setValueAtPath() changes p in place.
    Json p = edited(project(), path("mode"), "fixedBus");
    setValueAtPath(p, path("moduleKeys"), parseJson(R"(["0:0","0:1","0:2","0:3","0:4","0:5","0:6","0:7"])"));
    // 380 V lies inside the tracker window of 200 to 800 V and within reach of four modules at 120
    // V output each (480 V). The cases in FixedBusRules move one of these bounds past it.
    setValueAtPath(p, path("fixedVoltage"), 380.0);
    setValueAtPath(p, path("systemMaxVoltage"), 1000.0);
    setValueAtPath(p, path("stringIsc"), 15.0);
    return p;
}

std::string check(const Json& p, bool strict) {
    // Without this reset, the calls recorded by an earlier run, or a refusal set there, would leak
    // into this one.
    fakeDesign() = FakeDesign{};
    return errorOf([&] { validateYieldOptimizerSettings(p, strict, fakeDesignChecks()); });
}

struct Case {
    std::string name;
    Json project;
    std::string message;
};

}  // namespace

TEST(OptimizerSettings, ValidRecordsPass) {
    EXPECT_EQ(check(project(), true), "");
    EXPECT_EQ(check(fixedBusProject(), true), "");
    // A project without an optimizer record, or without a system section at all, has nothing to
    // refuse, even in strict mode.
    EXPECT_EQ(check(without(project(), "system.electricalYield.optimizer"), true), "");
    EXPECT_EQ(check(parseJson(R"({"schemaVersion": 23})"), true), "");
    // The record as the optimizer planning creates it.
    const Json created = edited(project(), kOpt, parseJson(R"({"version": 1, "enabled": false, "confirmed": false,
        "manufacturer": "", "model": "", "source": "", "compatibilitySource": "", "mode": "buck", "moduleKeys": [],
        "inputMinV": null, "inputMaxV": null, "inputMaxI": null, "inputMaxIsc": null, "inputMaxW": null,
        "outputMaxV": null, "outputMaxI": null, "efficiency": null, "minString": null, "maxString": null,
        "maxStringW": null, "fixedVoltage": null, "systemMaxVoltage": null, "stringIsc": null, "unitCost": null,
        "accessoryCost": null, "priceSource": "", "accessories": "", "inverterId": ""})"));
    // The fresh record has empty limits and is unconfirmed, so it is only expected to pass the
    // lenient check; StrictRules shows that an enabled record with a missing limit is refused.
    EXPECT_EQ(check(created, false), "");
    // A disabled "buck" record passes the strict check without any project check.
    Json disabled = edited(project(), path("enabled"), false);
    // With the design removed and the yield model switched off, a strict pass shows that neither
    // is demanded for a disabled record.
    disabled.erase("electrical");
    setValueAtPath(disabled, "system.electricalYield.enabled", false);
    EXPECT_EQ(check(disabled, true), "");
}

// These rules concern the record alone and are run in lenient mode, so they also hold for a record
// that is still being filled in.
TEST(OptimizerSettings, FormRules) {
    const Json p = project();
    Json keys5001 = Json::array();
    // The keys are distinct and well formed, from 0:0 to 0:5000, so only their number can cause
    // the refusal.
    for (int i = 0; i < 5001; ++i) keys5001.push_back("0:" + std::to_string(i));
    // Some cases pin down finer points: 3 and 3.0 count as duplicates and are reported as such
    // before their wrong form, and minString 1.5 is refused although it lies between 1 and 200,
    // because a whole number is required. The list is not const, since the range cases are
    // appended below.
    std::vector<Case> cases = {
        {"not an object", edited(p, kOpt, "x"), "Optimiererformat ungültig."},
        {"version", edited(p, path("version"), 2), "Optimiererformat ungültig."},
        {"confirmed text", edited(p, path("confirmed"), "ja"), "Optimiererformat ungültig."},
        {"mode", edited(p, path("mode"), "boost"), "Optimierermodell ungültig."},
        {"mode missing", without(p, path("mode")), "Optimierermodell ungültig."},
        {"inverterId missing", without(p, path("inverterId")),
         "Wechselrichter: Text mit höchstens 2.000 Zeichen erforderlich."},
        {"keys not a list", edited(p, path("moduleKeys"), "0:0"), "Optimierermodule doppelt oder ungültig."},
        {"5001 keys", edited(p, path("moduleKeys"), keys5001), "Optimierermodule doppelt oder ungültig."},
        {"duplicate key", edited(p, path("moduleKeys"), parseJson(R"(["0:1","0:2","0:1"])")),
         "Optimierermodule doppelt oder ungültig."},
        {"duplicate number", edited(p, path("moduleKeys"), parseJson(R"([3, 3.0])")),
         "Optimierermodule doppelt oder ungültig."},
        {"key form", edited(p, path("moduleKeys"), parseJson(R"(["0:1","0-2"])")), "Modulzuordnung ungültig."},
        {"key sign", edited(p, path("moduleKeys"), parseJson(R"(["+0:1"])")), "Modulzuordnung ungültig."},
        {"key trailing newline", edited(p, path("moduleKeys"), parseJson(R"(["0:1\n"])")), "Modulzuordnung ungültig."},
        {"key number", edited(p, path("moduleKeys"), parseJson(R"([1])")), "Modulzuordnung ungültig."},
        {"minString real", edited(p, path("minString"), 1.5),
         "Mindestlänge je String: gültige Zahl von 1 bis 200 erforderlich."},
        {"accessoryCost text", edited(p, path("accessoryCost"), "10"),
         "Zusätzlicher Zubehör-/Montagepreis: gültige Zahl von 0 bis 10.000.000 erforderlich."},
    };
    // Every range of the table, one step beyond its bound.
    const struct {
        const char* key;
        // Lies outside one end of the range only; the other end is not tested here.
        double bad;
        // Written as in the German message, with a dot between thousands and a decimal comma.
        const char* bounds;
        const char* label;  // as the optimizer panel names the field
    } ranges[] = {
        {"inputMinV", -0.5, "0 bis 2.000", "MPPT-Eingang mindestens"},
        {"inputMaxV", 0.5, "1 bis 2.000", "Eingang / kalte Leerlaufspannung höchstens"},
        {"inputMaxI", 0.001, "0,01 bis 1.000", "Maximaler Betriebsstrom Eingang"},
        {"inputMaxIsc", 1000.5, "0,01 bis 1.000", "Zulässiger Modul-Kurzschlussstrom"},
        {"inputMaxW", 10001.0, "1 bis 10.000", "Zulässige Modulleistung"},
        {"outputMaxV", 2001.0, "1 bis 2.000", "Maximale Ausgangsspannung"},
        {"outputMaxI", 0.0, "0,01 bis 1.000", "Maximaler Ausgangsstrom"},
        {"efficiency", 0.49, "0,5 bis 1", "Wirkungsgrad"},
        {"maxString", 201.0, "1 bis 200", "Höchstlänge je String"},
        {"maxStringW", 0.0, "1 bis 10.000.000", "Zulässige angeschlossene Leistung je String"},
        {"fixedVoltage", 2000.5, "1 bis 2.000", "Feste Stringspannung"},
        {"systemMaxVoltage", 1501.0, "1 bis 1.500", "Maximale Systemspannung"},
        {"stringIsc", 0.0, "0,01 bis 1.000", "Maximaler String-Kurzschlussstrom am WR"},
        {"unitCost", 100001.0, "0 bis 100.000", "Zusätzlicher Preis pro Optimierer"},
    };
    for (const auto& r : ranges) {
        // Assembles the full text, for example "MPPT-Eingang mindestens: gültige Zahl von 0 bis
        // 2.000 erforderlich."
        cases.push_back({r.key, edited(p, path(r.key), r.bad),
                         std::string(r.label) + ": gültige Zahl von " + r.bounds + " erforderlich."});
    }
    for (const Case& c : cases) {
        EXPECT_EQ(check(c.project, false), c.message) << c.name;
    }
}

TEST(OptimizerSettings, StrictRules) {
    const Json p = project();
    // Keeps the electrical section and drops only the selection, so the inverter has nothing to
    // match. The message is the same as for a different inverter.
    Json noSelection = p;
    noSelection["electrical"].erase("selected");
    // Limits sit one step past the plant's values: 1599 W against 4 · 400 W, 49.5 V against 200 V
    // / 4, 399 W against 400 W. Length and power count the whole string: only two of its four
    // modules carry an optimizer, yet maxString 3 refuses it. An input window with equal ends (80
    // V and 80 V) is refused too. The key 0:01 has a valid form but matches no module, because it
    // is not the same key as 0:1.
    const std::vector<Case> cases = {
        {"yield model off", edited(p, "system.electricalYield.enabled", false),
         "Optimierer benötigen die elektrische Jahresrechnung."},
        {"unconfirmed", edited(p, path("confirmed"), false),
         "Optimierervariante und konkrete Modul-/Wechselrichterkompatibilität mit Quelle prüfen."},
        {"model blank", edited(p, path("model"), "  "),
         "Optimierervariante und konkrete Modul-/Wechselrichterkompatibilität mit Quelle prüfen."},
        {"efficiency missing", edited(p, path("efficiency"), nullptr), "Optimierer: Wirkungsgrad fehlt."},
        {"inputMinV absent", without(p, path("inputMinV")), "Optimierer: MPPT-Eingang mindestens fehlt."},
        {"input window", edited(p, path("inputMinV"), 80.0), "Optimierergrenzen widersprechen sich."},
        {"string window", edited(p, path("minString"), 31), "Optimierergrenzen widersprechen sich."},
        {"other inverter", edited(p, path("inverterId"), "inv-2"),
         "Optimiererfreigabe gehört nicht zum gewählten Wechselrichter."},
        {"no design", noSelection, "Optimiererfreigabe gehört nicht zum gewählten Wechselrichter."},
        {"no modules", edited(p, path("moduleKeys"), Json::array()), "Mindestens ein Modul einem Optimierer zuordnen."},
        {"module power missing", without(p, "electrical.module.electrical.wp"),
         "Übernommene Stringauslegung ist unvollständig. Strings und Wechselrichter neu zuordnen."},
        {"string too long", edited(p, path("maxString"), 3),
         "String WR1-M1-S1: belegte Länge oder Leistung des Optimierersystems überschritten."},
        {"string power", edited(p, path("maxStringW"), 1599.0),
         "String WR1-M1-S1: belegte Länge oder Leistung des Optimierersystems überschritten."},
        {"cold voltage", edited(p, path("inputMaxV"), 49.5),
         "Kalte Leerlaufspannung, Kurzschlussstrom oder Modulleistung überschreiten die Optimierergrenze."},
        {"module power", edited(p, path("inputMaxW"), 399.0),
         "Kalte Leerlaufspannung, Kurzschlussstrom oder Modulleistung überschreiten die Optimierergrenze."},
        {"stale module", edited(p, path("moduleKeys"), parseJson(R"(["0:0", "0:8"])")),
         "Optimiererzuordnung enthält nicht mehr vorhandene Module."},
        {"other roof", edited(p, path("moduleKeys"), parseJson(R"(["0:0", "1:0"])")),
         "Optimiererzuordnung enthält nicht mehr vorhandene Module."},
        {"leading zero", edited(p, path("moduleKeys"), parseJson(R"(["0:0", "0:01"])")),
         "Optimiererzuordnung enthält nicht mehr vorhandene Module."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(check(c.project, true), c.message) << c.name;
        // The same document must pass the lenient check, which proves that the refusal comes from
        // a strict rule and not from a form rule.
        EXPECT_EQ(check(c.project, false), "") << c.name;
    }
}

TEST(OptimizerSettings, StringValuesPerModule) {
    // String 2 carries its own per-module values: 49.0 V passes a 49.5 V limit,
    // while string 1's 200 V / 4 = 50 V does not.
    Json p = edited(project(), path("moduleKeys"), parseJson(R"(["0:4"])"));
    // String 2 also has a vocCold of 200 V, which would give 50 V per module and break this limit.
    // The pass therefore shows that its moduleVocCold takes precedence over the division.
    setValueAtPath(p, path("inputMaxV"), 49.5);
    EXPECT_EQ(check(p, true), "");
    // Its moduleIsc (11.5 A) is used instead of the string's isc (11 A).
    setValueAtPath(p, path("inputMaxIsc"), 11.2);
    // 11.2 A lies between the two currents, so only the use of 11.5 A leads to a refusal. The 49.5
    // V limit is still set and still met, and the shared message here stems from the current.
    EXPECT_EQ(check(p, true),
              "Kalte Leerlaufspannung, Kurzschlussstrom oder Modulleistung überschreiten die Optimierergrenze.");
}

TEST(OptimizerSettings, BuckSkipsStringsWithoutOptimizerFixedBusRefusesThem) {
    // Buck: string 2 has no optimized module and is not tested (its 4 modules
    // would break maxString 3 only if it were).
    Json buck = edited(project(), path("moduleKeys"), parseJson(R"(["0:0"])"));
    setValueAtPath(buck, path("maxString"), 4);
    // String 2 now has five modules, one more than maxString 4, while string 1 with its four still
    // fits. The document passes only because string 2 is skipped.
    setValueAtPath(buck, "electrical.selected.strings.1.moduleIndices", parseJson("[4, 5, 6, 7, 8]"));
    EXPECT_EQ(check(buck, true), "");
    // String 1 is fully equipped and string 2 not at all. The buck mode would skip string 2, but a
    // fixed bus needs optimizers on all modules.
    Json fixed = edited(fixedBusProject(), path("moduleKeys"), parseJson(R"(["0:0","0:1","0:2","0:3"])"));
    EXPECT_EQ(check(fixed, true), "Festspannungs-Systeme benötigen Optimierer an allen Modulen.");
    // A partly optimized string is refused after the string fit.
    fixed = edited(fixedBusProject(), path("moduleKeys"), parseJson(R"(["0:0","0:1","0:2","0:3","0:4"])"));
    EXPECT_EQ(check(fixed, true), "Festspannungs-Systeme benötigen Optimierer an allen Modulen.");
    // Two recorded fits mean that string 2 had already been through the string fit when its
    // missing optimizers were refused. check() cleared the record first, so the earlier runs do
    // not count.
    EXPECT_EQ(fakeDesign().stringFitVocCold.size(), 2u);
}

TEST(OptimizerSettings, FixedBusRules) {
    const Json p = fixedBusProject();
    EXPECT_EQ(check(p, true), "");
    // The string fit gets the module's cold voltage and short-circuit current.
    ASSERT_EQ(fakeDesign().stringFitVocCold.size(), 2u);
    // String 1 has no per-module values: 200 V / 4 gives 50 V, and its isc of 11 A is taken as it
    // is, since the current is the same through all modules in series.
    EXPECT_DOUBLE_EQ(fakeDesign().stringFitVocCold[0], 50.0);
    EXPECT_DOUBLE_EQ(fakeDesign().stringFitIsc[0], 11.0);
    EXPECT_DOUBLE_EQ(fakeDesign().stringFitVocCold[1], 49.0);
    EXPECT_DOUBLE_EQ(fakeDesign().stringFitIsc[1], 11.5);

    // At 94 V output, four modules reach 376 V and miss 380 V by 4 V. The window cases place 380 V
    // below a minimum of 400 V and above a maximum of 379 V. Tracker 1 does not exist, as the
    // inverter lists a single tracker with index 0. A missing fixed voltage gives the same message
    // as one out of reach.
    const std::vector<Case> cases = {
        {"fixed voltage missing", edited(p, path("fixedVoltage"), nullptr),
         "String kann die erforderliche Festspannung nicht erreichen."},
        {"voltage out of reach", edited(p, path("outputMaxV"), 94.0),
         "String kann die erforderliche Festspannung nicht erreichen."},
        {"below tracker window", edited(p, "electrical.selected.inverter.electrical.trackers.0.minV", 400.0),
         "Festspannung liegt außerhalb der freigegebenen Wechselrichtergrenzen."},
        {"above tracker window", edited(p, "electrical.selected.inverter.electrical.trackers.0.maxV", 379.0),
         "Festspannung liegt außerhalb der freigegebenen Wechselrichtergrenzen."},
        {"tracker missing", edited(p, "electrical.selected.strings.1.tracker", 1),
         "Übernommene Stringauslegung ist unvollständig. Strings und Wechselrichter neu zuordnen."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(check(c.project, true), c.message) << c.name;
    }
    // A refusal of the string fit passes through unchanged.
    fakeDesign() = FakeDesign{};
    // Set directly and followed by a direct call of the validation, because check() would wipe the
    // refusal before it could take effect.
    fakeDesign().stringFitRefusal = "Modul überschreitet die Optimierer-Eingangsgrenzen.";
    EXPECT_EQ(errorOf([&] { validateYieldOptimizerSettings(p, true, fakeDesignChecks()); }),
              "Modul überschreitet die Optimierer-Eingangsgrenzen.");
}

// Each document breaks two rules at once, and the expected message shows which one is tested
// first. Reordering the checks changes what the user reads, even if the same documents are
// refused.
TEST(OptimizerSettings, FirstBrokenRuleDecides) {
    // Form before strict: a bad key list wins over a missing yield model.
    Json p =
        edited(edited(project(), "system.electricalYield.enabled", false), path("moduleKeys"), parseJson("[\"x\"]"));
    EXPECT_EQ(check(p, true), "Modulzuordnung ungültig.");
    // Texts in their order: manufacturer before inverterId.
    p = edited(edited(project(), path("inverterId"), 1), path("manufacturer"), 2);
    EXPECT_EQ(check(p, false), "Hersteller: Text erforderlich.");
    // Ranges in table order: inputMinV before accessoryCost.
    p = edited(edited(project(), path("accessoryCost"), -1.0), path("inputMinV"), -1.0);
    EXPECT_EQ(check(p, false), "MPPT-Eingang mindestens: gültige Zahl von 0 bis 2.000 erforderlich.");
    // Missing limits in their order: inputMaxI before maxStringW.
    p = edited(edited(project(), path("maxStringW"), nullptr), path("inputMaxI"), nullptr);
    EXPECT_EQ(check(p, true), "Optimierer: Maximaler Betriebsstrom Eingang fehlt.");
    // Strings in list order: the first string's length speaks before a stale key.
    p = edited(edited(project(), path("maxString"), 3), path("moduleKeys"), parseJson(R"(["0:0", "5:5"])"));
    // The key 0:0 is needed here: it puts an optimizer on string 1, whose four modules then exceed
    // maxString 3. With 5:5 alone, buck mode would skip the string.
    EXPECT_EQ(check(p, true), "String WR1-M1-S1: belegte Länge oder Leistung des Optimierersystems überschritten.");
}

// Omitting the third argument selects the default checks, so fakeDesign() plays no part and no
// reset is needed.
TEST(OptimizerSettings, FixedBusUsesTheDesignsStringFit) {
    // The standard checks: the fixed-voltage fit of the product checks.
    Json p = fixedBusProject();
    // The shared plant lacks these three values. They are added for the real fit: both voltage
    // limits lie above the 380 V bus, and the start voltage lies below it.
    setValueAtPath(p, "electrical.module.electrical.maxSystemVoltage", 1000.0);
    setValueAtPath(p, "electrical.selected.inverter.electrical.maxDcVoltage", 1000.0);
    setValueAtPath(p, "electrical.selected.inverter.electrical.startVoltage", 150.0);
    EXPECT_EQ(errorOf([&] { validateYieldOptimizerSettings(p, true); }), "");
    // 15 A has just passed with an outputMaxI of 15 A; at 14 A the inverter's permitted string
    // current is below what the optimizers may deliver, and the fit refuses.
    setValueAtPath(p, path("stringIsc"), 14.0);
    EXPECT_EQ(errorOf([&] { validateYieldOptimizerSettings(p, true); }),
              "Belegte Systemspannung bzw. Ausgangsströme passen nicht zu Modul und Wechselrichter.");
}
