/*
 * Evaluates whether one inverter and one battery may be combined, checking status and German
 * sentence together. The fixture holds two released articles, one rule carrying their
 * fingerprints, and a selection whose stamp is the canonical JSON of that rule; the tests alter
 * these and read the verdict. The three depend on each other in order: article, then rule stamps,
 * then confirmation. A change without renewing what follows can be answered by a different check
 * than the one meant. The second fixture puts the same selection into a project, where planned
 * values, the adopted design and the carried catalog extract are checked too.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "design/battery_compatibility.hpp"
#include "document/battery_selection_status.hpp"
#include "support/catalog_samples.hpp"

namespace vantero {
namespace {

using samples::sentenceOf;

class CompatibilityTest : public ::testing::Test {
protected:
    // Fixes the day for the review date check: under this clock 2026-03-15 still passes as a
    // review date and 2026-03-16 counts as the future.
    FixedClock clock{samples::kNow, 3600};
    // Declared after the clock because members are built in this order and destroyed in reverse,
    // so the clock outlives the object that refers to it.
    ScopedClock scoped{clock};
    Json inverter = samples::released(samples::inverterArticle());
    Json battery = samples::released(samples::batteryArticle());
    Json rule;
    Json selection;

    // Also called again inside tests to get back a fresh rule and selection. The articles are
    // member initialisers and keep any change a test made to them; the new stamps are then taken
    // from the changed articles.
    void SetUp() override {
        rule = parseJson(R"({"id": "r1", "inverterId": "inv-10", "batteryId": "bat-9", "status": "released",
          "revision": 1, "source": "Kompatibilitätsliste", "documentVersion": "2026-01",
          "inverterFirmware": "1.2; 1.3", "batteryFirmware": "B-4", "accessories": "Zähler",
          "reviewer": "P. Prüfer", "reviewedAt": "2026-03-01", "reason": "",
          "minModules": 2, "maxModules": 6, "maxChargeKw": 5.0, "maxDischargeKw": 5.0})");
        // Has to run before confirm(), since the confirmation copies the whole rule including both
        // product stamps.
        stampRule();
        selection = {{"inverterId", "inv-10"},     {"batteryId", "bat-9"},
                     {"inverterFirmware", "1.3"},  {"batteryFirmware", "B-4"},
                     {"verificationNote", ""},     {"conditionsConfirmed", true}};
        // Comes after the assignment of selection, which would otherwise wipe the stamp written
        // here.
        confirm();
    }
    // Ties the rule to the present state of both articles. This alters the rule itself, so a
    // confirmation given earlier no longer matches until confirm() runs again.
    void stampRule() {
        rule["inverterStamp"] = fingerprintProduct(inverter);
        rule["batteryStamp"] = fingerprintProduct(battery);
    }
    // The stamp is the entire rule as text, not just its id or revision, so a change to any field
    // of the rule's content makes it stale.
    void confirm() { selection["ruleStamp"] = canonicalJson(rule); }

    // Built anew from the members on each call, so edits to an article or the rule show in the
    // next evaluation, while edits to a returned catalog stay local to the test.
    Json catalog() const {
        return {{"products", Json::array({inverter, battery})}, {"compatibilityRules", Json::array({rule})}};
    }
    // Without a selection a null Json is passed, which stands for a pair nobody has confirmed yet.
    Json evaluate(const Json& cat, int units = 1, bool withSelection = true, bool strict = true) const {
        return evaluateInverterBatteryCompatibility(cat, "inv-10", "bat-9", units,
                                                    withSelection ? selection : Json(), strict);
    }
    Json evaluate() const { return evaluate(catalog()); }
};

// Joins both fields so that a single comparison pins the status and the exact sentence, and a
// failure prints both.
std::string verdict(const Json& result) {
    return result["status"].get<std::string>() + " | " + result["reason"].get<std::string>();
}

TEST_F(CompatibilityTest, ConfirmedPairIsCompatible) {
    const Json result = evaluate();
    EXPECT_EQ(verdict(result), "compatible | Gerätekombination und dokumentierte Bedingungen geprüft.");
    EXPECT_EQ(result["rule"], rule);
    // Status, reason and rule, and nothing beside them.
    EXPECT_EQ(result.size(), 3u);
}

TEST_F(CompatibilityTest, LookupFailuresCarryNoRule) {
    Json noRules = catalog();
    // Removes the key itself instead of emptying the list: a catalog without any rule list has to
    // behave like one with no matching rule.
    noRules.erase("compatibilityRules");
    Json result = evaluate(noRules);
    EXPECT_EQ(verdict(result), "unknown | Keine geprüfte Herstellerregel für diese konkrete Kombination.");
    EXPECT_FALSE(result.contains("rule"));

    // What is missing is named: a choice not made, or a chosen article not in the catalog.
    const struct Case {
        const char* inverterId;
        const char* batteryId;
        const char* verdict;
    } missing[] = {
        {"inv-10", "bat-x", "unknown | Gewählter Speicher nicht im Katalog."},
        {"inv-x", "bat-9", "unknown | Gewählter Wechselrichter nicht im Katalog."},
        {"inv-x", "bat-x", "unknown | Wechselrichter und Speicher nicht im Katalog."},
        {"", "bat-9", "unknown | Wechselrichter noch nicht gewählt."},
        {"inv-10", " ", "unknown | Speicher noch nicht gewählt."},
        {"", "", "unknown | Wechselrichter und Speicher noch nicht gewählt."},
    };
    // An id of one space counts as not chosen, just like an empty one. When both devices have the
    // same problem, one sentence names them together.
    for (const Case& c : missing) {
        EXPECT_EQ(verdict(evaluateInverterBatteryCompatibility(catalog(), c.inverterId, c.batteryId)), c.verdict)
            << c.inverterId << " / " << c.batteryId;
    }
    // Both ids exist in the catalog but stand in each other's place, so the lookup succeeds and
    // the categories decide. That is a definite no, hence blocked instead of unknown.
    EXPECT_EQ(verdict(evaluateInverterBatteryCompatibility(catalog(), "bat-9", "inv-10")),
              "blocked | Produktkategorien passen nicht.");
    // Several inverters stop the evaluation before any rule is looked up.
    EXPECT_EQ(verdict(evaluate(noRules, 2)),
              "unknown | Speicherzuordnung zu mehreren Wechselrichtern ist nicht freigegeben.");

    // Two rules for the same pair, one released and one blocked. Neither wins by position or
    // severity; the result stays unknown until the rules are sorted out.
    Json twoRules = catalog();
    Json blocked = rule;
    blocked["id"] = "r2";
    blocked["status"] = "blocked";
    twoRules["compatibilityRules"].push_back(blocked);
    EXPECT_EQ(verdict(evaluate(twoRules)), "unknown | Widersprüchliche Kompatibilitätsregeln; Publisherbestand prüfen.");
}

TEST_F(CompatibilityTest, RuleCheckFailuresBecomeUnknown) {
    // A released rule needs its module limit. The sentence of the failed rule check becomes the
    // reason instead of leaving the evaluation as an exception, and the faulty rule is not handed
    // out.
    rule.erase("maxModules");
    Json result = evaluate();
    EXPECT_EQ(verdict(result), "unknown | maxModules: gültige Zahl von 1 bis 1.000 erforderlich.");
    EXPECT_FALSE(result.contains("rule"));

    // maxModules is still gone here, yet the answer is about the draft status: a draft may lack
    // its limits, and its rule does come back with the result.
    rule["status"] = "draft";
    result = evaluate();
    EXPECT_EQ(verdict(result), "unknown | Herstellerregel noch nicht fachlich freigegeben.");
    EXPECT_TRUE(result.contains("rule"));

    // Restores both the erased limit and the released status, so that only the review date is
    // wrong below.
    SetUp();
    rule["reviewedAt"] = "2026-03-16";
    EXPECT_EQ(verdict(evaluate()), "unknown | Prüfdatum liegt in der Zukunft.");
}

// The confirmation still holds the released version of the rule, but a blocked rule answers before
// that mismatch matters. Its reason is appended to a fixed opening.
TEST_F(CompatibilityTest, BlockedRuleGivesItsReason) {
    rule["status"] = "blocked";
    rule["reason"] = "BMS-Kommunikation fehlerhaft";
    EXPECT_EQ(verdict(evaluate()), "blocked | Kombination gesperrt: BMS-Kommunikation fehlerhaft");
}

TEST_F(CompatibilityTest, ProductsMustBeReleasedAndUnchanged) {
    battery.erase("release");
    EXPECT_EQ(verdict(evaluate()), "unknown | Speicher 9,6: Zentrale Produktfreigabe fehlt.");

    // Renews the rule and selection only; the battery still has no release until
    // samples::released() gives it one below.
    SetUp();
    // The battery is released again, but the rule's fingerprint was taken with the old capacity. A
    // valid release alone therefore does not keep a rule applicable.
    battery["batterySpec"]["nominalKwh"] = 10.5;
    battery = samples::released(battery);
    EXPECT_EQ(verdict(evaluate()), "unknown | Produktdaten geändert; Kompatibilitätsregel erneut prüfen.");

    // Seven modules against a maximum of 6. Stamping and confirming again afterwards keeps the
    // fingerprint and confirmation checks from answering in place of the module range.
    battery["batterySpec"]["moduleCount"] = 7;
    battery = samples::released(battery);
    stampRule();
    confirm();
    EXPECT_EQ(verdict(evaluate()), "blocked | Batteriemodulanzahl außerhalb der Freigabe.");
}

TEST_F(CompatibilityTest, RegisterCheckFollowsStrict) {
    // The article is released, stamped and confirmed with the ineligible record in place, so the
    // register entry is the one thing left to object to. With strict off, the same inverter gets
    // as far as conditional.
    Json record = samples::registryRecord("HX-10");
    record["eligible"] = false;
    inverter["registry"] = record;
    inverter = samples::released(inverter);
    stampRule();
    confirm();
    EXPECT_EQ(verdict(evaluate(catalog(), 1, true, true)),
              "unknown | Hybrid 10: ZEREZ-Nachweis nicht für Vorschläge freigegeben.");
    EXPECT_EQ(evaluate(catalog(), 1, false, false)["status"], "conditional");
}

TEST_F(CompatibilityTest, ConfirmationMustMatchTheRule) {
    const std::string open = "conditional | Firmware und Zubehör am konkreten System noch bestätigen.";
    EXPECT_EQ(verdict(evaluate(catalog(), 1, false)), open);
    selection["conditionsConfirmed"] = false;
    EXPECT_EQ(verdict(evaluate()), open);
    selection["conditionsConfirmed"] = true;
    // A new revision of the rule withdraws the confirmation.
    rule["revision"] = 2;
    EXPECT_EQ(verdict(evaluate()), open);
    // The stamp is compared as canonical JSON, not byte by byte.
    selection["ruleStamp"] = writeJsonIndented(rule);
    EXPECT_EQ(evaluate()["status"], "compatible");
    // Text that cannot be parsed counts as an unconfirmed rule and must not raise an error.
    selection["ruleStamp"] = "{kaputt";
    EXPECT_EQ(verdict(evaluate()), open);
}

// Allowed versions are separated by semicolons and compared as text after trimming: "  1.3 "
// matches "1.3", but "1.30" does not. The entry Herstellerprüfung lets 9.9 pass provided the note
// is not blank, and it demands that note even where 1.2 is listed beside it.
TEST_F(CompatibilityTest, FirmwareLists) {
    const struct {
        const char* ruleInverterFirmware;
        const char* installed;
        const char* note;
        std::string verdict;
    } cases[] = {
        {"1.2; 1.3", "1.3", "", "compatible | Gerätekombination und dokumentierte Bedingungen geprüft."},
        {"1.2; 1.3", "  1.3 ", "", "compatible | Gerätekombination und dokumentierte Bedingungen geprüft."},
        {"1.2; 1.3", "1.30", "", "blocked | Firmware 1.30 ist nicht in der Freigabeliste (inverterFirmware)."},
        {"1.2; 1.3", "", "", "conditional | Installierte Firmwarestände fehlen."},
        {"1.2; 1.3", " ", "", "conditional | Installierte Firmwarestände fehlen."},
        {"Herstellerprüfung", "9.9", "Prüfprotokoll 2026-03-10",
         "compatible | Gerätekombination und dokumentierte Bedingungen geprüft."},
        {"Herstellerprüfung", "9.9", " ", "conditional | Nachweis der manuellen Firmwareprüfung fehlt."},
        {"1.2;Herstellerprüfung", "1.2", "", "conditional | Nachweis der manuellen Firmwareprüfung fehlt."},
    };
    for (const auto& c : cases) {
        SetUp();
        rule["inverterFirmware"] = c.ruleInverterFirmware;
        // Needed after changing the rule's list; otherwise the outdated stamp would make the rows
        // conditional for the wrong reason. The selection fields set below are not part of the
        // stamp.
        confirm();
        selection["inverterFirmware"] = c.installed;
        selection["verificationNote"] = c.note;
        EXPECT_EQ(verdict(evaluate()), c.verdict) << c.ruleInverterFirmware << " / " << c.installed;
    }
    SetUp();
    selection["batteryFirmware"] = "B-5";
    EXPECT_EQ(verdict(evaluate()), "blocked | Firmware B-5 ist nicht in der Freigabeliste (batteryFirmware).");
    // An absent key is treated like a blank version: missing information gives conditional,
    // whereas a version known to be unlisted gives blocked.
    selection.erase("batteryFirmware");
    EXPECT_EQ(verdict(evaluate()), "conditional | Installierte Firmwarestände fehlen.");
}

TEST_F(CompatibilityTest, RuleCheck) {
    const struct {
        const char* key;
        Json value;  // null erases
        // Empty means that the rule passes.
        const char* sentence;
    } cases[] = {
        {"accessories", nullptr, "Kompatibilität Erforderliches Zubehör / Überwachung: Text mit höchstens 2.000 Zeichen erforderlich."},
        {"reason", std::string(2001, 'r'), "Kompatibilität Begründung: Text mit höchstens 2.000 Zeichen erforderlich."},
        {"id", "", "Regelkennung fehlt."},
        {"status", "Released", "Regelstatus ungültig."},
        {"revision", 0, "Regelrevision: gültige Zahl von 1 bis 1.000.000.000 erforderlich."},
        {"revision", 1.5, "Regelrevision: gültige Zahl von 1 bis 1.000.000.000 erforderlich."},
        {"inverterStamp", nullptr, "Prüfstand des Wechselrichters: Text mit höchstens 100.000 Zeichen erforderlich."},
        {"minModules", 0, "Mindestanzahl Module: gültige Zahl von 1 bis 1.000 erforderlich."},
        {"maxChargeKw", 0, "Maximale Ladeleistung: gültige Zahl von 0,01 bis 1.000 erforderlich."},
        {"minModules", 7, "Modulbereich ungültig."},
        {"accessories", " ", "Kompatibilitätsfreigabe: Erforderliches Zubehör / Überwachung fehlt."},
        {"batteryStamp", "", "Kompatibilitätsfreigabe: Prüfstand des Speichers fehlt."},
        {"reviewedAt", "", "Kompatibilitäts-Prüfdatum: gültiges Datum erforderlich."},
        {"reviewedAt", "2026-03-15", ""},
        {"extra", {{"constructor", 1}}, "Ungültiger Importschlüssel."},
    };
    // Each row starts from this valid rule, so an erased or broken field cannot leak into the next
    // row. The row with minModules 7 shows why limits are also compared with each other: 7 is
    // within 1 to 1.000 but above the maximum of 6.
    const Json original = rule;
    for (const auto& c : cases) {
        rule = original;
        if (c.value.is_null()) {
            rule.erase(c.key);
        } else {
            rule[c.key] = c.value;
        }
        EXPECT_EQ(sentenceOf([&] { validateCompatibilityRule(rule); }), c.sentence) << c.key;
    }
    // Blank texts and absent module and power limits are fine while the status is draft; the rows
    // above show a released rule being refused for such gaps.
    Json draft = {{"id", "d"}, {"inverterId", ""}, {"batteryId", ""}, {"status", "draft"}, {"revision", 1},
                  {"source", ""}, {"documentVersion", ""}, {"inverterFirmware", ""}, {"batteryFirmware", ""},
                  {"accessories", ""}, {"reviewer", ""}, {"reviewedAt", ""}, {"reason", ""},
                  {"inverterStamp", ""}, {"batteryStamp", ""}};
    EXPECT_EQ(sentenceOf([&] { validateCompatibilityRule(draft); }), "");
}

class SelectionStatusTest : public CompatibilityTest {
protected:
    Json project;
    // The base goes first because the project takes a copy of the finished selection. Later edits
    // to the selection member do not reach the project, so tests change
    // project["batterySelection"] instead.
    void SetUp() override {
        CompatibilityTest::SetUp();
        project = {{"battery", {{"enabled", true}, {"usableKwh", 9.6}, {"powerKw", 5.0}}},
                   {"system", {{"inverterKw", 10.0}}},
                   {"electrical", {{"selected", {{"inverter", {{"id", "inv-10"}}}, {"units", 1}}}}},
                   {"batterySelection", selection}};
    }
    std::string status() { return verdict(batterySelectionStatus(project, catalog())); }
};

TEST_F(SelectionStatusTest, PlannedValuesMustStayWithinTheCheckedPair) {
    EXPECT_EQ(status(), "compatible | Gerätekombination und dokumentierte Bedingungen geprüft.");
    project["system"]["inverterKw"] = 10.01;
    EXPECT_EQ(status(), "blocked | AC-Leistung passt nicht zum geprüften Wechselrichter.");
    // This deviation of 0.0005 kW stays in place for the rest of the test, and the AC reason no
    // longer appears, unlike with the 0.01 kW above.
    project["system"]["inverterKw"] = 10.0005;
    project["battery"]["usableKwh"] = 9.7;
    EXPECT_EQ(status(), "blocked | Kapazität oder Leistung weicht von der geprüften Kombination ab.");
    project["battery"]["usableKwh"] = 9.6;
    project["battery"]["powerKw"] = 5.5;
    const Json result = batterySelectionStatus(project, catalog());
    EXPECT_EQ(verdict(result), "blocked | Kapazität oder Leistung weicht von der geprüften Kombination ab.");
    // The planned values cause the block here, yet the rule that was met is still passed on.
    EXPECT_EQ(result["rule"], rule);
}

TEST_F(SelectionStatusTest, NoStorageOrNoSelection) {
    // The selection is still in the project; a disabled storage is answered without judging it.
    project["battery"]["enabled"] = false;
    EXPECT_EQ(status(), "none | Kein Speicher geplant.");
    project["battery"]["enabled"] = true;
    project.erase("batterySelection");
    EXPECT_EQ(status(), "unknown | Speicher als allgemeine Annahme; keine Gerätekombination geprüft.");
}

TEST_F(SelectionStatusTest, UnitsAndInverterFromTheAdoptedDesign) {
    // The count comes from the adopted design, not from the selection, which has no units at this
    // point.
    project["electrical"]["selected"]["units"] = 2;
    EXPECT_EQ(status(), "unknown | Speicherzuordnung zu mehreren Wechselrichtern ist nicht freigegeben.");
    // With no adopted design left, the inverter id and the units stored in the selection are
    // enough.
    project.erase("electrical");
    project["batterySelection"]["units"] = 1;
    EXPECT_EQ(status(), "compatible | Gerätekombination und dokumentierte Bedingungen geprüft.");
}

TEST_F(SelectionStatusTest, GuardRefusesAnythingButCompatible) {
    // Compatible passes silently. For a conditional result the sentence is the evaluation's reason
    // behind a fixed prefix.
    EXPECT_EQ(sentenceOf([&] { requireBatteryCompatibility(project, catalog()); }), "");
    project["batterySelection"]["conditionsConfirmed"] = false;
    EXPECT_EQ(sentenceOf([&] { requireBatteryCompatibility(project, catalog()); }),
              "Speicherprüfung: Firmware und Zubehör am konkreten System noch bestätigen.");
    // A stale selection of a switched-off storage is left alone.
    project["battery"]["enabled"] = false;
    EXPECT_EQ(sentenceOf([&] { requireBatteryCompatibility(project, catalog()); }), "");
}

// The extract a calculation carries holds the pair and every rule of it, so
// the check decides on it as on the whole catalog.
TEST_F(SelectionStatusTest, StorageCheckCatalogHoldsThePairAndItsRules) {
    // Shares the inverter with the pair but not the battery, so matching on one id alone would
    // wrongly carry it along.
    Json other = rule;
    other["id"] = "r2";
    other["batteryId"] = "bat-other";
    Json whole = catalog();
    // Placed in front so that the extract has to find its articles by id and not by position.
    whole["products"].insert(whole["products"].begin(), samples::released(samples::moduleArticle()));
    whole["compatibilityRules"].push_back(other);
    const Json extract = storageCheckCatalog(project, whole);
    EXPECT_EQ(extract["products"], Json::array({inverter, battery}));
    EXPECT_EQ(extract["compatibilityRules"], Json::array({rule}));
    EXPECT_EQ(verdict(batterySelectionStatus(project, extract)), verdict(batterySelectionStatus(project, whole)));

    // A contradicting second rule of the pair comes along and still shows.
    Json twin = rule;
    // Differs from the first rule in its id alone and still counts as a contradiction, so the
    // extract must not drop seeming duplicates.
    twin["id"] = "r3";
    whole["compatibilityRules"].push_back(twin);
    EXPECT_EQ(verdict(evaluate(storageCheckCatalog(project, whole))),
              "unknown | Widersprüchliche Kompatibilitätsregeln; Publisherbestand prüfen.");

    // Nothing to carry without an enabled storage with a selection.
    project["battery"]["enabled"] = false;
    EXPECT_TRUE(storageCheckCatalog(project, whole).is_null());
    project["battery"]["enabled"] = true;
    project.erase("batterySelection");
    EXPECT_TRUE(storageCheckCatalog(project, whole).is_null());
}

}  // namespace
}  // namespace vantero
