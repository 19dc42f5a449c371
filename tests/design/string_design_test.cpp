/*
 * Runs designStringsAndInverters on small roofs and inverter variants and compares proposals,
 * rejection reasons and error sentences with fixed values. Problems with the options, the project
 * or the module end the call with a sentence. After that the inverters are judged one by one: a
 * device that fits becomes a match, and one that does not is listed as rejected with its reason.
 * For a device the search works out string lengths per tracker and then tries device counts until
 * the modules are placed. Many expected numbers rest on the shared fixture articles, so a change
 * there moves them.
 */
#include "design/string_design.hpp"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalog/manufacturer_catalog.hpp"
#include "catalog/product_templates.hpp"
#include "design/design_options.hpp"
#include "design/electrical_inputs.hpp"
#include "design/string_allocation.hpp"
#include "document/field_labels.hpp"
#include "support/design_fixtures.hpp"
#include "support/rule_cases.hpp"
#include "workspace/reference_data.hpp"

namespace vantero {
namespace {

using design_fixtures::designProject;
using design_fixtures::inverterVariant;
using design_fixtures::releasedModule;
using samples::sentenceOf;

// Fixes the time and supplies a module and options that a test may change first; design() reads
// both members at the moment of the call.
class StringDesignTest : public ::testing::Test {
protected:
    FixedClock clock{samples::kNow, 3600};
    ScopedClock scoped{clock};
    Json module = releasedModule();
    Json options = defaultDesignOptions();

