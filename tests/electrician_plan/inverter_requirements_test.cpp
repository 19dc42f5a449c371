/*
 * Runs inverter requirement records through the validator and compares the resulting sentence word
 * for word, once in normal and once in strict mode. Records start from the defaults and change a
 * few fields, so a failing row points at those fields. Two smaller tests cover the neighbouring
 * functions: whether a project has selected a backup supply, and which inverter brands a catalog
 * offers.
 */
#include <gtest/gtest.h>

#include "design/backup_power_requirements.hpp"
#include "electrician_plan/inverter_requirements.hpp"
#include "support/rule_cases.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// Turns a validation run into a comparable string: an accepted record is expected to give an empty
// string, a rejected one the sentence for the user.
std::string check(const Json& record, bool strict) {
    return sentenceOf([&] { validateInverterRequirements(record, strict); });
}

// Mode is written first and the listed values after it, so a listed key replaces whatever the
// defaults hold. Everything else stays at its default, which the first table row shows to be valid
// in both modes.
Json requirements(const std::string& mode, std::initializer_list<std::pair<const char*, Json>> values = {}) {
    Json record = defaultBackupPowerRequirements();
    record["mode"] = mode;
    for (const auto& [key, value] : values) record[key] = value;
    return record;
}

TEST(InverterRequirements, RulesInBothModes) {
    // The bounds are part of the sentence, so changing a limit or its number format breaks the
    // comparison. The lower bound is inclusive: 0.001 passes while 0 fails.
    const std::string loadKwRange = "Gleichzeitige Dauerlast (kW): gültige Zahl von 0,001 bis 1.000 erforderlich.";
    const std::string kvaBelowKw = "Scheinleistung (kVA) darf nicht kleiner als Wirkleistung (kW) sein.";
    const std::string peakMissing = "Gesamte Anlaufspitze (kVA, optional): gültige Zahl von 0,001 bis 1.000 erforderlich.";
    const std::string peakTooSmall = "Gesamte Anlaufspitze einschließlich der übrigen Verbraucher eintragen.";
    struct Case {
        const char* name;
        Json record;
        // Expected sentence with strict off; empty means the record is accepted.
        std::string normal;
        std::string strict;
    };
    // Strict adds rules on completeness. With "backup" or "emergency", the load becomes mandatory,
    // peak power and peak duration must come together, and the peak may not lie below the load.
    // That load is the kVA figure when given: 5 kW, 7 kVA and a 6 kVA peak fail although 6 exceeds
    // 5. With "none" these rules rest, so load 5 with peak 4 passes. Types, ranges and kVA against
    // kW are checked in both modes. Where two fields are wrong, the row fixes which is reported
    // first: brand before mode, phaseKva before peakPhaseKva.
    const Case cases[] = {
        {"default", defaultBackupPowerRequirements(), "", ""},
        {"not an object", Json::array(), "Wechselrichter-Anforderungen ungültig.",
         "Wechselrichter-Anforderungen ungültig."},
        {"missing", nullptr, "Wechselrichter-Anforderungen ungültig.", "Wechselrichter-Anforderungen ungültig."},
        {"version 2", requirements("none", {{"version", 2}}), "Wechselrichter-Anforderungen ungültig.",
         "Wechselrichter-Anforderungen ungültig."},
        {"version 1.0", requirements("none", {{"version", 1.0}}), "", ""},
        {"brand 161", requirements("none", {{"manufacturer", std::string(161, 'a')}}),
         "Wechselrichter-Marke: Text mit höchstens 160 Zeichen erforderlich.",
         "Wechselrichter-Marke: Text mit höchstens 160 Zeichen erforderlich."},
        {"brand before mode", requirements("island", {{"manufacturer", 5}}),
         "Wechselrichter-Marke: Text erforderlich.",
         "Wechselrichter-Marke: Text erforderlich."},
        {"mode", requirements("island"), "Not-/Ersatzstromwahl ungültig.", "Not-/Ersatzstromwahl ungültig."},
        {"phases 2", requirements("none", {{"phases", 2}}), "Phasen im Inselbetrieb wählen.",
         "Phasen im Inselbetrieb wählen."},
        {"phases 1.0", requirements("none", {{"phases", 1.0}}), "", ""},
        {"backup without load", requirements("backup"), "", loadKwRange},
        {"load 0", requirements("emergency", {{"loadKw", 0}}), loadKwRange, loadKwRange},
        {"load 0.001", requirements("emergency", {{"loadKw", 0.001}}), "", ""},
        {"load as text", requirements("none", {{"loadKw", "5"}}), loadKwRange, loadKwRange},
        {"peak seconds 3600", requirements("emergency", {{"loadKw", 5}, {"peakKva", 6}, {"peakSeconds", 3600}}), "",
         ""},
        {"peak seconds 3601", requirements("none", {{"peakSeconds", 3601}}),
         "Dauer der Anlaufspitze (Sekunden): gültige Zahl von 0,001 bis 3.600 erforderlich.",
         "Dauer der Anlaufspitze (Sekunden): gültige Zahl von 0,001 bis 3.600 erforderlich."},
        {"figures in order", requirements("none", {{"peakPhaseKva", 0}, {"phaseKva", 1001}}),
         "Größte Dauerlast auf einer Phase (kVA, optional): gültige Zahl von 0,001 bis 1.000 erforderlich.",
         "Größte Dauerlast auf einer Phase (kVA, optional): gültige Zahl von 0,001 bis 1.000 erforderlich."},
        {"kva below kw", requirements("none", {{"loadKw", 5}, {"loadKva", 4}}), kvaBelowKw, kvaBelowKw},
        {"kva equal kw", requirements("backup", {{"loadKw", 5}, {"loadKva", 5}}), "", ""},
        {"emergency load 5", requirements("emergency", {{"loadKw", 5}}), "", ""},
        {"only peak seconds", requirements("emergency", {{"loadKw", 5}, {"peakSeconds", 2}}), "", peakMissing},
        {"peak below load", requirements("emergency", {{"loadKw", 5}, {"peakKva", 4}, {"peakSeconds", 2}}), "",
         peakTooSmall},
        {"peak above load", requirements("emergency", {{"loadKw", 5}, {"peakKva", 6}, {"peakSeconds", 2}}), "", ""},
        {"peak below apparent load",
         requirements("backup", {{"loadKw", 5}, {"loadKva", 7}, {"peakKva", 6}, {"peakSeconds", 2}}), "",
         peakTooSmall},
        {"only peak kva", requirements("backup", {{"loadKw", 5}, {"peakKva", 6}}), "",
         "Dauer der Anlaufspitze (Sekunden): gültige Zahl von 0,001 bis 3.600 erforderlich."},
        {"peak rules need a supply", requirements("none", {{"loadKw", 5}, {"peakKva", 4}}), "", ""},
    };
    // Each record goes through both modes, so a rule that moves from strict to normal, or back,
    // fails on one of the two lines.
    for (const Case& c : cases) {
        EXPECT_EQ(check(c.record, false), c.normal) << c.name;
        EXPECT_EQ(check(c.record, true), c.strict) << c.name << " (strict)";
    }
}

