// The variant comparison document: its key figures, the assumptions lines
// and the finished landscape PDF as poppler-utils read it.
#include "reports/variant_comparison_pdf.hpp"

#include <gtest/gtest.h>

#include "exports/document_builders.hpp"
#include "report_fixture.hpp"
#include "results/variant_comparison_texts.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using namespace testing_support;

// Every figure is filled in whatever the price flag says. An unpriced row thus still carries a net
// present value and a payback time, and the texts have to hide them because of the flag, not
// because the numbers are absent.
Json variantRow(const std::string& name, bool priced, const Json& project) {
    return Json{{"id", name},          {"name", name},          {"project", project},   {"pricesComplete", priced},
                {"kwp", 9.9},          {"inverterKw", 8.2},     {"batteryKwh", 5},      {"invest", 18250.4},
                {"priceBasis", "net"}, {"pv", 9321.6},          {"selfConsumption", 0.3456},
                {"autarky", 0.512},    {"gridImport", 2100.4},  {"feed", 6000},         {"npv", -1234},
                {"payback", 11.25},    {"horizon", 20},         {"source", "PVGIS 5.3"}};
}

// The street is left empty on purpose for the address line, which the PDF test expects to read
// "Familie Berg · Ulm" with a single separator.
Json customerProject() {
    return parseJson(R"({"meta":{"customerName":"Familie Berg","customerStreet":"","customerCity":"Ulm"},
        "economics":{"loanRate":0.04}})");
}

ExportFonts fonts() { return {regularFontBytes(), boldFontBytes()}; }

const Json kInstaller = Json{{"name", "Sonnenbau GmbH"}, {"city", "Ulm"}, {"logo", ""}};

std::vector<std::string> labelsOf(const Json& rows) {
    std::vector<std::string> labels;
    for (const auto& line : variantComparisonLines(rows, ComparisonForm::Document)) labels.push_back(line.label);
    return labels;
}

