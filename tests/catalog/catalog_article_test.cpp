/*
 * Runs validateCatalogArticle over tables of JSON articles and compares the sentence it fails
 * with, or an empty one for a pass, with the sentence in the row. Rows start from a sample article
 * and change a little of it, so that the rule under test is the one that answers. The helpers
 * build on each other: with edits a whole article, moduleWith and inverterWith edit its electrical
 * data, and the backup and registry helpers add their record before the row edits it. One
 * parameterised test body serves the five tables. Sentences are compared in full, so a reworded
 * message has to be changed here too.
 */
#include <functional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "catalog/catalog_article.hpp"
#include "catalog/electrical_product_data.hpp"
#include "support/catalog_samples.hpp"

namespace vantero {
namespace {

using samples::sentenceOf;

// The article is held as a function and not as a finished value, so it is built when the test body
// calls it, after the fixture has set up its clock, and not while the static tables are being
// initialised.
struct ArticleCase {
    const char* name;
    std::function<Json()> article;
    const char* sentence;  // "" when the article passes
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ArticleCase. Without it a failing row would be printed as raw bytes, because the struct has no
// stream operator.
void PrintTo(const ArticleCase& c, std::ostream* os) { *os << c.name; }

// Takes the article by value, so the change works on a copy and the caller's article stays as it
// was.
Json with(Json article, const std::function<void(Json&)>& change) {
    change(article);
    return article;
}

// The fixture fixes the current time, because some rules compare a check date with today. The date
// rows need the clock to stand on 2026-03-15: that day passes and 2026-03-16 counts as the future.
class CatalogArticleTest : public ::testing::TestWithParam<ArticleCase> {
protected:
    // Has to be declared before scoped: members are initialised in declaration order and destroyed
    // in reverse, so the clock exists for as long as scoped refers to it.
    FixedClock clock{samples::kNow, 3600};
    ScopedClock scoped{clock};
};

// Building the article happens inside the lambda too, so an exception from a row's own change
// would also reach sentenceOf and not only one from the validator.
TEST_P(CatalogArticleTest, GivesItsSentence) {
    const ArticleCase& c = GetParam();
    EXPECT_EQ(sentenceOf([&] { validateCatalogArticle(c.article()); }), c.sentence) << c.name;
}

using samples::batteryArticle;
using samples::inverterArticle;
using samples::moduleArticle;

// Covers the fields outside the technical records: id, texts, category, price and release. A name
// made of spaces and a no-break space counts as blank, and it shares its sentence with an empty
// id. The sku row uses 201 characters, one more than allowed.
const ArticleCase kIdentityCases[] = {
    {"complete module", [] { return moduleArticle(); }, ""},
    {"no object", [] { return Json::array(); }, "Artikel ungültig."},
    {"no notes", [] { return with(moduleArticle(), [](Json& a) { a.erase("notes"); }); },
     "Notizen: Text mit höchstens 2.000 Zeichen erforderlich."},
    {"sku of 201", [] { return with(moduleArticle(), [](Json& a) { a["sku"] = std::string(201, 'x'); }); },
     "Artikelnummer: Text mit höchstens 200 Zeichen erforderlich."},
    {"200 umlauts fit", [] {
         // Each ä takes two bytes in UTF-8, so this name has 200 characters but 400 bytes. That it
         // passes shows that a limit of 200 is not counted in bytes.
         return with(moduleArticle(), [](Json& a) {
             std::string s;
             for (int i = 0; i < 200; ++i) s += "ä";
             a["name"] = s;
         });
     }, ""},
    {"numeric unit", [] { return with(moduleArticle(), [](Json& a) { a["unit"] = 1; }); },
     "Einheit: Text erforderlich."},
    {"blank name", [] { return with(moduleArticle(), [](Json& a) { a["name"] = " \u00a0 "; }); },
     "Artikelname und ID fehlen."},
    {"empty id", [] { return with(moduleArticle(), [](Json& a) { a["id"] = ""; }); },
     "Artikelname und ID fehlen."},
    {"unknown category", [] { return with(moduleArticle(), [](Json& a) { a["category"] = "Module"; }); },
     "Artikelkategorie ungültig."},
    {"price status text", [] { return with(moduleArticle(), [](Json& a) { a["pricePending"] = "ja"; }); },
     "Preisstatus ungültig."},
    {"open price with 0", [] {
         // Zero is a number like any other here: while the price is pending, even 0 is refused, so
         // it cannot stand for "not known yet".
         return with(moduleArticle(), [](Json& a) { a["pricePending"] = true; a["price"] = 0; });
     }, "Offener Preis darf keinen Zahlenwert enthalten."},
    {"open price null", [] {
         // Null does not count as a number, so a pending price may be present as null.
         return with(moduleArticle(), [](Json& a) { a["pricePending"] = true; a["price"] = nullptr; });
     }, ""},
    {"set price missing", [] {
         // With pricePending false a price is required, and a missing one gets the same sentence
         // as a price given as text.
         return with(moduleArticle(), [](Json& a) { a["pricePending"] = false; a.erase("price"); });
     }, "Preis: gültige Zahl von 0 bis 10.000.000 erforderlich."},
    {"price as text", [] { return with(moduleArticle(), [](Json& a) { a["price"] = "120"; }); },
     "Preis: gültige Zahl von 0 bis 10.000.000 erforderlich."},
    {"release text", [] { return with(moduleArticle(), [](Json& a) { a["release"] = "frei"; }); },
     "Produktfreigabe ungültig."},
    {"release bad status", [] {
         // The nested braces become an object with status and revision. The release thus has the
         // right shape, and the refusal comes from the unknown status, unlike the row before,
         // where the release is plain text.
         return with(moduleArticle(), [](Json& a) { a["release"] = {{"status", "ok"}, {"revision", 1}}; });
     }, "Freigabestatus ungültig."},
};
// Without a name generator GoogleTest numbers the rows, as in
// Identity/CatalogArticleTest.GivesItsSentence/0. A row inserted in the middle shifts the numbers
// after it, so a filter should not rely on them; the row's name appears in the failure message.
INSTANTIATE_TEST_SUITE_P(Identity, CatalogArticleTest, ::testing::ValuesIn(kIdentityCases));

// A battery whose release is still a draft. The storage table uses it to show that a draft may
// lack a value which the same battery needs once it is released.
Json draftBattery() {
    return with(batteryArticle(), [](Json& a) { a["release"] = {{"status", "draft"}, {"revision", 1}}; });
}

// Covers batterySpec: which values may be missing in which release state, the limits of single
// values, the order of the two voltages, and the match between technical record and category.
const ArticleCase kStorageCases[] = {
    {"complete battery", [] { return batteryArticle(); }, ""},
    {"draft without usable capacity", [] {
         // The draft status is what lets this pass; the next two rows lack the same value without
         // being drafts and are refused.
         return with(draftBattery(), [](Json& a) { a["batterySpec"].erase("usableKwh"); });
     }, ""},
    {"released without usable capacity", [] {
         // The value is removed after released has done its work, so the article under test is a
         // released one with a gap.
         return with(samples::released(batteryArticle()), [](Json& a) { a["batterySpec"].erase("usableKwh"); });
     }, "Nutzbare Speicherkapazität: gültige Zahl von 0,1 bis 1.000 erforderlich."},
    {"no release without usable capacity", [] {
         // Null is refused like a missing key, and the sample without a draft status is checked as
         // strictly as the released one.
         return with(batteryArticle(), [](Json& a) { a["batterySpec"]["usableKwh"] = nullptr; });
     }, "Nutzbare Speicherkapazität: gültige Zahl von 0,1 bis 1.000 erforderlich."},
    {"equal voltages", [] {
         // 300 lies within the limits for a single voltage, so the refusal comes from comparing
         // the two: the maximum has to be above the minimum, and equal values are not a range.
         return with(batteryArticle(), [](Json& a) { a["batterySpec"]["maxVoltage"] = 300; });
     }, "Speicherspannungsbereich ungültig."},
    {"voltage above 1500", [] {
         // 1600 breaks the upper limit of 1500 for this one value, so the sentence names the field
         // and not the voltage range.
         return with(batteryArticle(), [](Json& a) { a["batterySpec"]["maxVoltage"] = 1600; });
     }, "Maximale Spannung: gültige Zahl von 0,01 bis 1.500 erforderlich."},
    {"charge power above 1000", [] {
         return with(batteryArticle(), [](Json& a) { a["batterySpec"]["maxChargeKw"] = 1000.5; });
     }, "Maximale Ladeleistung: gültige Zahl von 0,01 bis 1.000 erforderlich."},
    {"half a module", [] {
         // 2.5 lies between 1 and 100, so it is refused for not being a whole number, although the
         // sentence speaks only of the range.
         return with(batteryArticle(), [](Json& a) { a["batterySpec"]["moduleCount"] = 2.5; });
     }, "Batteriemodule: gültige Zahl von 1 bis 100 erforderlich."},
    {"no storage source", [] {
         return with(batteryArticle(), [](Json& a) { a["batterySpec"].erase("source"); });
     }, "Speicher-Datenquelle: Text mit höchstens 1.500 Zeichen erforderlich."},
    {"storage data on a module", [] {
         // The storage record is copied from the battery sample unchanged, so its values are not
         // the reason for the refusal; its presence on a module is.
         return with(moduleArticle(), [](Json& a) { a["batterySpec"] = batteryArticle()["batterySpec"]; });
     }, "Speicherdaten passen nicht zur Kategorie."},
    {"electrical data on a battery", [] {
         // The reverse of the row above: the electrical record comes intact from the module
         // sample, and a battery may not carry one.
         return with(batteryArticle(), [](Json& a) { a["electrical"] = moduleArticle()["electrical"]; });
     }, "Elektrische Produktdaten passen nicht zur Kategorie."},
};
INSTANTIATE_TEST_SUITE_P(Storage, CatalogArticleTest, ::testing::ValuesIn(kStorageCases));

// Hands the row only the electrical object of a fresh module. The lambda holds change by
// reference, which works because with calls it before returning.
Json moduleWith(const std::function<void(Json&)>& change) {
    return with(moduleArticle(), [&](Json& a) { change(a["electrical"]); });
}
// The same for the inverter sample; inverterWithBackup builds on it as well.
Json inverterWith(const std::function<void(Json&)>& change) {
    return with(inverterArticle(), [&](Json& a) { change(a["electrical"]); });
}

// The module sample has 40 V, 10 A and 400 W. Rows that move vmp or imp for another rule also move
// wp, 48 × 10 = 480 and 40 × 10.9 = 436, so the power check holds and the voltage or current rule
// has to answer. The lower edge mirrors the upper one: 9.7 A gives 388 W, exactly 3 % less, and
// passes; 9.69 A gives 387.6 W and fails.
const ArticleCase kElectricalCases[] = {
    {"unreviewed module without values", [] {
         // Replaces the whole electrical record, so the values are gone and not merely blank.
         // Until the data is reviewed, missing values, an empty source and an empty date are all
         // accepted.
         return with(moduleArticle(), [](Json& a) {
             a["electrical"] = {{"type", "module"}, {"source", ""}, {"checkedAt", ""}, {"reviewed", false}};
         });
     }, ""},
    {"unreviewed module checks present values", [] {
         // Being unreviewed excuses missing values only. A value that is there is still checked,
         // and 6 is above the limit of 5.
         return with(moduleArticle(), [](Json& a) {
             a["electrical"] = {{"type", "module"}, {"source", ""}, {"checkedAt", ""}, {"reviewed", false},
                                {"width", 6}};
         });
     }, "Breite: gültige Zahl von 0,1 bis 5 erforderlich."},
    {"reviewed module missing wp", [] { return moduleWith([](Json& e) { e.erase("wp"); }); },
     "Nennleistung: gültige Zahl von 1 bis 2.000 erforderlich."},
    {"reviewed without source", [] { return moduleWith([](Json& e) { e["source"] = "  "; }); },
     "Datenblattwerte und Quelle zuerst prüfen und bestätigen."},
    {"check date tomorrow", [] { return moduleWith([](Json& e) { e["checkedAt"] = "2026-03-16"; }); },
     "Datenblatt-Prüfdatum liegt in der Zukunft."},
    {"check date today", [] { return moduleWith([](Json& e) { e["checkedAt"] = "2026-03-15"; }); }, ""},
    {"check date no date", [] { return moduleWith([](Json& e) { e["checkedAt"] = "15.03.2026"; }); },
     "Datenblatt-Prüfdatum: gültiges Datum erforderlich."},
    {"check date too long", [] { return moduleWith([](Json& e) { e["checkedAt"] = "2026-03-15Z"; }); },
     "Prüfdatum: Text mit höchstens 10 Zeichen erforderlich."},
    {"review flag missing", [] { return moduleWith([](Json& e) { e.erase("reviewed"); }); },
     "Prüfstatus fehlt."},
    {"type differs", [] { return moduleWith([](Json& e) { e["type"] = "inverter"; }); },
     "Elektrische Produktdaten passen nicht zur Kategorie."},
    {"forbidden key", [] { return moduleWith([](Json& e) { e["extra"] = {{"__proto__", 1}}; }); },
     "Ungültiger Importschlüssel."},
    {"positive beta", [] { return moduleWith([](Json& e) { e["betaVoc"] = 0.1; }); },
     "Temperaturkoeffizient Voc: gültige Zahl von −2 bis −0,001 erforderlich."},
    {"vmp at voc", [] { return moduleWith([](Json& e) { e["vmp"] = 48.0; e["wp"] = 480; }); },
     "MPP-Spannung muss unter Voc liegen."},
    {"imp above isc", [] { return moduleWith([](Json& e) { e["imp"] = 10.9; e["wp"] = 436; }); },
     "MPP-Strom darf Isc nicht überschreiten."},
    // 40 V × 10.3 A = 412 W: 12 W over 400 W is exactly the 3 % that is allowed.
    {"power 3 % above", [] { return moduleWith([](Json& e) { e["imp"] = 10.3; }); }, ""},
    {"power just over 3 % above", [] { return moduleWith([](Json& e) { e["imp"] = 10.31; }); },
     "Modulleistung passt nicht zu MPP-Spannung × MPP-Strom (höchstens 3 % Rundungsabweichung). "
     "Datenblatt prüfen."},
    {"power 3 % below", [] { return moduleWith([](Json& e) { e["imp"] = 9.7; }); }, ""},
    {"power just over 3 % below", [] { return moduleWith([](Json& e) { e["imp"] = 9.69; }); },
     "Modulleistung passt nicht zu MPP-Spannung × MPP-Strom (höchstens 3 % Rundungsabweichung). "
     "Datenblatt prüfen."},
    {"complete inverter", [] { return inverterArticle(); }, ""},
    {"unreviewed inverter still needs phases", [] {
         // Unlike module values, phases and the hybrid flag are required before the review as
         // well.
         return with(inverterArticle(), [](Json& a) {
             a["electrical"] = {{"type", "inverter"}, {"source", ""}, {"checkedAt", ""}, {"reviewed", false}};
         });
     }, "Phasen / Hybridangabe ungültig."},
    {"unreviewed inverter without trackers", [] {
         // Phases and hybrid are present here so that the check gets as far as the trackers. 1.0
         // is accepted as one phase although it is written as a floating-point number, and an
         // empty tracker list is refused even before the review.
         return with(inverterArticle(), [](Json& a) {
             a["electrical"] = {{"type", "inverter"}, {"source", ""}, {"checkedAt", ""}, {"reviewed", false},
                                {"phases", 1.0}, {"hybrid", false}, {"trackers", Json::array()}};
         });
     }, "1 bis 16 unabhängige MPP-Tracker erforderlich."},
    {"two phases", [] { return inverterWith([](Json& e) { e["phases"] = 2; }); },
     "Phasen / Hybridangabe ungültig."},
    {"17 trackers", [] {
         return inverterWith([](Json& e) {
             // The copy has to be taken before the next line empties the list it comes from.
             const Json t = e["trackers"][0];
             e["trackers"] = Json::array();
             for (int i = 0; i < 17; ++i) e["trackers"].push_back(t);
         });
     }, "1 bis 16 unabhängige MPP-Tracker erforderlich."},
    {"16 trackers", [] {
         // The upper edge of the tracker rule: 16 pass, while 17 in the row before are refused.
         return inverterWith([](Json& e) {
             const Json t = e["trackers"][0];
             e["trackers"] = Json::array();
             for (int i = 0; i < 16; ++i) e["trackers"].push_back(t);
         });
     }, ""},
    {"start above max DC", [] { return inverterWith([](Json& e) { e["startVoltage"] = 1100; }); },
     "Startspannung überschreitet die maximale DC-Spannung."},
    {"total DC power 0", [] { return inverterWith([](Json& e) { e["maxDcKw"] = 0; }); },
     "Max. nutzbare DC-Leistung: gültige Zahl von 0,1 bis 2.000 erforderlich."},
    {"reviewed inverter missing acKw", [] { return inverterWith([](Json& e) { e["acKw"] = nullptr; }); },
     "AC-Nennleistung: gültige Zahl von 0,1 bis 1.000 erforderlich."},
    {"tracker no object", [] { return inverterWith([](Json& e) { e["trackers"][1] = 5; }); },
     "MPP-Tracker ungültig."},
    {"tracker empty range", [] { return inverterWith([](Json& e) { e["trackers"][0]["minV"] = 950; }); },
     "MPP-Spannungsbereich ungültig."},
    {"tracker above max DC", [] { return inverterWith([](Json& e) { e["trackers"][1]["maxV"] = 1100; }); },
     "MPP-Obergrenze überschreitet maximale DC-Spannung."},
    {"half an input", [] { return inverterWith([](Json& e) { e["trackers"][0]["inputs"] = 1.5; }); },
     "Anzahl Stringanschlüsse: gültige Zahl von 1 bis 16 erforderlich."},
    {"reviewed tracker missing current", [] { return inverterWith([](Json& e) { e["trackers"][1].erase("inputIsc"); }); },
     "Max. Kurzschlussstrom je Anschluss: gültige Zahl von 0,1 bis 1.000 erforderlich."},
};
INSTANTIATE_TEST_SUITE_P(Electrical, CatalogArticleTest, ::testing::ValuesIn(kElectricalCases));

// A complete, reviewed record that passes as it stands. Continuous power has 10 kW and 10 kVA, so
// equal values are allowed; the peak has 12 kW and 15 kVA, which is why a row that lowers peakKva
// to 11.9 breaks the rule that kVA may not be below kW.
Json backupRecord() {
    return parseJson(R"({"mode": "backup", "phases": 3, "reviewed": true, "requiresBattery": true,
      "source": "Handbuch S. 42, Rev. 2", "checkedAt": "2026-03-01", "continuousKw": 10, "continuousKva": 10,
      "peakKw": 12, "peakKva": 15, "peakSeconds": 10})");
}
Json inverterWithBackup(const std::function<void(Json&)>& change) {
    return inverterWith([&](Json& e) {
        // The record goes in before change runs, so each row edits an intact one and can also
        // erase keys from it.
        e["backup"] = backupRecord();
        change(e["backup"]);
    });
}

// Null counts as having no backup data, whereas text in its place is refused. The peak row uses
// 3601 seconds, one above the limit.
const ArticleCase kBackupCases[] = {
    {"complete backup", [] { return inverterWithBackup([](Json&) {}); }, ""},
    {"null backup", [] { return inverterWith([](Json& e) { e["backup"] = nullptr; }); }, ""},
    {"backup text", [] { return inverterWith([](Json& e) { e["backup"] = "ja"; }); },
     "Inselbetriebsdaten ungültig."},
    {"unknown mode", [] { return inverterWithBackup([](Json& b) { b["mode"] = "island"; }); },
     "Inselbetriebsart / Phasen ungültig."},
    {"review flag missing", [] { return inverterWithBackup([](Json& b) { b.erase("requiresBattery"); }); },
     "Prüfstatus der Inselbetriebsdaten fehlt."},
    {"reviewed without continuous power", [] { return inverterWithBackup([](Json& b) { b.erase("continuousKw"); }); },
     "Inselbetrieb: Dauerleistung (kW): gültige Zahl von 0,001 bis 1.000 erforderlich."},
    {"mode none without continuous power", [] {
         // The record is still marked as reviewed, so it is the mode none that lifts the need for
         // continuous power.
         return inverterWithBackup([](Json& b) {
             b["mode"] = "none";
             b.erase("continuousKw");
             b.erase("continuousKva");
         });
     }, ""},
    {"unreviewed with empty date", [] {
         // Before the review the date and source may be empty; the rows further down show that a
         // reviewed record needs both.
         return inverterWithBackup([](Json& b) { b["reviewed"] = false; b["checkedAt"] = ""; b["source"] = ""; });
     }, ""},
    {"unreviewed without date", [] {
         // A missing date key is not the same as an empty one: the empty string passes before the
         // review, the absent key does not.
         return inverterWithBackup([](Json& b) { b["reviewed"] = false; b.erase("checkedAt"); });
     }, "Inselbetrieb: Prüfdatum: gültiges Datum erforderlich."},
    {"reviewed with empty date", [] { return inverterWithBackup([](Json& b) { b["checkedAt"] = ""; }); },
     "Inselbetrieb: Prüfdatum: gültiges Datum erforderlich."},
    {"reviewed without source", [] { return inverterWithBackup([](Json& b) { b["source"] = " "; }); },
     "Herstellerquelle für Inselbetrieb fehlt."},
    {"reviewed tomorrow", [] { return inverterWithBackup([](Json& b) { b["checkedAt"] = "2026-03-16"; }); },
     "Prüfdatum liegt in der Zukunft."},
    {"long peak", [] { return inverterWithBackup([](Json& b) { b["peakSeconds"] = 3601; }); },
     "Zulässige Spitzendauer (Sekunden): gültige Zahl von 0,001 bis 3.600 erforderlich."},
    {"apparent below active", [] { return inverterWithBackup([](Json& b) { b["peakKva"] = 11.9; }); },
     "Inselbetrieb: kVA muss mindestens kW entsprechen."},
};
INSTANTIATE_TEST_SUITE_P(Backup, CatalogArticleTest, ::testing::ValuesIn(kBackupCases));

// Sets the prefixed id and the register record together, because the prefix demands a record. The
// change then sees only the record, so the id stays as set here.
Json registeredInverter(const std::function<void(Json&)>& change) {
    return with(inverterArticle(), [&](Json& a) {
        a["id"] = "zerez:ZE-2024-0001";
        a["registry"] = samples::registryRecord("HX-10");
        change(a["registry"]);
    });
}

// Covers the register record and its tie to id and category. A verified value of null is accepted,
// while text in eligible is refused.
const ArticleCase kRegistryCases[] = {
    {"complete register device", [] { return registeredInverter([](Json&) {}); }, ""},
    {"register id without record", [] {
         // The prefix in the id alone is enough to demand a record.
         return with(inverterArticle(), [](Json& a) { a["id"] = "zerez:ZE-1"; });
     }, "ZEREZ-Nachweis fehlt oder ist beschädigt."},
    {"register battery", [] {
         // Only the record is added and the id is left alone, so carrying a record is enough for
         // the rule that the device has to be an inverter.
         return with(batteryArticle(), [](Json& a) { a["registry"] = samples::registryRecord("ST-9.6"); });
     }, "ZEREZ-Gerät muss ein Wechselrichter bleiben."},
    {"eligible text", [] { return registeredInverter([](Json& r) { r["eligible"] = "ja"; }); },
     "ZEREZ-Prüfstatus ungültig."},
    {"verified null", [] { return registeredInverter([](Json& r) { r["verified"] = nullptr; }); }, ""},
    {"no source address", [] { return registeredInverter([](Json& r) { r.erase("sourceUrl"); }); },
     "ZEREZ Quelladresse: Text mit höchstens 2.000 Zeichen erforderlich."},
    {"blank model", [] { return registeredInverter([](Json& r) { r["model"] = "  "; }); }, "ZEREZ Modell fehlt."},
    {"foreign id", [] { return registeredInverter([](Json& r) { r["zerezId"] = "ZX-1"; }); }, "ZEREZ-ID ungültig."},
    {"fetch time without zone", [] {
         // Date and time are well formed; what is missing is a Z or an offset, without which the
         // moment would be ambiguous.
         return registeredInverter([](Json& r) { r["fetchedAt"] = "2026-03-10T08:00:00"; });
     }, "ZEREZ-Datenstand: Zeitstempel mit Zeitzone erforderlich."},
    {"end on 30 February", [] {
         // The text has the right pattern, but February 2026 ends on the 28th, so the date has to
         // be checked against the calendar and not only by its shape.
         return registeredInverter([](Json& r) { r["validityEndDate"] = "2026-02-30T00:00:00Z"; });
     }, "ZEREZ-Zertifikatsdatum: gültiges Datum erforderlich."},
    {"negative power", [] { return registeredInverter([](Json& r) { r["maxActivePower"] = -1; }); },
     "ZEREZ-Wirkleistung: gültige Zahl von 0 bis 100.000.000 erforderlich."},
};
INSTANTIATE_TEST_SUITE_P(Registry, CatalogArticleTest, ::testing::ValuesIn(kRegistryCases));

}  // namespace
}  // namespace vantero
