/*
 * Checks the analysis section as a whole: its default records, reading and replacing one record
 * beside others, the order in which the records are validated, and the field rules of the diode
 * study and the source draft. The two field tables share Case and checkCase, which change one
 * value in a copy of a base record. Their callbacks wrap the result with sectionWith, so each rule
 * is reached through validateAnalysisWorkspace. An empty sentence means the record was accepted.
 */
#include <functional>

#include <gtest/gtest.h>

#include "results/analysis_workspace.hpp"
#include "results/project_dossier.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

std::string checkSection(const Json& section) {
    return sentenceOf([&] { validateAnalysisWorkspace(section); });
}

// The section holds just its version and this one record, so a refusal must come from the record.
Json sectionWith(const char* key, Json record) {
    Json section = defaultAnalysisWorkspace();
    section[key] = std::move(record);
    return section;
}

// Applies a JSON path step by step ("a.b.0.c") and writes the value.
void put(Json& root, const std::string& path, Json value) { setValueAtPath(root, path, std::move(value)); }

struct Case {
    const char* path;  // inside the record; "" replaces the record itself
    Json value;
    const char* sentence;
};

// Takes the validator as a function because the record under test has to be put under a different
// key in each table. The base is copied, so cases do not influence one another.
std::string checkCase(const Json& base, const Case& c, const std::function<void(const Json&)>& validate) {
    Json record = base;
    if (std::string(c.path).empty()) {
        record = c.value;
    } else {
        put(record, c.path, c.value);
    }
    return sentenceOf([&] { validate(record); });
}

// The defaults are compared as written text, which also fixes the key order and the number form:
// 25.0 stays a floating-point value and sections stays the integer 3.
TEST(AnalysisWorkspace, DefaultsAreFreshAndValid) {
    EXPECT_EQ(writeJson(defaultAnalysisWorkspace()), R"({"version":1})");
    EXPECT_EQ(writeJson(defaultDiodeStudy()),
              R"({"source":"","object":"","temperature":25.0,"sections":3,"irradiances":[],)"
              R"("module":{"il":null,"io":null,"rs":null,"rsh":null,"a":null,"alpha":null,"bypass":null}})");
    EXPECT_EQ(writeJson(defaultOptimizationJob()),
              R"({"version":1,"budget":0.0,"maxAcKw":0.0,"maxClippingPercent":100.0,"minAutarkyPercent":0.0,)"
              R"("source":"","confirmed":false,"inverters":[],"storage":[]})");
    EXPECT_EQ(writeJson(defaultRouteStudy()),
              R"({"version":1,"confirmed":false,"source":"","gridNode":"","collectorNode":"","nodes":[],)"
              R"("edges":[],"stations":[],"blocks":[]})");

    // All defaults together form a valid section, even though sources are blank and nothing is
    // confirmed.
    Json full = defaultAnalysisWorkspace();
    full["diode"] = defaultDiodeStudy();
    full["optimization"] = defaultOptimizationJob();
    full["routing"] = defaultRouteStudy();
    full["journal"] = defaultProjectDossier();
    EXPECT_EQ(checkSection(full), "");
    EXPECT_EQ(checkSection(nullptr), "");
    // The same default route study is refused in strict mode, because confirmed is false and the
    // source is empty.
    EXPECT_EQ(sentenceOf([] { validateRouteStudy(defaultRouteStudy(), true); }),
              "Zulässige Korridore, Standortflächen, Bezugssystem und Kosten bestätigen.");
}

TEST(AnalysisWorkspace, ReaderFallsBackToDefaultAndWriterKeepsOtherRecords) {
    const Json bare = Json::object({{"meta", Json::object()}});
    EXPECT_EQ(writeJson(readAnalysisWorkspace(bare)), R"({"version":1})");
    Json project = bare;
    project["analysisWorkspace"] = sectionWith("routing", defaultRouteStudy());
    // Comparing addresses proves that the stored section is returned by reference, not as an equal
    // copy.
    EXPECT_EQ(&readAnalysisWorkspace(project), &project["analysisWorkspace"]);

    // The writer returns a new section and leaves the project alone; storing the result is up to
    // the caller, as the last check of this test shows.
    const Json written = analysisWorkspaceWithRecord(project, "diode", defaultDiodeStudy());
    EXPECT_TRUE(written.contains("routing"));
    EXPECT_TRUE(written.contains("diode"));
    EXPECT_FALSE(project["analysisWorkspace"].contains("diode"));
}

// The records are broken from the last checked to the first, and earlier faults stay in place.
// Each added fault must therefore take over the sentence from the one before, which proves the
// order pair by pair.
TEST(AnalysisWorkspace, SectionRulesInOrder) {
    // The first broken record decides: journal before operation before
    // optimisation before routing before diode before suggestions.
    Json broken = defaultAnalysisWorkspace();
    broken["sourceDraft"] = Json::object();
    EXPECT_EQ(checkSection(broken), "Quellvorschläge ungültig.");
    broken["diode"] = Json::object();
    EXPECT_EQ(checkSection(broken), "Diodenstudie ungültig.");
    broken["routing"] = Json::object({{"version", 2}});
    EXPECT_EQ(checkSection(broken), "Trassenstudie ungültig.");
    broken["optimization"] = Json::object();
    EXPECT_EQ(checkSection(broken), "Optimierungsauftrag ungültig.");
    broken["operation"] = Json::object();
    EXPECT_EQ(checkSection(broken), "Betriebsdatenformat ungültig.");
    broken["journal"] = Json::object();
    EXPECT_EQ(checkSection(broken), "Projektakte ungültig.");
    // The version outranks all record faults collected so far, and a section that is not an object
    // gets the same sentence.
    broken["version"] = 2;
    EXPECT_EQ(checkSection(broken), "Analysebereich ungültig.");
    EXPECT_EQ(checkSection(Json::array()), "Analysebereich ungültig.");
}

