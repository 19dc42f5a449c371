// The one lookup of the document's field labels, and the rule helpers that
// name a field through it.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "document/field_labels.hpp"
#include "document/json.hpp"
#include "support/format_failure.hpp"
#include "workspace/reference_data.hpp"

using namespace vantero;
using testing_support::sentenceOf;

// Reads the labels from the asset file instead of repeating them here, so a label changed there
// but not in the lookup fails with its path.
TEST(FieldLabels, EveryFormFieldIsNamedAsTheFormLabelsIt) {
    std::ifstream in(std::filesystem::path(assetsDirectory()) / "form_fields.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const Json fields = parseJson(text.str());
    ASSERT_TRUE(fields.is_array());
    // An empty list would skip the loop and let the test pass without checking a label.
    ASSERT_FALSE(fields.empty());
    for (const Json& field : fields) {
        const std::string path = field["path"].get<std::string>();
        EXPECT_EQ(documentFieldLabel(path), field["label"].get<std::string>()) << path;
    }
}

TEST(FieldLabels, LookupByPathTailOrBareKey) {
    // The lookup accepts a full path, its tail or a bare key, and steps over list numbers such as
    // the 3 in "electricalDesign.cables.3.name". A bare key must point to one field: "homeShare"
    // does, while "annualKwh" belongs to two and gives an empty label, just as an unknown key
    // does.
    const struct Case {
        const char* name;
        const char* keyOrPath;
        const char* label;
    } cases[] = {
        {"full path", "system.losses", "Pauschale Systemverluste"},
        {"nested path", "consumption.ev.homeShare", "Ladeanteil zu Hause"},
        {"bare key of one field", "homeShare", "Ladeanteil zu Hause"},
        {"bare key of the plan", "gridOperator", "Zuständiger Netzbetreiber"},
        {"list steps skipped", "electricalDesign.cables.3.name", "Leitungsbezeichnung"},
        {"tail decides", "groundPark.contract.reference", "Vertragsreferenz"},
        {"same key, other section", "installer.city", "PLZ und Ort"},
        {"key of two fields alone", "annualKwh", ""},
        {"unknown key", "fooBar", ""},
        {"section", "economics", "Wirtschaftlichkeit"},
    };
    for (const Case& c : cases) EXPECT_EQ(documentFieldLabel(c.keyOrPath), c.label) << c.name;
}

TEST(FieldLabels, RefusalNameLabelsKeysAndKeepsGermanLabels) {
    // The given name may be a key, a path, a finished German label or a prefix followed by a key.
    // With a prefix only the key is replaced: "Agri-PV sideGapM" keeps "Agri-PV". A name without a
    // known key comes back unchanged, unlike in documentFieldLabel, so a refusal still has
    // something to call the field.
    const struct Case {
        const char* name;
        const char* given;
        const char* shown;
    } cases[] = {
        {"key", "inverterYear", "Wechselrichtertausch im Betriebsjahr"},
        {"path", "economics.electricityPrice", "Strompreis"},
        {"prefix and key", "Agri-PV sideGapM", "Agri-PV Mindestabstand seitlich zwischen Tischen"},
        {"prefix and weather key", "Wetterquelle meteoDatabase", "Wetterquelle Meteorologische Datenbank"},
        {"German label", "Dachneigung", "Dachneigung"},
        {"German label with a small word", "Betriebskosten in % der Investition",
         "Betriebskosten in % der Investition"},
        // A one-letter symbol after a word belongs to the label.
        {"symbol after a word", "Faktor k", "Faktor k"},
        {"unit after a word", "Heizleistung kW", "Heizleistung kW"},
        {"unknown key stays", "fooBar", "fooBar"},
    };
    for (const Case& c : cases) EXPECT_EQ(refusalFieldName(c.given), c.shown) << c.name;
}

TEST(FieldLabels, PathTextNamesEveryStep) {
    // List positions count from 0 in the path but from 1 in the text, so 0 reads "Nr. 1" and 11
    // reads "Nr. 12".
    EXPECT_EQ(documentPathText("system.surfaces.0"), "Anlage › Dachflächen › Nr. 1");
    EXPECT_EQ(documentPathText("location.weather"), "Standort › Wetterdaten");
    EXPECT_EQ(documentPathText("planner.roofs.11"), "Belegungsplanung › Dachflächen › Nr. 12");
    // A step without a label is shown as its key, so the text never loses a step.
    EXPECT_EQ(documentPathText("unknownSection"), "unknownSection");
}

TEST(FieldLabels, HelpersNameTheFieldAndGroupTheirCounts) {
    // The label column holds either a path, which is looked up, or a finished label, which is
    // kept. A missing text gets the sentence about length, while a number or switch gets the
    // shorter one about type. The long texts are one character over their limit.
    const struct Case {
        const char* name;
        Json value;
        const char* label;
        std::size_t limit;
        const char* sentence;
    } cases[] = {
        {"long text", Json(std::string(2001, 'x')), "electricalDesign.gridOperator", 2000,
         "Zuständiger Netzbetreiber: Text mit höchstens 2.000 Zeichen erforderlich."},
        {"number for a text", Json(42), "moduleId", 2000, "Modul: Text erforderlich."},
        {"switch for a text", Json(true), "installer.email", 500, "E-Mail: Text erforderlich."},
        {"missing text", Json(), "Variantengruppe", 120,
         "Variantengruppe: Text mit höchstens 120 Zeichen erforderlich."},
        {"text within", Json("ok"), "installer.email", 500, ""},
        {"limit in the millions", Json(std::string(3145729, 'x')), "Logo/Bild", 3145728,
         "Logo/Bild: Text mit höchstens 3.145.728 Zeichen erforderlich."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sentenceOf([&] { requireTextMaxLength(c.value, c.label, c.limit); }), c.sentence) << c.name;
    }
    // The bounds are written the German way as well: 0.4 appears as "0,4".
    EXPECT_EQ(sentenceOf([] { requireNumberInRange(Json(0.5), "system.losses", Json(0), Json(0.4)); }),
              "Pauschale Systemverluste: gültige Zahl von 0 bis 0,4 erforderlich.");
    // The text has the shape of a date, but there is no month 13, so the value is checked too.
    EXPECT_EQ(sentenceOf([] { requireIsoDate(Json("2025-13-01"), "cabinetAssessment.date"); }),
              "Prüfdatum der Zählerschrankbewertung: gültiges Datum erforderlich.");
}