    // Passes a null catalog, which is enough while no storage is enabled. With an enabled storage
    // selection the device is rejected for the missing catalog.
    Json design(const Json& project, const Json& products) const {
        return designStringsAndInverters(project, module, products, options, Json());
    }
    Json design(const Json& project, const Json& products, const Json& catalog) const {
        return designStringsAndInverters(project, module, products, options, catalog);
    }
    // The reason the search gives for its only inverter, "" for a proposal.
    std::string rejection(const Json& project, const Json& inverter) const {
        // Meant for one candidate, since it reads the first entry alone. An empty text says that
        // nothing was rejected; a device skipped for its brand would give the same.
        const Json result = design(project, Json::array({inverter}));
        return result["rejected"].empty() ? "" : result["rejected"][0]["reason"].get<std::string>();
    }
};

std::vector<std::string> namesOf(const Json& proposals) {
    std::vector<std::string> names;
    for (const Json& p : proposals) names.push_back(p["inverter"]["name"].get<std::string>());
    return names;
}

TEST(DesignOptions, DefaultsAndBoundTexts) {
    // Compared as text, so key order and number type count too: -15.0 is a floating-point default,
    // 4 an integer.
    EXPECT_EQ(writeJson(defaultDesignOptions()),
              R"({"minCellTemp":-15.0,"maxCellTemp":70.0,"currentFactor":1.25,"voltageFactor":1.03,)"
              R"("maxInverters":4,"phases":3,"hybrid":false})");
    // A row changes at most one field of the defaults, so the sentence belongs to that field. An
    // empty expectation means that validation raised nothing; the last row shows that 1.0 passes
    // for one phase.
    const testing_support::RuleCase cases[] = {
        {"defaults", [](Json&) {}, ""},
        {"cold below range", [](Json& o) { o["minCellTemp"] = -51; },
         "Minimale Zelltemperatur: gültige Zahl von −50 bis 25 erforderlich."},
        {"hot as text", [](Json& o) { o["maxCellTemp"] = "70"; },
         "Maximale Zelltemperatur: gültige Zahl von 25 bis 100 erforderlich."},
        {"current factor", [](Json& o) { o["currentFactor"] = 2.01; },
         "Stromfaktor inkl. Mehrertrag / Toleranz: gültige Zahl von 1 bis 2 erforderlich."},
        {"voltage reserve", [](Json& o) { o.erase("voltageFactor"); },
         "Spannungsreserve: gültige Zahl von 1 bis 1,3 erforderlich."},
        {"device count not whole", [](Json& o) { o["maxInverters"] = 2.5; },
         "Maximale Geräteanzahl: gültige Zahl von 1 bis 4 erforderlich."},
        {"device count too high", [](Json& o) { o["maxInverters"] = 5; },
         "Maximale Geräteanzahl: gültige Zahl von 1 bis 4 erforderlich."},
        {"two phases", [](Json& o) { o["phases"] = 2; }, "Netzphasen / Hybridwahl ungültig."},
        {"hybrid as number", [](Json& o) { o["hybrid"] = 1; }, "Netzphasen / Hybridwahl ungültig."},
        {"single phase", [](Json& o) { o["phases"] = 1.0; }, ""},
    };
    for (const auto& c : cases) {
        Json o = defaultDesignOptions();
        c.change(o);
        EXPECT_EQ(sentenceOf([&] { validateDesignOptions(o); }), c.expected) << c.name;
    }
}

TEST_F(StringDesignTest, OneFaceOnOneDevice) {
    const Json project = designProject({20});
    const Json inverter = inverterVariant("a");
    const Json result = design(project, Json::array({inverter, module}));
    ASSERT_EQ(result["matches"].size(), 1u) << writeJson(result["rejected"]);
    EXPECT_TRUE(result["conditionalMatches"].empty());
    EXPECT_TRUE(result["rejected"].empty());  // the module is no candidate
    EXPECT_EQ(result["fingerprint"], serializeElectricalInputs(project));
    EXPECT_EQ(result["kwp"], 8.0);
    EXPECT_EQ(result["module"], module);
    EXPECT_EQ(result["options"], options);
    EXPECT_EQ(result["groups"][0]["count"], 20);

    const Json& p = result["matches"][0];
    std::vector<std::string> keys;
    for (const auto& [key, value] : p.items()) keys.push_back(key);
    // Iteration follows the stored key order, so this fixes the order of the written record as
    // well as its fields.
    EXPECT_EQ(keys, (std::vector<std::string>{"inverter", "units", "acKw", "dcAcRatio", "strings", "ranges",
                                              "devicePvKw", "price", "backupAssessment", "loadLimitingRequired",
                                              "warnings"}));
    EXPECT_EQ(p["inverter"], inverter);
    EXPECT_EQ(p["units"], 1);
    EXPECT_EQ(p["acKw"], 10.0);
    // 8 kWp on 10 kW AC. The ranges checked next come from 150 V / 33.59 V = 4.47, so at least 5
    // modules, and from 7.5 kWp / 0.4 kWp = 18.75, so at most 18.
    EXPECT_DOUBLE_EQ(p["dcAcRatio"].get<double>(), 0.8);
    // Voltages at -15 °C and 70 °C with the reserves: 5 to 18 modules; one
    // string per tracker (current), at most 18 modules on 7.5 kWp.
    EXPECT_EQ(writeJson(p["ranges"]),
              R"([{"min":5,"max":18,"parallel":1,"maxPvKw":7.5},{"min":5,"max":18,"parallel":1,"maxPvKw":7.5}])");
    // The longest first string that leaves a usable rest: 15 + 5.
    ASSERT_EQ(p["strings"].size(), 2u);
    // The tracker could take 18, but first strings of 18, 17 and 16 leave 2, 3 and 4 modules,
    // fewer than the minimum of 5. With 15 the rest is 5, which the second tracker takes.
    const Json& first = p["strings"][0];
    EXPECT_EQ(first["id"], "WR1-M1-S1");
    EXPECT_EQ(first["length"], 15);
    EXPECT_EQ(first["moduleIndices"].size(), 15u);
    // Strings take their modules in the group's order: the first fifteen go here, and the second
    // string starts at index 15.
    EXPECT_EQ(first["moduleIndices"][0], result["groups"][0]["moduleIndices"][0]);
    EXPECT_EQ(first["surface"], "Dach 1");
    // 48 V × 1.104 for 40 K below the 25 °C reference × 1.03 reserve is 54.58 V per module, so 15
    // in series reach about 818.7 V.
    EXPECT_NEAR(first["vocCold"].get<double>(), 15 * 48.0 * 1.104 * 1.03, 1e-9);
    // The length plays no part in the current: 10.8 A × 1.0225 for 45 K above 25 °C × 1.25 is
    // 13.80 A.
    EXPECT_NEAR(first["isc"].get<double>(), 10.8 * 1.0225 * 1.25, 1e-12);
    std::vector<std::string> stringKeys;
    for (const auto& [key, value] : first.items()) stringKeys.push_back(key);
    EXPECT_EQ(stringKeys, (std::vector<std::string>{"device", "tracker", "group", "parallel", "length", "port", "id",
                                                    "moduleIndices", "roofIndex", "surface", "vocCold", "vmpHot",
                                                    "vmpCold", "isc", "imp"}));
    EXPECT_EQ(p["strings"][1]["id"], "WR1-M2-S1");
    EXPECT_EQ(p["strings"][1]["length"], 5);
    EXPECT_EQ(p["strings"][1]["moduleIndices"][0], result["groups"][0]["moduleIndices"][15]);
    EXPECT_EQ(writeJson(p["devicePvKw"]), "[8.0]");
    EXPECT_EQ(p["price"], 2400.0);
    EXPECT_EQ(writeJson(p["backupAssessment"]), R"({"warnings":[],"limits":[],"limitKw":null})");
    EXPECT_EQ(p["loadLimitingRequired"], false);
    EXPECT_EQ(writeJson(p["warnings"]), R"(["ZEREZ-Nachweis ist nicht hinterlegt."])");

    // Same input, same bytes.
    EXPECT_EQ(writeJson(design(project, Json::array({inverter, module}))), writeJson(result));
}

TEST_F(StringDesignTest, PreChecksInTheirOrder) {
    const Json inverters = Json::array({inverterVariant("a")});
    Json unreleasedBeta = samples::moduleArticle();
    unreleasedBeta["electrical"].erase("betaVoc");
    // The first row breaks the options and the module count together and expects the options
    // sentence, which shows that options are checked before the project.
    const struct {
        const char* name;
        std::function<void(Json& project, Json& module, Json& options)> change;
        std::string expected;
    } cases[] = {
        {"bad options first", [](Json& p, Json&, Json& o) { p["system"]["moduleCount"] = 3; o["phases"] = 2; },
         "Netzphasen / Hybridwahl ungültig."},
        {"backup wish without load",
         [](Json& p, Json&, Json&) { p["inverterRequirements"] = {{"version", 1}, {"mode", "backup"}}; },
         "Gleichzeitige Dauerlast (kW): gültige Zahl von 0,001 bis 1.000 erforderlich."},
        {"inverter as module", [](Json&, Json& m, Json&) { m = inverterVariant("m"); }, "PV-Modul auswählen."},
        {"module count differs", [](Json& p, Json&, Json&) { p["system"]["moduleCount"] = 21; },
         "Gesamtmodulzahl passt nicht zur Dachbelegung. Belegung erneut übernehmen."},
        {"no voltage when hot",
         [](Json&, Json& m, Json& o) {
             Json article = samples::moduleArticle();
             article["electrical"]["betaVmp"] = -1.5;  // 1 - 0.015 × 75 < 0
             // Released after the edit, so the release check passes and the temperature model is
             // reached.
             m = samples::released(article);
             // 100 °C is 75 K above the reference, and 1 − 0.015 × 75 = −0.125 would be a negative
             // voltage. The next row uses the same temperature with the normal module and passes,
             // so the coefficient is the cause.
             o["maxCellTemp"] = 100.0;
         },
         "Temperaturmodell ergibt keine gültigen Modulspannungen."},
        {"hot but valid", [](Json&, Json&, Json& o) { o["maxCellTemp"] = 100.0; }, ""},
    };
    for (const auto& c : cases) {
        Json p = designProject({20});
        Json m = module;
        Json o = options;
        c.change(p, m, o);
        EXPECT_EQ(sentenceOf([&] { designStringsAndInverters(p, m, inverters, o, Json()); }), c.expected) << c.name;
    }
    // A layout of 5001 modules is refused even when the counts agree.
    const Json large = designProject({5001});
    EXPECT_EQ(sentenceOf([&] { design(large, inverters); }),
              "Gesamtmodulzahl passt nicht zur Dachbelegung. Belegung erneut übernehmen.");
}

// Missing temperature coefficients would read as 0 and hide the voltage
// rise in the cold: the released-data check refuses such a module.
TEST_F(StringDesignTest, ModuleWithoutTemperatureCoefficientIsNeverSearched) {
    for (const char* key : {"betaVoc", "betaVmp", "alphaIsc"}) {
        Json article = samples::moduleArticle();
        // Removed before the release, so article and release agree and the missing value itself is
        // what gets refused.
        article["electrical"].erase(key);
        const Json m = samples::released(article);
        const std::string sentence = sentenceOf(
            [&] { designStringsAndInverters(designProject({20}), m, Json::array(), options, Json()); });
        EXPECT_NE(sentence, "") << key;
        const std::string_view label = documentFieldLabel(key);
        // Searching for an empty label would succeed in any text, so the label is checked before
        // the sentence.
        EXPECT_FALSE(label.empty()) << key;
        EXPECT_NE(sentence.find(label), std::string::npos) << sentence;
    }
}

TEST_F(StringDesignTest, EveryRefusedInverterGetsItsReason) {
    const Json project = designProject({20});
    // The change is applied before the release, so it does not trip the release check; the reason
    // is the full expected text, or "" for a proposal.
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        std::string reason;
    };
    const Case cases[] = {
        {"fits", [](Json&) {}, ""},
        {"single phase", [](Json& a) { a["electrical"]["phases"] = 1; }, "Phasenanzahl passt nicht."},
        // The second line names the limit that failed with its figures:
        // per module at -15 °C and 70 °C with the reserves (an independent
        // evaluation of the temperature formulas: Voc 54,58 V cold, 41,15 V
        // hot; Vmp 46,14 V cold, 33,59 V hot; Isc 10,8 A × 1,0225 × 1,25).
        {"tracker voltage too low",
         [](Json& a) {
             // 160 / 46.14 = 3.47 allows 3 modules, while 150 / 41.15 = 3.65 asks for 4, so no
             // length is left. The 100 V limit would need just 3 (100 / 33.59 = 2.98), which is
             // why the reason names the start voltage.
             for (Json& t : a["electrical"]["trackers"]) {
                 t["minV"] = 100;
                 t["maxV"] = 160;
             }
         },
         "Keine Stringlänge erfüllt Spannung und Stromgrenzen (inkl. Temperatur und Reserven).\n"
         "MPP-Tracker 1, 2: höchstens 3 Module (MPP-Spannung kalt 46,14 V je Modul, „MPP-Obergrenze“ 160 V), "
         "mindestens 4 Module (Leerlaufspannung heiß 41,15 V je Modul, „Startspannung“ 150 V)."},
        {"cold open-circuit voltage above the DC limit",
         [](Json& a) {
             // Two upper limits compete and the tighter one is named: 200 / 54.58 = 3.66 gives 3
             // modules, 200 / 46.14 = 4.33 would give 4. The lower side needs 150 / 33.59 = 4.47,
             // so 5.
             a["electrical"]["maxDcVoltage"] = 200;
             for (Json& t : a["electrical"]["trackers"]) t["maxV"] = 200;
         },
         "Keine Stringlänge erfüllt Spannung und Stromgrenzen (inkl. Temperatur und Reserven).\n"
         "MPP-Tracker 1, 2: höchstens 3 Module (Leerlaufspannung kalt 54,58 V je Modul, „Max. DC-Spannung am "
         "Standort“ 200 V), mindestens 5 Module (MPP-Spannung heiß 33,59 V je Modul, „MPP-Untergrenze“ 150 V)."},
        {"string current above input",
         [](Json& a) {
             // A single string already carries 13.80 A, over the 13 A per input. No length can
             // help, so the reason gives no module counts.
             for (Json& t : a["electrical"]["trackers"]) t["inputI"] = 13;
         },
         "Keine Stringlänge erfüllt Spannung und Stromgrenzen (inkl. Temperatur und Reserven).\n"
         "MPP-Tracker 1, 2: Stringstrom 13,8 A (Isc bei 70 °C × 1,25) über „Max. Betriebsstrom je Anschluss“ 13 A."},
        {"trackers failing on different limits",
         [](Json& a) {
             a["electrical"]["trackers"][0]["maxIsc"] = 13;
             a["electrical"]["trackers"][1]["inputIsc"] = 13;
             // This tracker fails on current and voltage together, and its line reports both: 120
             // / 46.14 = 2.60 allows 2 modules, while 150 / 41.15 asks for 4.
             a["electrical"]["trackers"][1]["minV"] = 100;
             a["electrical"]["trackers"][1]["maxV"] = 120;
         },
         "Keine Stringlänge erfüllt Spannung und Stromgrenzen (inkl. Temperatur und Reserven).\n"
         "MPP-Tracker 1: Stringstrom 13,8 A (Isc bei 70 °C × 1,25) über „Max. Kurzschlussstrom gesamt“ 13 A.\n"
         "MPP-Tracker 2: Stringstrom 13,8 A (Isc bei 70 °C × 1,25) über „Max. Kurzschlussstrom je Anschluss“ 13 A; "
         "höchstens 2 Module (MPP-Spannung kalt 46,14 V je Modul, „MPP-Obergrenze“ 120 V), mindestens 4 Module "
         "(Leerlaufspannung heiß 41,15 V je Modul, „Startspannung“ 150 V)."},
        {"one usable tracker is enough", [](Json& a) { a["electrical"]["trackers"][1]["inputI"] = 13; }, ""},
        {"too little PV power for four devices",
         [](Json& a) {
             // Four devices, the default maximum, take 4 × 1.9 = 7.6 kWp, short of the 8 kWp on
             // the roof. Valid string lengths exist, hence a different reason from the rows above.
             a["electrical"]["maxPvKw"] = 1.9;
         },
         "Keine vollständige Belegung innerhalb der Geräte-, Tracker- und Leistungsgrenzen gefunden."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rejection(project, inverterVariant("x", c.change)), c.reason) << c.name;
    }

