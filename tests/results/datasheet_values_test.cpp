// Data sheet value suggestions: the five patterns with their German and
// English labels, letter case, signs, ambiguous numbers and the limits.
#include <gtest/gtest.h>

#include "results/analysis_workspace_store.hpp"
#include "results/datasheet_values.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// Each text holds one labelled number, so exactly one row has to come back, with the suggestion
// still unconfirmed and the reference passed as second argument stored as its source.
TEST(DatasheetValues, FindsLabelledNumbers) {
    struct Case {
        const char* name;
        const char* text;
        const char* field;
        double value;
    };
    // The two coefficient texts also contain "Pmax", yet they must not produce a power row as
    // well. The German one is written with the typographic minus U+2212 instead of the ASCII
    // hyphen, and both have to yield a negative number. Values stay in the unit of the sheet, so
    // −0,35 %/K is stored as -0.35 and converted only on adoption.
    const Case cases[] = {
        {"colon and W", "Pmax: 405 W", "modulePowerWp", 405.0},
        {"German label and Wp", "Nennleistung 405 Wp", "modulePowerWp", 405.0},
        {"lower case", "pmax 405 w", "modulePowerWp", 405.0},
        {"voc with comma", "Leerlaufspannung = 37,4 V", "voc", 37.4},
        {"isc with point", "Isc 13.9 A", "isc", 13.9},
        {"minus sign", "Temperaturkoeffizient Pmax −0,35 %/K", "gammaPct", -0.35},
        {"English coefficient", "Temperature Coefficient (Pmax): -0.37 %/°C", "gammaPct", -0.37},
        {"export power", "Wirkleistungsgrenze: 1000 kW", "exportKw", 1000.0},
    };
    for (const Case& c : cases) {
        const Json rows = extractDatasheetValues(c.text, "Datenblatt S. 2");
        // ASSERT ends the test here, because the checks below index the first row and would read
        // past an empty array.
        ASSERT_EQ(rows.size(), 1u) << c.name;
        EXPECT_EQ(rows[0]["field"], c.field) << c.name;
        EXPECT_DOUBLE_EQ(rows[0]["value"].get<double>(), c.value) << c.name;
        // The quote runs from the label through the unit. It equals the whole input here because
        // the texts have nothing before or after the match.
        EXPECT_EQ(rows[0]["quote"], c.text) << c.name;
        EXPECT_EQ(rows[0]["confirmed"], false) << c.name;
        EXPECT_EQ(rows[0]["ambiguous"], false) << c.name;
        EXPECT_EQ(rows[0]["source"], "Datenblatt S. 2") << c.name;
    }
}

TEST(DatasheetValues, AmbiguousNumbersAndRepeatedLabels) {
    // "1.000" may mean one or one thousand, so no row is suggested. The same label with "1000 kW"
    // is accepted in the table above.
    EXPECT_TRUE(extractDatasheetValues("Wirkleistungsgrenze: 1.000 kW", "Netzbetreiber").empty());
    const Json rows =
        extractDatasheetValues("Typ A Voc 37,1 V | Typ B Voc 37,5 V | Typ C Voc 38,0 V\nPmax 400 W", " Blatt ");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0]["field"], "modulePowerWp");  // pattern order before text order
    EXPECT_EQ(rows[0]["ambiguous"], false);
    // Ambiguity is judged per field: three Voc values mark each other, while the single Pmax keeps
    // false.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(rows[i]["field"], "voc");
        EXPECT_EQ(rows[i]["ambiguous"], true);
    }
    // Within one field the rows follow the text, so 38,0 of Typ C comes last.
    EXPECT_EQ(rows[3]["value"].get<double>(), 38.0);
    EXPECT_EQ(rows[1]["source"], " Blatt ");  // as passed
    EXPECT_EQ(rows[0]["label"], "Modulleistung Wp");
}

TEST(DatasheetValues, RefusesBlankReferenceLongTextAndTooManyRows) {
    const char* needed = "Quelltext bis 200.000 Zeichen und Dokumentreferenz erforderlich.";
    // Two spaces count as no reference, although a padded reference such as " Blatt " is accepted
    // and kept with its spaces.
    EXPECT_EQ(sentenceOf([] { extractDatasheetValues("Pmax 400 W", "  "); }), needed);
    EXPECT_EQ(sentenceOf([] { extractDatasheetValues(std::string(200001, 'x'), "Blatt"); }), needed);
    // The length limit is inclusive. An empty sentence stands for a call that went through.
    EXPECT_EQ(sentenceOf([] { extractDatasheetValues(std::string(200000, 'x'), "Blatt"); }), "");
    // "ä" is one character: 200,000 of them pass although they take 400,000 bytes.
    std::string umlauts;
    for (int i = 0; i < 200000; ++i) umlauts += "\xC3\xA4";
    EXPECT_EQ(sentenceOf([&] { extractDatasheetValues(umlauts, "Blatt"); }), "");
    std::string many;
    // 101 hits of 11 characters make 1,111 characters, far below the length limit, so it is the
    // number of rows that gets refused.
    for (int i = 0; i < 101; ++i) many += "Isc 9,5 A; ";
    EXPECT_EQ(sentenceOf([&] { extractDatasheetValues(many, "Blatt"); }),
              "Zu viele Treffer; betreffendes Datenblattmodell eingrenzen.");
}

