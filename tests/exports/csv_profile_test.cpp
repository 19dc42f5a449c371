/*
 * Checks the default CSV profile, the column presets and the rules of the profile validation. The
 * validation reports a broken rule by throwing, and sentenceOf turns that into its sentence, or
 * into empty text when nothing was thrown. The rule table puts one bad value at a path in an
 * otherwise valid compact profile and compares the sentence.
 */
#include <gtest/gtest.h>

#include "exports/csv_profile.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

TEST(CsvProfile, DefaultAndPresets) {
    const Json profile = defaultCsvProfile();
    EXPECT_EQ(profile["preset"], "complete");
    EXPECT_EQ(profile["columns"].size(), 21u);
    EXPECT_EQ(profile["columns"][0], "formatVersion");
    EXPECT_EQ(profile["columns"][20], "notes");
    EXPECT_EQ(writeJson(profile["headers"]), "{}");
    // Comparing written text also pins the order of the keys, which is not alphabetical.
    EXPECT_EQ(writeJson(profile["unitMap"]), R"({"Stück":"Stück","m":"m","System":"System"})");
    EXPECT_EQ(sentenceOf([&] { validateCsvProfile(profile); }), "");
    EXPECT_EQ(writeJson(csvPresetColumns("compact")), R"(["articleNumber","name","quantity","unit"])");
    EXPECT_EQ(csvPresetColumns("procurement").size(), 12u);
    EXPECT_TRUE(csvPresetColumns("custom").empty());
}

TEST(CsvProfile, RulesInOrder) {
    // The keys u0 to u30 and their target "x" are valid in themselves, so it is their number that
    // gets refused.
    Json units31 = Json::object();
    for (int k = 0; k < 31; ++k) units31[std::string("u").append(std::to_string(k))] = "x";
    struct Case {
        std::string path;
        Json value;
        const char* sentence;
    };
    // An empty sentence marks an accepted value. The path's last part may be a new key: "unitMap."
    // with 41 times k adds a unit that is too long, and "unitMap. " adds one that is a single
    // blank.
    const Case cases[] = {
        {"preset", "alles", "CSV-Vorlage ungültig."},
        {"columns", Json::array(), "CSV-Spalten ungültig."},
        {"columns", "name", "CSV-Spalten ungültig."},
        {"columns", Json::array({"name", "unit", "name"}), "CSV-Spalte unbekannt oder doppelt."},
        {"columns", Json::array({"name", "price"}), "CSV-Spalte unbekannt oder doppelt."},
        {"columns", Json::array({"name", 3}), "CSV-Spalte unbekannt oder doppelt."},
        {"headers", Json::array(), "CSV-Spaltennamen ungültig."},
        {"headers.price", "Preis", "CSV-Spaltenname gehört zu keiner bekannten Spalte."},
        {"headers.name", std::string(81, 'h'), "CSV-Spaltenname: Text mit höchstens 80 Zeichen erforderlich."},
        {"headers.name", 5, "CSV-Spaltenname: Text mit höchstens 80 Zeichen erforderlich."},
        {"headers.name", "  ", "CSV-Spaltenname darf nicht leer sein."},
        {"headers.notes", "Bemerkung", ""},  // a header of an unselected column stays allowed
        {"unitMap", units31, "CSV-Einheitenzuordnung ungültig."},
        {std::string("unitMap.").append(41, 'k'), "ST", "CSV-Ausgangseinheit: Text mit höchstens 40 Zeichen erforderlich."},
        {"unitMap.Stück", nullptr, "CSV-Zieleinheit: Text mit höchstens 40 Zeichen erforderlich."},
        {"unitMap.Stück", " ", "CSV-Einheiten dürfen nicht leer sein."},
        {"unitMap. ", "ST", "CSV-Einheiten dürfen nicht leer sein."},
    };
    Json compact = defaultCsvProfile();
    compact["preset"] = "compact";
    compact["columns"] = csvPresetColumns("compact");
    for (const Case& c : cases) {
        // A fresh copy for each case keeps an earlier bad value from triggering first.
        Json profile = compact;
        setValueAtPath(profile, c.path, c.value);
        EXPECT_EQ(sentenceOf([&] { validateCsvProfile(profile); }), c.sentence) << c.path;
    }
    EXPECT_EQ(sentenceOf([] { validateCsvProfile(Json::array()); }), "CSV-Profil ungültig.");
}

}  // namespace
}  // namespace vantero