    // Release and data problems are rejections too, never an exception.
    Json changedSinceRelease = inverterVariant("c");
    // Edited after the release, unlike the changes made through the callback, so the data no
    // longer agree with it.
    changedSinceRelease["electrical"]["acKw"] = 9.0;
    EXPECT_EQ(rejection(project, changedSinceRelease), "Produktdaten seit der Freigabe verändert. Erneut prüfen.");
    Json broken = inverterVariant("b");
    // A string where an object belongs. The text is left open, but the device must come back as a
    // rejection while the call returns normally.
    broken["electrical"] = "kaputt";
    EXPECT_NE(rejection(project, broken), "");
    Json hybridWanted = options;
    hybridWanted["hybrid"] = true;
    const Json plain = inverterVariant("p", [](Json& a) { a["electrical"]["hybrid"] = false; });
    // The device without hybrid support is refused, the other stays a match and carries the
    // battery note as its last warning.
    const Json result = designStringsAndInverters(project, module, Json::array({plain, inverterVariant("h")}),
                                                  hybridWanted, Json());
    EXPECT_EQ(writeJson(result["rejected"]), R"([{"name":"Gerät p","reason":"Kein Hybridwechselrichter."}])");
    EXPECT_EQ(result["matches"][0]["warnings"].back(), "Kompatibilität des konkreten Batteriesystems separat prüfen.");
}

// The shipped sample products as an installer takes them on: own copies
// with the data-sheet values confirmed (the shipped drafts await their
// review), on a roof of 24 of the 450 Wp modules, at the default options.
TEST_F(StringDesignTest, TheShippedProductsCombineAtTheDefaultOptions) {
    const Json shipped = loadManufacturerCatalog(assetsDirectory());
    Json products = Json::array();
    Json module450;
    Json hybrid;
    for (const Json& article : shipped["products"]) {
        if (!article.contains("electrical")) continue;
        Json own = newOwnArticleFrom(article);
        own["electrical"]["reviewed"] = true;
        own["electrical"]["checkedAt"] = "2026-03-01";
        // Copied before the move below, which leaves own without its content.
        if (article["id"] == "hk-modul-mono-450") module450 = own;
        if (article["id"] == "hk-wr-hybrid-10") hybrid = own;
        products.push_back(std::move(own));
    }
    // Both start as null, so a sample id that is no longer found fails here and not further down.
    ASSERT_TRUE(module450.is_object());
    ASSERT_TRUE(hybrid.is_object());
    Json project = designProject({24});
    // The fixture roof is laid out with 400 Wp modules. Spec, module power and surface are brought
    // in line with the 450 Wp module: 24 × 0.45 = 10.8 kWp.
    project["roof"]["spec"] = {{"w", module450["electrical"]["width"]},
                               {"h", module450["electrical"]["height"]},
                               {"wp", 450}};
    project["system"]["modulePowerWp"] = 450;
    project["system"]["surfaces"][0]["kwp"] = 10.8;

    const Json result = designStringsAndInverters(project, module450, products, defaultDesignOptions(), Json());
    EXPECT_TRUE(result["rejected"].empty()) << writeJson(result["rejected"]);
    ASSERT_EQ(namesOf(result["matches"]),
              (std::vector<std::string>{"Hybrid-Wechselrichter 10 kW dreiphasig (eigenes Produkt)",
                                        "String-Wechselrichter 6 kW dreiphasig (eigenes Produkt)"}));
    const Json& best = result["matches"][0];
    EXPECT_EQ(best["units"], 1);
    // 10.8 / 10 = 1.08 lies 0.12 from the ratio of 1.2 that sorting aims at. The 6 kW device is
    // further off with one unit (1.8) as well as with two (0.9), so it comes second.
    EXPECT_DOUBLE_EQ(best["dcAcRatio"].get<double>(), 1.08);
    int used = 0;
    for (const Json& string : best["strings"]) used += string["length"].get<int>();
    EXPECT_EQ(used, 24);

    // At the 16 A per input the samples had before, the 450 Wp module's
    // 13,9 A × (1 + 0,048 % × 45) × 1,25 = 17,75 A found no input.
    for (Json& tracker : hybrid["electrical"]["trackers"]) tracker["inputI"] = 16;
    const Json refused = designStringsAndInverters(project, module450, Json::array({hybrid}), defaultDesignOptions(),
                                                   Json());
    ASSERT_EQ(refused["rejected"].size(), 1u);
    EXPECT_EQ(refused["rejected"][0]["reason"],
              "Keine Stringlänge erfüllt Spannung und Stromgrenzen (inkl. Temperatur und Reserven).\n"
              "MPP-Tracker 1, 2: Stringstrom 17,75 A (Isc bei 70 °C × 1,25) über „Max. Betriebsstrom je "
              "Anschluss“ 16 A.");
}

TEST_F(StringDesignTest, ReverseCurrentCapsParallelStrings) {
    // Trackers that take two strings by current.
    const Json inverter = inverterVariant("r", [](Json& a) {
        // Two strings need 2 × 13.80 = 27.6 A, within 40 A and 50 A, and there are three inputs to
        // take them. That leaves the module's reverse current to decide the parallel count.
        for (Json& t : a["electrical"]["trackers"]) {
            t["maxI"] = 40;
            t["maxIsc"] = 50;
            t["inputs"] = 3;
        }
    });
    const Json project = designProject({20});
    // Stays at one string: the sample module's reverse current rating permits no second one,
    // although the tracker would.
    EXPECT_EQ(design(project, Json::array({inverter}))["matches"][0]["ranges"][0]["parallel"], 1);
    Json article = samples::moduleArticle();
    // In a fault the other strings feed back into the faulty one. With two strings that is 13.8 A,
    // below 20 A; with three it would be 27.6 A.
    article["electrical"]["maxReverseCurrent"] = 20;  // floor(20 / 13.8) + 1
    module = samples::released(article);
    EXPECT_EQ(design(project, Json::array({inverter}))["matches"][0]["ranges"][0]["parallel"], 2);
}

TEST_F(StringDesignTest, UnitCounts) {
    // 24 kWp need two devices of 15 kWp.
    const Json project = designProject({30, 30});
    const Json inverter = inverterVariant("u");
    const Json two = design(project, Json::array({inverter}))["matches"][0];
    EXPECT_EQ(two["units"], 2);
    // Power and price are totals over both devices: 2 × 10 kW and 2 × 2400.
    EXPECT_EQ(two["acKw"], 20.0);
    EXPECT_EQ(two["price"], 4800.0);
    EXPECT_EQ(two["devicePvKw"].size(), 2u);
    EXPECT_EQ(two["strings"].back()["id"].get<std::string>().substr(0, 3), "WR2");

    const std::string noAllocation =
        "Keine vollständige Belegung innerhalb der Geräte-, Tracker- und Leistungsgrenzen gefunden.";
    options["maxInverters"] = 1;
    EXPECT_EQ(rejection(project, inverter), noAllocation);
    // Set back, because the cases below must fail for their own reason and not for the lowered
    // maximum.
    options["maxInverters"] = 4;

    // A grid-failure wish allows one device only.
    Json backupWish = project;
    backupWish["inverterRequirements"] = {{"version", 1}, {"mode", "backup"}, {"phases", 3}, {"loadKw", 4.0}};
    const Json backupDevice =
        inverterVariant("u", [](Json& a) { a["electrical"]["backup"] = design_fixtures::backupData(10.0); });
    // 24 kWp exceed the 15 kWp of one device. The next check shows the same device taking 30
    // modules, 12 kWp, without the wish.
    EXPECT_EQ(rejection(backupWish, backupDevice), noAllocation);
    EXPECT_EQ(rejection(designProject({30}), backupDevice), "");

    // So does an enabled, compatible storage selection.
    const Json battery = samples::released(samples::batteryArticle());
    const Json storageDevice = inverterVariant("inv-10");
    Json rule = parseJson(R"({"id": "r1", "inverterId": "inv-10", "batteryId": "bat-9", "status": "released",
      "revision": 1, "source": "Kompatibilitätsliste", "documentVersion": "2026-01", "inverterFirmware": "1.3",
      "batteryFirmware": "B-4", "accessories": "Zähler", "reviewer": "P. Prüfer", "reviewedAt": "2026-03-01",
      "reason": "", "minModules": 2, "maxModules": 6, "maxChargeKw": 5.0, "maxDischargeKw": 5.0})");
    // The stamps tie the rule to these exact articles, and the selection below stamps the finished
    // rule. The order therefore matters: articles first, then the rule, then the selection.
    rule["inverterStamp"] = fingerprintProduct(storageDevice);
    rule["batteryStamp"] = fingerprintProduct(battery);
    const Json selection = {{"inverterId", "inv-10"},    {"batteryId", "bat-9"},        {"inverterFirmware", "1.3"},
                            {"batteryFirmware", "B-4"},  {"verificationNote", ""},      {"conditionsConfirmed", true},
                            {"ruleStamp", canonicalJson(rule)}};
    const Json catalog = {{"products", Json::array({storageDevice, battery})},
                          {"compatibilityRules", Json::array({rule})}};
    auto withStorage = [&](Json p) {
        p["battery"] = {{"enabled", true}};
        p["batterySelection"] = selection;
        return p;
    };
    // 12 kWp fit on one device, so the storage selection itself is accepted and the next check
    // fails by size alone.
    EXPECT_EQ(design(withStorage(designProject({30})), Json::array({storageDevice}), catalog)["matches"].size(), 1u);
    EXPECT_EQ(writeJson(design(withStorage(project), Json::array({storageDevice}), catalog)["rejected"][0]["reason"]),
              "\"" + noAllocation + "\"");
    // The same project without a catalog: the pair cannot be checked, so the device is rejected
    // and not proposed.
    EXPECT_EQ(writeJson(design(withStorage(designProject({30})), Json::array({storageDevice}))["rejected"]),
              R"([{"name":"Gerät inv-10","reason":"Katalog für die Speicherprüfung fehlt."}])");
    // A storage that is switched off does not limit the count.
    Json storageOff = withStorage(project);
    storageOff["battery"]["enabled"] = false;
    // The selection is still in the project; switching the storage off is enough to let two
    // devices through.
    EXPECT_EQ(design(storageOff, Json::array({storageDevice}))["matches"][0]["units"], 2);
}