// Returns a readable marker when the label doesn't exist, so a renamed line shows up in the failed
// comparison. An index beyond the cells throws through at().
std::string cellOf(const Json& rows, const std::string& label, std::size_t index) {
    for (const auto& line : variantComparisonLines(rows, ComparisonForm::Document)) {
        if (line.label == label) return line.cells.at(index);
    }
    return "no such line";
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(VariantComparisonPdf, KeyFiguresAndTheirTexts) {
    const Json project = customerProject();
    const Json unpriced = Json::array({variantRow("A", false, project), variantRow("B", false, project),
                                       variantRow("C", false, project)});
    // With no priced row at all, the lines "Kapitalwert" and "Amortisation" are left out
    // altogether. The order of the labels is part of the comparison.
    const std::vector<std::string> twelve = {
        "PV-Leistung", "AC-Leistungsgrenze", "Speicher nutzbar", "Investition", "Preisbasis",
        "Ertrag im ersten Jahr", "Eigenverbrauchsquote", "Autarkie", "Netzbezug im ersten Jahr",
        "Einspeisung im ersten Jahr", "Preisstatus", "Betrachtungszeitraum"};
    EXPECT_EQ(labelsOf(unpriced), twelve);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(cellOf(unpriced, "Preisstatus", k), "Preise offen");

    Json rows = Json::array({variantRow("A", true, project), variantRow("B", false, project)});
    // Zero here and the erased value in the second row have to read the same, "Nicht begrenzt". A
    // missing ratio, by contrast, becomes a dash.
    rows[0]["inverterKw"] = 0;
    rows[0].erase("selfConsumption");
    rows[1].erase("inverterKw");
    // One priced row is enough to bring both economic lines back, 12 + 2, and the unpriced row
    // then shows "Preise offen" in them.
    EXPECT_EQ(labelsOf(rows).size(), 14u);
    struct Case {
        const char* label;
        std::size_t row;
        std::string text;
    };
    // Ratios are stored as parts of one, so 0.3456 reads 34,6 %. The payback of 11.25 is an exact
    // tie and rounds up to 11,3.
    const Case cases[] = {
        {"PV-Leistung", 0, "9,90 kWp"},
        {"AC-Leistungsgrenze", 0, "Nicht begrenzt"},
        {"AC-Leistungsgrenze", 1, "Nicht begrenzt"},
        {"Speicher nutzbar", 0, "5 kWh"},
        {"Investition", 0, "18.250 €"},
        {"Preisbasis", 0, "Netto"},
        {"Ertrag im ersten Jahr", 0, "9.322 kWh"},
        {"Eigenverbrauchsquote", 0, "–"},
        {"Eigenverbrauchsquote", 1, "34,6 %"},
        {"Autarkie", 1, "51,2 %"},
        {"Netzbezug im ersten Jahr", 0, "2.100 kWh"},
        {"Preisstatus", 0, "Vollständig bestätigt"},
        {"Kapitalwert", 0, "−1.234 €"},
        {"Kapitalwert", 1, "Preise offen"},
        {"Amortisation", 0, "11,3 Jahre"},
        {"Amortisation", 1, "Preise offen"},
        {"Betrachtungszeitraum", 1, "20 Jahre"},
    };
    for (const Case& c : cases) EXPECT_EQ(cellOf(rows, c.label, c.row), c.text) << c.label << " " << c.row;
    // In a row with complete prices, a missing payback means that the investment isn't recovered
    // within the horizon, so the text must not say that prices are open.
    rows[0].erase("payback");
    rows[1]["inverterKw"] = 8.2;
    EXPECT_EQ(cellOf(rows, "Amortisation", 0), "Nicht im Zeitraum");
    EXPECT_EQ(cellOf(rows, "AC-Leistungsgrenze", 1), "8,20 kW");
}

TEST(VariantComparisonPdf, AssumptionsLineOfARow) {
    Json row = variantRow("Süd", true, Json::object());
    EXPECT_EQ(describeVariantAssumptions(row), "Süd: PVGIS 5.3. Keine zusätzliche geometrische Verschattung aktiviert.");
    row.erase("source");
    // The loss is a fraction, and 0.0345 appears as 3,5 %. With the source erased, the sentence
    // falls back to the stored site data.
    row["shading"] = Json{{"lossFraction", 0.0345}};
    EXPECT_EQ(describeVariantAssumptions(row),
              "Süd: Hinterlegte Standortdaten. Geometrischer Abschlag vor AC-Begrenzung: 3,5 %.");
    // An empty shading object still counts as shading, with a dash for the unknown loss. Only a
    // row without the key gets the sentence that none is activated, as in the first check.
    row["shading"] = Json::object();
    EXPECT_EQ(describeVariantAssumptions(row),
              "Süd: Hinterlegte Standortdaten. Geometrischer Abschlag vor AC-Begrenzung: –.");
}

TEST(VariantComparisonPdf, TwoToFourRowsWithProjects) {
    const Json project = customerProject();
    Json rows = Json::array({variantRow("A", false, project)});
    EXPECT_EQ(sentenceOf([&] { buildVariantComparisonPdf(rows, kInstaller, fonts()); }), kTwoToFourCalculatedVariants);
    // Adding four names to the one row gives five, so the two checks sit just outside both ends of
    // the allowed range of two to four.
    for (const char* name : {"B", "C", "D", "E"}) rows.push_back(variantRow(name, false, project));
    EXPECT_EQ(sentenceOf([&] { buildVariantComparisonPdf(rows, kInstaller, fonts()); }), kTwoToFourCalculatedVariants);
    // An object in place of a list gets the same sentence as a wrong number of rows.
    EXPECT_EQ(sentenceOf([&] { buildVariantComparisonPdf(Json::object(), kInstaller, fonts()); }),
              kTwoToFourCalculatedVariants);
    Json noProject = Json::array({variantRow("A", false, project), variantRow("B", false, project)});
    // The number of rows is valid here, so the failure must name the missing project instead. The
    // null stands in the second row, which shows that the check doesn't stop at the first.
    noProject[1]["project"] = nullptr;
    EXPECT_EQ(sentenceOf([&] { buildVariantComparisonPdf(noProject, kInstaller, fonts()); }), kVariantWithoutProject);
}

TEST(VariantComparisonPdf, LandscapeDocumentWithAssumptionsOnThePageAfterTheTable) {
    const Json project = customerProject();
    // Starts as a copy, so only the fields changed below can be reported as different from the
    // first row. The loan rate leads to "Finanzierung" and the location to "Standort"; the
    // catalogue draft must not add an entry to that list.
    Json other = project;
    other["economics"]["loanRate"] = 0.05;
    other["location"] = Json{{"lat", 48.4}};
    other["catalogDraft"] = Json{{"items", Json::array()}};
    Json rows = Json::array({variantRow("Süd", true, project), variantRow("Ost-West", false, other)});
    rows[1]["shading"] = Json{{"lossFraction", 0.021}};
    const std::string pdf = buildVariantComparisonPdf(rows, kInstaller, fonts());

    const std::string info = popplerOutput(pdf, "pdfinfo {}");
    EXPECT_TRUE(contains(info, "Title:           Vantero - Anlagenvarianten")) << info;
    EXPECT_TRUE(contains(info, "Author:          Vantero")) << info;
    EXPECT_TRUE(contains(info, "Creator:         Vantero Native")) << info;
    // A4 on its side: 297 × 210 mm at 72 points per inch.
    EXPECT_TRUE(contains(info, "Page size:       841.89 x 595.276 pts (A4)")) << info;
    EXPECT_TRUE(contains(info, "Pages:           2")) << info;

    // The layout option keeps the table's columns side by side, and the page range limits the text
    // to page one, so the checks below also prove on which page a part stands.
    const std::string first = popplerOutput(pdf, "pdftotext -layout -f 1 -l 1 {} -");
    for (const char* part : {"Sonnenbau GmbH", "Vantero · Variantenvergleich", "Ihre Anlagenvarianten im Vergleich",
                             "Familie Berg · Ulm", "Mittleres Szenario; Eigenverbrauchsquote",
                             "Kennzahl", "Ost-West", "9,90 kWp", "Kapitalwert", "Preise offen", "Planungsprognose · "}) {
        EXPECT_TRUE(contains(first, part)) << part << "\n" << first;
    }
    // The empty street must not leave a second separator behind.
    EXPECT_FALSE(contains(first, "Familie Berg ·  · Ulm"));
    // The assumptions have to start on the page after the table, even if page one has room left.
    EXPECT_FALSE(contains(first, "Annahmen und Datenstand"));

    const std::string second = popplerOutput(pdf, "pdftotext -f 2 -l 2 {} -");
    for (const char* part : {"Annahmen und Datenstand",
                             "Ost-West: Bisheriger Kostenansatz.",
                             "Abweichende Annahmen: Standort, Finanzierung.",
                             "Süd: PVGIS 5.3. Keine zusätzliche geometrische Verschattung aktiviert.",
                             "Geometrischer Abschlag vor AC-Begrenzung: 2,1 %.",
                             "Die Werte sind Modellprognosen"}) {
        EXPECT_TRUE(contains(second, part)) << part << "\n" << second;
    }
    // The remark about the cost basis belongs to the second variant alone.
    EXPECT_FALSE(contains(second, "Süd: Bisheriger Kostenansatz"));
    // pdftotext drops the blanks around the slash of "1 / 2".
    EXPECT_TRUE(contains(first, "1/2") || contains(first, "1 / 2"));
    EXPECT_TRUE(contains(second, "2/2") || contains(second, "2 / 2"));
}

}  // namespace
}  // namespace vantero