TEST(DatasheetValues, ConfirmingARowCopiesTheRecord) {
    const Json record = Json::object({{"source", "Blatt"}, {"rows", extractDatasheetValues("Isc 9,5 A", "Blatt")}});
    const Json changed = suggestionRecordWithConfirmed(record, 0, true);
    EXPECT_EQ(changed["rows"][0]["confirmed"], true);
    EXPECT_EQ(record["rows"][0]["confirmed"], false);
    // Index 5 lies beyond the only row. The record comes back unchanged and nothing is thrown.
    EXPECT_EQ(canonicalJson(suggestionRecordWithConfirmed(record, 5, true)), canonicalJson(record));
}

}  // namespace
}  // namespace vantero

namespace vantero {
namespace {

// Stands in for the workspace host: writes really change the project, and the paths are logged in
// call order so that a test can check both what was written and that a refusal wrote nothing.
class FakeHost final : public AnalysisWorkspaceHost {
public:
    Json project = Json::parse(R"({"schemaVersion": 26, "system": {}})");
    std::vector<std::string> paths;
    const Json& currentProject() const override { return project; }
    void setProjectField(const std::string& path, Json value) override {
        paths.push_back(path);
        setValueAtPath(project, path, std::move(value));
    }
};

// The indexes count rows in pattern order, not in text order. The record's own source "Blatt"
// differs from the row source "Blatt 3" on purpose, which lets a test tell which of them is
// adopted.
Json confirmedRecord(const std::string& text, std::initializer_list<std::size_t> confirmed) {
    Json record = Json::object({{"source", "Blatt"}, {"rows", extractDatasheetValues(text, "Blatt 3")}});
    // Every call returns a changed copy, so the result must be assigned back for the confirmations
    // to add up.
    for (std::size_t index : confirmed) record = suggestionRecordWithConfirmed(record, index, true);
    return record;
}

TEST(DatasheetAdoption, StoresGammaUnconfirmedAndOnlyTheTwoFields) {
    FakeHost host;
    const Json record =
        confirmedRecord("Pmax 405 W, Temperaturkoeffizient Pmax −0,35 %/K, Einspeiseleistung 7,5 kW", {0, 1, 2});
    // Three rows are confirmed but two are counted, since the module power is not carried over
    // into the project.
    EXPECT_EQ(applyConfirmedDatasheetValues(host, record), 2);
    EXPECT_EQ(host.paths, (std::vector<std::string>{"system.pvResponse", "electricalDesign"}));
    const Json& response = host.project["system"]["pvResponse"];
    // −0,35 %/K divided by 100 gives -0.0035 per kelvin.
    EXPECT_DOUBLE_EQ(response["gammaP"].get<double>(), -0.0035);
    // Confirming the suggestion does not confirm the stored response; that flag starts again at
    // false.
    EXPECT_EQ(response["confirmed"], false);
    EXPECT_EQ(response["source"], "Blatt 3");
    EXPECT_DOUBLE_EQ(host.project["electricalDesign"]["exportKw"].get<double>(), 7.5);
    EXPECT_TRUE(adoptedDatasheetValuesText(2).starts_with("2 Temperatur-/Anschlussangaben übernommen. "));
}

TEST(DatasheetAdoption, Refusals) {
    FakeHost host;
    EXPECT_EQ(sentenceOf([&] {
                  // Rows 0 and 2 are both Voc. The field is not among those adopted, yet two
                  // confirmed values for it still stop the adoption.
                  applyConfirmedDatasheetValues(host, confirmedRecord("Voc 37 V, Voc 38 V, Voc 39 V", {0, 2}));
              }),
              "Pro Feld genau einen zutreffenden Wert bestätigen.");
    EXPECT_EQ(applyConfirmedDatasheetValues(host, confirmedRecord("Pmax 405 W", {0})), 0);
    EXPECT_EQ(applyConfirmedDatasheetValues(host, confirmedRecord("Pmax 405 W", {})), 0);
    EXPECT_EQ(sentenceOf([&] {
                  // 1,5 %/K becomes 0.015 per kelvin, above the upper bound of 0.
                  applyConfirmedDatasheetValues(host, confirmedRecord("gamma Pmax 1,5 %/K", {0}));
              }),
              "Gamma 1/K: gültige Zahl von −0,01 bis 0 erforderlich.");
    // One host served all the calls above, so an empty log proves that the refusals came before
    // the first write.
    EXPECT_TRUE(host.paths.empty());
}

}  // namespace
}  // namespace vantero