TEST_F(StringDesignTest, UnitCountsAbove1000KwAreNeverTried) {
    // 80 modules (32 kWp) on devices of 12 kWp PV need three of them.
    const Json project = designProject({40, 40});
    auto device = [](double acKw) {
        return inverterVariant("ac", [acKw](Json& a) {
            a["electrical"]["acKw"] = acKw;
            a["electrical"]["maxPvKw"] = 12.0;
        });
    };
    // 3 × 333 = 999 kW stays within the limit, 3 × 334 = 1002 kW passes it, and two devices cannot
    // take the 32 kWp.
    EXPECT_EQ(design(project, Json::array({device(333.0)}))["matches"][0]["units"], 3);
    EXPECT_EQ(rejection(project, device(334.0)),
              "Keine vollständige Belegung innerhalb der Geräte-, Tracker- und Leistungsgrenzen gefunden.");
}

TEST_F(StringDesignTest, DcAcWarningAboveOnePointFive) {
    const Json project = designProject({30});  // 12 kWp
    auto ratioWarning = [&](double acKw) {
        const Json inverter = inverterVariant("d", [acKw](Json& a) { a["electrical"]["acKw"] = acKw; });
        const Json warnings = design(project, Json::array({inverter}))["matches"][0]["warnings"];
        return warnings.back() == "Hohe DC/AC-Überbelegung; Abregelungsverluste prüfen.";
    };
    // 12 / 8 is exactly 1.5 and must not warn, so the bound itself is still allowed; 12 / 7.95
    // lies just above it.
    EXPECT_FALSE(ratioWarning(8.0));   // 1.5
    EXPECT_TRUE(ratioWarning(7.95));   // 1.509
}

