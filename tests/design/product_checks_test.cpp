/*
 * Checks the rules a catalog article meets on its way into a design. fingerprintProduct hashes a
 * reduced set of fields, listMissingProductData turns gaps into German labels,
 * requireReleasedElectricalData hands out the electrical data or refuses with a sentence, and
 * requireOptimizerStringFit applies the rules for fixed-voltage strings. The tests mainly take a
 * complete sample article, change a few fields and compare the stamp or the exact text. Two text
 * helpers are covered at the end.
 */
#include <cctype>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalog/datasheet_values.hpp"
#include "design/product_checks.hpp"
#include "support/catalog_samples.hpp"

namespace vantero {
namespace {

using samples::sentenceOf;
using Texts = std::vector<std::string>;

// Price, notes and release state may change without moving the stamp, while manufacturer, article
// number and electrical values have to move it. A key that productFingerprintFields newly adds to
// all articles would change all their stamps.
TEST(ProductFingerprint, CoversIdentityAndTechnicalDataOnly) {
    const Json module = samples::moduleArticle();
    const std::string stamp = fingerprintProduct(module);
    // A SHA-256 digest has 32 bytes, written as two hex digits each.
    EXPECT_EQ(stamp.size(), 64u);
    EXPECT_EQ(stamp, sha256Hex(canonicalJson(productFingerprintFields(module))));

    Json priced = module;
    priced["price"] = 1.0;
    priced["notes"] = "neu";
    priced["release"] = {{"status", "draft"}, {"revision", 2}};
    EXPECT_EQ(fingerprintProduct(priced), stamp);

    for (const char* field : {"manufacturer", "sku"}) {
        Json changed = module;
        changed[field] = "anders";
        EXPECT_NE(fingerprintProduct(changed), stamp) << field;
    }
    Json electrical = module;
    electrical["electrical"]["alphaIsc"] = 0.051;
    EXPECT_NE(fingerprintProduct(electrical), stamp);
}

// Without a registry record the key is left out, and null counts as no record, whereas an absent
// batterySpec is written as null. Both forms enter the hash, so swapping one for the other would
// change existing stamps.
TEST(ProductFingerprint, RegistryReducedToCertificateFacts) {
    Json inverter = samples::inverterArticle();
    Json fields = productFingerprintFields(inverter);
    EXPECT_FALSE(fields.contains("registry"));
    EXPECT_TRUE(fields["batterySpec"].is_null());
    inverter["registry"] = nullptr;
    EXPECT_FALSE(productFingerprintFields(inverter).contains("registry"));

    inverter["registry"] = samples::registryRecord("HX-10");
    fields = productFingerprintFields(inverter);
    // The comparison is made on the written text, so it pins the order of the keys as well as
    // their selection.
    EXPECT_EQ(writeJson(fields["registry"]),
              R"({"zerezId":"ZE-2024-0001","model":"HX-10","status":"Valid / Ongoing","verified":true,)"
              R"("validityStartDate":"2024-01-01T00:00:00Z","validityEndDate":"2029-12-31T00:00:00Z"})");
    const std::string stamp = fingerprintProduct(inverter);
    Json refetched = inverter;
    // Fetching the record again may change its time or the eligible flag without outdating the
    // stamp. The model is part of the reduced record and does outdate it.
    refetched["registry"]["fetchedAt"] = "2026-03-14T08:00:00Z";
    refetched["registry"]["eligible"] = false;
    EXPECT_EQ(fingerprintProduct(refetched), stamp);
    refetched["registry"]["model"] = "HX-10 Plus";
    EXPECT_NE(fingerprintProduct(refetched), stamp);
}

TEST(MissingProductData, CompleteArticlesLackNothing) {
    EXPECT_EQ(listMissingProductData(samples::moduleArticle()), Texts{});
    EXPECT_EQ(listMissingProductData(samples::inverterArticle()), Texts{});
    EXPECT_EQ(listMissingProductData(samples::batteryArticle()), Texts{});
}

TEST(MissingProductData, ModuleListsEveryLabelInOrder) {
    Json module = samples::moduleArticle();
    module["manufacturer"] = nullptr;
    // A single blank counts as missing, just like null and the empty source. The false reviewed
    // flag adds no entry, because the list names absent data only.
    module["sku"] = " ";
    module["electrical"] = {{"type", "module"}, {"source", ""}, {"reviewed", false}};
    EXPECT_EQ(listMissingProductData(module),
              (Texts{"Artikelnummer fehlt", "Hersteller fehlt", "Nennleistung (Wp)", "Breite (m)", "Höhe (m)",
                     "Leerlaufspannung Voc (V)", "MPP-Spannung (V)", "Kurzschlussstrom Isc (A)", "MPP-Strom (A)",
                     "Temperaturkoeffizient Voc (%/°C)", "Temperaturkoeffizient Vmp (%/°C)",
                     "Temperaturkoeffizient Isc (%/°C)", "Max. Systemspannung (V)",
                     "Max. zulässige Strangsicherung (A)", "Zulässiger Rückstrom ohne Sicherung (A, 0 = unbekannt)",
                     "Datenblattquelle fehlt"}));
}

TEST(MissingProductData, InverterTrackers) {
    Json inverter = samples::inverterArticle();
    // Index 1 appears as Tracker 2, since the labels count from 1. Gaps of the device come before
    // those of its trackers, and an empty tracker list gives one entry of its own.
    inverter["electrical"]["trackers"][1].erase("inputs");
    inverter["electrical"].erase("startVoltage");
    EXPECT_EQ(listMissingProductData(inverter), (Texts{"Startspannung (V)", "Tracker 2: Anzahl Stringanschlüsse"}));
    inverter["electrical"]["trackers"] = Json::array();
    EXPECT_EQ(listMissingProductData(inverter), (Texts{"Startspannung (V)", "MPP-Tracker fehlen"}));
}

TEST(MissingProductData, BatteryAccessoryAndIntegratedStorage) {
    Json battery = samples::batteryArticle();
    // Removing the whole object still names each of its four values separately, followed by the
    // source.
    battery.erase("batterySpec");
    EXPECT_EQ(listMissingProductData(battery),
              (Texts{"Speicher: Nutzbare Kapazität fehlt", "Speicher: Modulanzahl fehlt",
                     "Speicher: Minimale Spannung fehlt", "Speicher: Maximale Spannung fehlt", "Speicherquelle fehlt"}));

    // The accessory states its source, so only the scope of the review remains open.
    Json accessory = {{"id", "a"}, {"name", "Kabel"}, {"sku", "K1"}, {"manufacturer", "X"}, {"category", "other"},
                      {"manufacturerSpec", {{"source", "Katalog"}}}};
    EXPECT_EQ(listMissingProductData(accessory), Texts{"Zubehör: Prüfumfang fehlt"});

    Json allInOne = samples::inverterArticle();
    // A capacity of 0 counts as not confirmed. The rest of the inverter is complete, so this entry
    // stands alone.
    allInOne["manufacturerSpec"] = {{"integratedBattery", {{"usableKwh", 0}}}};
    EXPECT_EQ(listMissingProductData(allInOne), Texts{"Integrierter Speicher: bestätigte Nutzkapazität fehlt"});
}

// Every datum the list can name, by its label: an article of each kind with
// nothing filled in names each missing value, and no entry holds a key.
TEST(MissingProductData, EveryEntryIsNamedByItsLabel) {
    // The list written here covers identity and nested objects. The loop adds the keys of the
    // datasheet tables, so a field added there is checked without a change to this test.
    std::vector<std::string> keys = {"name",      "sku",        "manufacturer", "source",   "reviewScope",
                                     "usableKwh", "moduleCount", "minVoltage",  "maxVoltage", "integratedBattery",
                                     "trackers",  "electrical", "batterySpec",  "manufacturerSpec"};
    for (const auto fields : {moduleDatasheetFields(), inverterDatasheetFields(), trackerDatasheetFields()}) {
        for (const DatasheetField& field : fields) keys.emplace_back(field.key);
    }
    const Json emptyTracker = Json::object();
    struct Case {
        const char* name;
        Json article;
        // A lower bound: for the battery 3 identity entries, 4 values and the source make 8.
        std::size_t atLeast;  // identity, then the kind's own data
    };
    const Case cases[] = {
        {"module", {{"category", "module"}, {"electrical", {{"type", "module"}}}},
         3 + moduleDatasheetFields().size() + 1},
        {"inverter with an empty tracker",
         {{"category", "inverter"}, {"electrical", {{"type", "inverter"}, {"trackers", Json::array({emptyTracker})}}}},
         3 + 1 + 1},
        {"inverter without trackers", {{"category", "inverter"}}, 3 + 1 + 1},
        {"battery", {{"category", "battery"}}, 3 + 4 + 1},
        {"accessory", {{"category", "other"}}, 3 + 2},
        {"integrated storage",
         {{"category", "pv"}, {"manufacturerSpec", {{"integratedBattery", Json::object()}}}}, 3 + 1},
    };
    for (const Case& c : cases) {
        const Texts missing = listMissingProductData(c.article);
        EXPECT_GE(missing.size(), c.atLeast) << c.name;
        // Identity gaps lead the list for each category, in this order.
        EXPECT_EQ(Texts(missing.begin(), missing.begin() + 3),
                  (Texts{"Produktname fehlt", "Artikelnummer fehlt", "Hersteller fehlt"}))
            << c.name;
        for (const std::string& entry : missing) {
            for (const std::string& key : keys) {
                // A key stands alone in the text (not as a part of a German word).
                const std::size_t at = entry.find(key);
                // The key name occurs in Produktname, but the t before it marks it as part of a
                // word, so it does not count. The casts are needed because std::isalpha is
                // undefined for negative values, and the bytes of UTF-8 umlauts are negative where
                // char is signed.
                const bool alone = at != std::string::npos &&
                                   (at == 0 || !std::isalpha(static_cast<unsigned char>(entry[at - 1]))) &&
                                   (at + key.size() == entry.size() ||
                                    !std::isalpha(static_cast<unsigned char>(entry[at + key.size()])));
                EXPECT_FALSE(alone) << c.name << ": " << entry << " names " << key;
            }
        }
    }
}

// Fixes the time for its tests. scoped is built from clock, so clock must be declared first:
// members are constructed in declaration order and destroyed in reverse.
class ReleasedElectricalDataTest : public ::testing::Test {
protected:
    FixedClock clock{samples::kNow, 3600};
    ScopedClock scoped{clock};
};

TEST_F(ReleasedElectricalDataTest, GivesACopyOrTheReason) {
    const Json module = samples::released(samples::moduleArticle());
    EXPECT_EQ(requireReleasedElectricalData(module), module["electrical"]);

    // Withdrawing the release is enough for a refusal, although the electrical data stays the
    // same.
    Json draft = module;
    draft["release"]["status"] = "draft";
    EXPECT_EQ(sentenceOf([&] { requireReleasedElectricalData(draft); }), "Produktprüfung offen.");

    Json unreviewed = samples::moduleArticle();
    unreviewed["electrical"]["reviewed"] = false;
    EXPECT_EQ(sentenceOf([&] { requireReleasedElectricalData(unreviewed); }),
              "Datenblattwerte und Quelle zuerst prüfen und bestätigen.");

    EXPECT_EQ(sentenceOf([&] { requireReleasedElectricalData(samples::batteryArticle()); }),
              "Elektrische Produktdaten passen nicht zur Kategorie.");
    // A value that is not an object gets a proper sentence too, not a JSON type error.
    EXPECT_EQ(sentenceOf([&] { requireReleasedElectricalData(Json("x")); }), "Artikel ungültig.");
}

// The unchanged design fits, and each row replaces one field in a fresh copy, so the sentence
// belongs to that field alone. The first row writes the value already there and expects no
// refusal.
TEST(OptimizerStringFit, Rules) {
    const Json moduleE = samples::moduleArticle()["electrical"];
    const Json inverterE = samples::inverterArticle()["electrical"];
    const Json design = parseJson(R"({"confirmed": true, "source": "Datenblatt", "compatibilitySource": "Liste",
      "inputMaxV": 60, "inputMaxIsc": 15, "inputMaxW": 450, "outputMaxV": 80, "outputMaxI": 15,
      "minString": 8, "maxString": 25, "maxStringW": 5700, "fixedVoltage": 400, "systemMaxVoltage": 1000,
      "stringIsc": 15})");
    // The rows sit close to what the design allows: 450 W of input passes and 399 W does not, a
    // string length of 8.5 is not whole, a minimum of 26 exceeds the maximum of 25, and a
    // stringIsc of 15 passes where 14.9 fails.
    const struct {
        const char* key;
        Json value;
        const char* sentence;
    } cases[] = {
        {"confirmed", true, ""},
        {"confirmed", false, "Festspannungs-Stringregeln zuerst mit Herstellerquelle bestätigen."},
        {"compatibilitySource", " ", "Festspannungs-Stringregeln zuerst mit Herstellerquelle bestätigen."},
        {"maxStringW", 0, "Optimierer Zulässige angeschlossene Leistung je String: gültige Zahl von 0,01 bis 10.000.000 erforderlich."},
        {"inputMaxV", 50, "Modul überschreitet die Optimierer-Eingangsgrenzen."},
        {"inputMaxW", 399, "Modul überschreitet die Optimierer-Eingangsgrenzen."},
        {"minString", 8.5, "Optimierer-Stringlängen ungültig."},
        {"minString", 26, "Optimierer-Stringlängen ungültig."},
        {"stringIsc", 14.9, "Belegte Systemspannung bzw. Ausgangsströme passen nicht zu Modul und Wechselrichter."},
        {"systemMaxVoltage", 1100, "Belegte Systemspannung bzw. Ausgangsströme passen nicht zu Modul und Wechselrichter."},
        {"fixedVoltage", 140, "Belegte Systemspannung bzw. Ausgangsströme passen nicht zu Modul und Wechselrichter."},
    };
    for (const auto& c : cases) {
        Json d = design;
        d[c.key] = c.value;
        // The 55.0 passes an inputMaxV of 60 and fails one of 50.
        EXPECT_EQ(sentenceOf([&] { requireOptimizerStringFit(d, moduleE, inverterE, 55.0, 11.5); }), c.sentence)
            << c.key;
    }
}

TEST(TextHelpers, NormalizeAndOneDecimal) {
    EXPECT_EQ(normalizeTextKey(Json()), "");
    EXPECT_EQ(normalizeTextKey(Json("   ")), "");
    // The no-break space at the end is trimmed like a normal blank, while single spaces inside
    // stay. Umlauts are lowered too, which a bytewise ASCII conversion would miss.
    EXPECT_EQ(normalizeTextKey(Json(" SÜD Solar ÄÖ\u00a0")), "süd solar äö");
    // Halves round away from zero: 4.25 gives 4,3 and −4.25 gives −4,3, with a typographic minus.
    // Dots separate the thousands, 0.04 falls to 0,0, and null reads as offen.
    const struct {
        Json value;
        const char* text;
    } cases[] = {{Json(), "offen"}, {4.25, "4,3"}, {12345, "12.345,0"}, {-4.25, "−4,3"},
                 {0.04, "0,0"},     {1234567.89, "1.234.567,9"}, {0.05, "0,1"}};
    for (const auto& c : cases) EXPECT_EQ(formatOneDecimalOrOpen(c.value), c.text) << writeJson(c.value);
}

}  // namespace
}  // namespace vantero