TEST(InverterRequirements, BackupSelection) {
    // A project without the requirements, or with requirements that lack a mode, counts as not
    // selected instead of failing.
    EXPECT_FALSE(isBackupPowerSelected(Json::object()));
    EXPECT_FALSE(isBackupPowerSelected(Json::parse(R"({"inverterRequirements":{"manufacturer":"X"}})")));
    EXPECT_TRUE(isBackupPowerSelected(Json::parse(R"({"inverterRequirements":{"mode":"emergency"}})")));
    EXPECT_TRUE(isBackupPowerSelected(Json::parse(R"({"inverterRequirements":{"mode":"backup"}})")));
}

TEST(InverterRequirements, CatalogBrands) {
    const Json articles = Json::parse(R"([
        {"category":"inverter","manufacturer":" Alpha"},
        {"category":"module","manufacturer":"Aardvark"},
        {"category":"inverter","manufacturer":"alpha"},
        {"category":"inverter","manufacturer":"Beta"},
        {"category":"inverter","manufacturer":"  "},
        {"category":"inverter"},
        {"category":"inverter","manufacturer":"ämma"},
        {"category":"inverter","manufacturer":"Zeta"},
        {"category":"inverter","manufacturer":"BETA\u00a0"},
        "broken"
    ])");
    // Brands are trimmed and merged regardless of case, keeping the first spelling: " Alpha" and
    // "alpha" become "Alpha". Blank or absent brands, other categories and the plain string entry
    // drop out. "ämma" sorts after "Zeta", not beside "Alpha".
    EXPECT_EQ(listCatalogInverterManufacturers(articles), (std::vector<std::string>{"Alpha", "Beta", "Zeta", "ämma"}));
    EXPECT_TRUE(listCatalogInverterManufacturers(Json::object()).empty());
}

}  // namespace
}  // namespace vantero