TEST_F(StringDesignTest, ProposalsSortedByRatioThenPrice) {
    const Json project = designProject({20});  // 8 kWp
    // A pending article has no price at all: the price argument is ignored and null is stored.
    auto device = [](const std::string& id, double acKw, Json price, bool pending = false) {
        return inverterVariant(id, [&](Json& a) {
            a["electrical"]["acKw"] = acKw;
            a["price"] = pending ? Json(nullptr) : price;
            if (pending) a["pricePending"] = true;
        });
    };
    // Three devices share the ratio 8 / 8 = 1.0, so price orders them: 2000, 3000, then the
    // pending one, whose 10 does not count. The input order differs from the expected one, so an
    // unsorted result would fail.
    const Json products = Json::array({device("dear", 8.0, 3000), device("pending", 8.0, 10, true),
                                       device("far", 10.0, 100), device("cheap", 8.0, 2000),
                                       device("near", 6.5, 5000)});
    const Json result = design(project, products);
    // |8/6.5 - 1.2| = 0.03 < |1.0 - 1.2| < |0.8 - 1.2|; a pending price after any price.
    EXPECT_EQ(namesOf(result["matches"]),
              (std::vector<std::string>{"Gerät near", "Gerät cheap", "Gerät dear", "Gerät pending", "Gerät far"}));
    EXPECT_TRUE(result["matches"][3]["price"].is_null());
}