TEST(AnalysisWorkspace, DiodeStudyRules) {
    // 1200 irradiances are the most a study may hold, and 1201 are refused with the general
    // sentence for a malformed study, not with the one for a single value.
    Json irradiances1200 = Json::array();
    for (int k = 0; k < 1200; ++k) irradiances1200.push_back(800.0);
    Json irradiances1201 = irradiances1200;
    irradiances1201.push_back(800.0);
    // For sections the value counts and not the JSON type: 24.0 is accepted as a whole number, 2.5
    // is refused although it lies between 1 and 24. The text "25" is not converted to a
    // temperature. The limit −50 itself is still allowed.
    const Case cases[] = {
        {"", Json::array(), "Diodenstudie ungültig."},
        {"module", nullptr, "Diodenstudie ungültig."},
        {"irradiances", Json::object(), "Diodenstudie ungültig."},
        {"irradiances", irradiances1201, "Diodenstudie ungültig."},
        {"irradiances", irradiances1200, ""},
        {"source", std::string(1501, 'q'), "Diodenquelle: Text mit höchstens 1.500 Zeichen erforderlich."},
        {"source", nullptr, "Diodenquelle: Text mit höchstens 1.500 Zeichen erforderlich."},
        {"object", std::string(501, 'o'), "Stringbezug: Text mit höchstens 500 Zeichen erforderlich."},
        {"temperature", 120.5, "Zelltemperatur °C: gültige Zahl von −50 bis 120 erforderlich."},
        {"temperature", "25", "Zelltemperatur °C: gültige Zahl von −50 bis 120 erforderlich."},
        {"temperature", -50, ""},
        {"sections", 2.5, "Teilstrings pro Modul: gültige Zahl von 1 bis 24 erforderlich."},
        {"sections", 25, "Teilstrings pro Modul: gültige Zahl von 1 bis 24 erforderlich."},
        {"sections", 24.0, ""},
        {"irradiances", Json::array({100, -1}), "Teilstring-Einstrahlung: gültige Zahl von 0 bis 2.000 erforderlich."},
        {"irradiances", Json::array({100, nullptr}),
         "Teilstring-Einstrahlung: gültige Zahl von 0 bis 2.000 erforderlich."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(checkCase(defaultDiodeStudy(), c,
                            [](const Json& diode) { validateAnalysisWorkspace(sectionWith("diode", diode)); }),
                  c.sentence)
            << c.path << " = " << writeJson(c.value);
    }
}

// The first case replaces the record by the unchanged draft and so confirms that the base is valid
// before single values are broken.
TEST(AnalysisWorkspace, SourceDraftRules) {
    const Json row = Json::object({{"field", "voc"},
                                   {"label", "Leerlaufspannung V"},
                                   {"value", 49.5},
                                   {"quote", "Voc 49,5 V"},
                                   {"source", "Datenblatt S. 2"},
                                   {"confirmed", false},
                                   {"ambiguous", true}});
    const Json draft = Json::object({{"source", "Datenblatt Rev. 3"}, {"rows", Json::array({row})}});
    Json rows101 = Json::array();
    for (int k = 0; k < 101; ++k) rows101.push_back(row);
    // A row that is the number 7 is not refused as a row; it gets the sentence for a missing field
    // text, the first field checked. Both flags must be real booleans, so null and "ja" lead to
    // the same sentence. With 101 rows the draft itself is refused.
    const Case cases[] = {
        {"", draft, ""},
        {"rows", rows101, "Quellvorschläge ungültig."},
        {"source", 3, "Dokumentreferenz: Text erforderlich."},
        {"rows.0", 7, "Datenblattfeld: Text mit höchstens 1.500 Zeichen erforderlich."},
        {"rows.0.label", nullptr, "Bezeichnung: Text mit höchstens 1.500 Zeichen erforderlich."},
        {"rows.0.quote", std::string(1501, 'x'), "Datenblattzitat: Text mit höchstens 1.500 Zeichen erforderlich."},
        {"rows.0.value", 1000000.5, "Quellwert: gültige Zahl von −10.000 bis 1.000.000 erforderlich."},
        {"rows.0.confirmed", nullptr, "Prüfstatus des Quellwerts fehlt."},
        {"rows.0.ambiguous", "ja", "Prüfstatus des Quellwerts fehlt."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(checkCase(draft, c,
                            [](const Json& d) { validateAnalysisWorkspace(sectionWith("sourceDraft", d)); }),
                  c.sentence)
            << c.path;
    }
    // The row's source is checked before its quote.
    Json both = draft;
    both["rows"][0]["source"] = 1;
    both["rows"][0]["quote"] = 1;
    EXPECT_EQ(checkSection(sectionWith("sourceDraft", both)), "Quelle: Text erforderlich.");
}

}  // namespace
}  // namespace vantero