TEST_F(StringDesignTest, PreferredBrandSkipsOthersWithoutRejection) {
    Json project = designProject({20});
    project["inverterRequirements"] = {{"version", 1}, {"manufacturer", "  WANDEL "}};
    const Json other = inverterVariant("o", [](Json& a) { a["manufacturer"] = "Anders"; });
    const Json result = design(project, Json::array({other, inverterVariant("w")}));
    EXPECT_EQ(namesOf(result["matches"]), std::vector<std::string>{"Gerät w"});
    // A device of another brand is passed over without a reason, so empty matches together with an
    // empty rejected list is a valid answer.
    EXPECT_TRUE(result["rejected"].empty());
    // No candidate, or no products at all, is no error.
    EXPECT_TRUE(design(project, Json::array({other}))["matches"].empty());
    EXPECT_EQ(design(project, Json::array())["rejected"], Json::array());
}

TEST_F(StringDesignTest, FixedBusOptimizerDesign) {
    Json project = designProject({20});
    // In this mode the optimizers hold the string voltage, so the length range comes from these
    // settings and not from the module's voltages at temperature.
    project["system"]["electricalYield"] = parseJson(R"({"enabled": true, "optimizer": {"enabled": true,
      "mode": "fixedBus", "inverterId": "opt-inv", "confirmed": true, "source": "Herstellerliste",
      "compatibilitySource": "Freigabe 2026", "inputMaxV": 80, "inputMaxIsc": 15, "inputMaxW": 500,
      "outputMaxV": 80, "outputMaxI": 15, "minString": 8, "maxString": 25, "maxStringW": 6000,
      "fixedVoltage": 380, "systemMaxVoltage": 600, "stringIsc": 15}})");
    const Json result = design(project, Json::array({inverterVariant("other"), inverterVariant("opt-inv")}));
    EXPECT_EQ(writeJson(result["rejected"]),
              R"([{"name":"Gerät other","reason":"Optimiererfreigabe gilt für einen anderen Wechselrichter."}])");
    ASSERT_EQ(result["matches"].size(), 1u);
    // 380 / 80 = 4.75 gives 5, so minString 8 decides; 6000 / 400 = 15 stays below maxString 25.
    // Two strings would need 30 A, more than the 16 A, so parallel is 1.
    const Json& p = result["matches"][0];
    // min = max(8, ceil(380 / 80)); max = min(25, floor(6000 / 400)); parallel by 16 A / 15 A.
    EXPECT_EQ(writeJson(p["ranges"][0]), R"({"min":8,"max":15,"parallel":1,"maxPvKw":7.5})");
    const Json& s = p["strings"][0];
    // The string reports the system values of the optimizers and no sums over modules: 600 V at
    // most, 380 V in operation, 15 A.
    EXPECT_EQ(s["vocCold"], 600);
    EXPECT_EQ(s["vmpHot"], 380);
    EXPECT_EQ(s["isc"], 15);
    EXPECT_EQ(s["imp"], 15);
    // The module's own cold voltage of 54.58 V is kept apart from the string's, to be held against
    // the 80 V optimizer input.
    EXPECT_NEAR(s["moduleVocCold"].get<double>(), 48.0 * 1.104 * 1.03, 1e-9);
    EXPECT_EQ(s["optimizerSystem"].size(), 15u);
    EXPECT_EQ(s["optimizerSystem"]["inverterId"], "opt-inv");

    // Trackers that take no optimizer string name the limit that failed.
    const Json narrow = inverterVariant("opt-inv", [](Json& a) {
        // 380 V lies above this tracker's 300 V. The other tracker keeps its voltage range but
        // takes 14 A against 15 A, so each gets a line of its own.
        a["electrical"]["trackers"][0]["maxV"] = 300;
        a["electrical"]["trackers"][1]["inputIsc"] = 14;
    });
    EXPECT_EQ(writeJson(design(project, Json::array({narrow}))["rejected"][0]["reason"]),
              writeJson(Json("Keine Stringlänge erfüllt Spannung und Stromgrenzen (inkl. Temperatur und Reserven).\n"
                             "MPP-Tracker 1: Festspannung der Optimierer 380 V außerhalb des MPP-Bereichs 150 bis "
                             "300 V.\nMPP-Tracker 2: String-Kurzschlussstrom 15 A über „Max. Kurzschlussstrom je "
                             "Anschluss“ 14 A.")));
}

TEST_F(StringDesignTest, RunningOutOfStepsTriesTheNextCount) {
    // Eight faces of ten on six trackers of one string each: one device
    // searches past its budget, two devices fit at once.
    const Json project = designProject({10, 10, 10, 10, 10, 10, 10, 10});
    // 80 modules at ten per string need eight strings. One device offers six, so its search cannot
    // succeed; two devices offer twelve.
    const Json inverter = design_fixtures::sixSingleStringTrackers("many", 40.0);
    const Json result = design(project, Json::array({inverter}));
    ASSERT_EQ(result["matches"].size(), 1u) << writeJson(result["rejected"]);
    EXPECT_EQ(result["matches"][0]["units"], 2);
    EXPECT_EQ(result["matches"][0]["ranges"][0]["max"], 10);
    // With no further count to try, giving up becomes the reason. Its text differs from that of a
    // search that ran to its end without finding a layout.
    options["maxInverters"] = 1;
    EXPECT_EQ(rejection(project, inverter), "Suchgrenze erreicht; Aufteilung manuell prüfen.");
}

}  // namespace
}  // namespace vantero
