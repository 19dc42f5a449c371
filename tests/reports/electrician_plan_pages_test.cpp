// The electrician plan page groups and the two plan PDFs: refusals, the
// connection, cabinet, cable and study texts in the saved bytes, paper
// sizes and ink.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "design/electrician_plan_defaults.hpp"
#include "document/format_error.hpp"
#include "electrician_plan/single_line_settings.hpp"
#include "exports/document_builders.hpp"
#include "parks/electrical_studies.hpp"
#include "reports/electrician_plan_pages.hpp"
#include "reports/report_fixture.hpp"
#include "reports/report_theme.hpp"
#include "support/park_sheet_fixtures.hpp"
#include "support/rooftop_sheet_projects.hpp"

namespace vantero {
namespace {

using testing_support::boldFontBytes;
using testing_support::joined;
using testing_support::pageTexts;
using testing_support::popplerOutput;
using testing_support::regularFontBytes;

// Regular comes first and bold second, the same order in which buildReportTheme takes them.
ExportFonts fonts() { return {regularFontBytes(), boldFontBytes()}; }

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// VANTERO_PLAN_PDF_DIR keeps each built file there, to look at its pages.
void keepForLooking(const std::string& pdf, const std::string& name) {
    // Without the variable getenv returns null and nothing is written. The stream is a temporary,
    // so the file is flushed and closed at the end of the statement; a later run with the same
    // name overwrites it.
    if (const char* dir = std::getenv("VANTERO_PLAN_PDF_DIR"))
        std::ofstream(std::string(dir) + "/" + name + ".pdf", std::ios::binary) << pdf;
}

// The fixtures store only what they change; a stored plan holds the whole
// record, as the plan editor writes it.
Json withPlan(Json project) {
    // Starts from the defaults and lays the fixture's values over them. The replacement is per
    // top-level key: a nested object in the fixture displaces the whole default object, with no
    // deeper merging.
    Json design = defaultElectricalDesign();
    for (const auto& [key, value] : project["electricalDesign"].items()) design[key] = value;
    project["electricalDesign"] = design;
    // Has to follow the line above, because the settings are read from the project and should see
    // the merged design.
    project["electricalDesign"]["singleLine"] = readSingleLineSettings(project);
    project["meta"] = Json::object({{"customerName", "Familie Berg"}, {"projectNo", "2027-017"}});
    project["installer"] = Json::object({{"name", "Sonnenbau GmbH"}});
    return project;
}

Json rooftop() { return withPlan(rooftop_sheet_projects::fixtureProject("rooftop-lv-open")); }

// Turns a refusal into its sentence, so tables can compare plain strings. Only FormatError is
// caught; another exception escapes and fails the test. The bracketed text stands for a run that
// was not refused and matches none of the expected sentences.
std::string sentenceOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const FormatError& e) {
        return e.what();
    }
    return "(keine Ablehnung)";
}

TEST(ElectricalPlanPdfs, Refusals) {
    Json notSelected = rooftop();
    notSelected["electricalDesign"]["enabled"] = false;
    Json invalid = rooftop();
    invalid["electricalDesign"]["voltageLevel"] = "hv";
    // An unknown profile or paper gives the first sentence, a plan that is not selected the
    // second. The first case below breaks both rules and expects this one, which pins that the
    // export choice is checked before the project.
    const std::string choice = "Exportauswahl des Schaltplans ungültig.";
    const std::string scope = "Elektrikerplan zuerst als optionalen Planungsposten auswählen.";
    const struct {
        const char* name;
        // The lambdas capture the projects above by reference, so they must run within this test,
        // as the loop below does.
        std::function<void()> run;
        std::string sentence;
    } cases[] = {
        {"profile x, plan not selected", [&] { buildSingleLineExportPdf(notSelected, "x", "auto", fonts()); }, choice},
        {"paper a4", [&] { buildSingleLineExportPdf(rooftop(), "full", "a4", fonts()); }, choice},
        {"single line not selected", [&] { buildSingleLineExportPdf(notSelected, "full", "auto", fonts()); }, scope},
        {"single line invalid", [&] { buildSingleLineExportPdf(invalid, "plans", "a3", fonts()); },
         "Anschlussebene unbekannt."},
        {"pre-planning not selected", [&] { buildElectricalPrePlanningPdf(notSelected, fonts()); }, scope},
        {"pre-planning invalid", [&] { buildElectricalPrePlanningPdf(invalid, fonts()); }, "Anschlussebene unbekannt."},
    };
    for (const auto& c : cases) EXPECT_EQ(sentenceOf(c.run), c.sentence) << c.name;

    // The page function is also called directly, because it refuses with its own sentence instead
    // of the export builders' one. Both refused calls use this one document, and it must still
    // have no pages at the end.
    PdfDocument document(buildReportTheme(regularFontBytes(), boldFontBytes()), DocumentInfo{});
    EXPECT_EQ(sentenceOf([&] { addElectricianPlanPages(document, notSelected, fonts()); }),
              "Elektrikerplan nicht ausgewählt.");
    Json badStatus = rooftop();
    // An unknown cabinet status shows up only in the pre-planning part, so this checks that the
    // input is refused before pages are added and not halfway through.
    badStatus["electricalDesign"]["cabinetAssessment"] = Json::object({{"status", "kaputt"}});
    EXPECT_THROW(addElectricianPlanPages(document, badStatus, fonts()), FormatError);
    EXPECT_TRUE(document.pages().empty());
}

TEST(ElectricalPlanPdfs, SingleLineExportTitleProfilesAndPaper) {
    const Json project = rooftop();
    const std::string full = buildSingleLineExportPdf(project, "full", "auto", fonts());
    const std::string overview = buildSingleLineExportPdf(project, "overview", "a3", fonts());
    keepForLooking(overview, "single-line-overview-a3");
    const std::string info = popplerOutput(full, "pdfinfo {}");
    EXPECT_TRUE(has(info, "Einpoliger Schaltplan - Netzbetreiber")) << info;
    // Compares the two profiles with each other instead of fixed page counts, so a new section in
    // the full plan does not break the test.
    EXPECT_LT(pageTexts(overview).size(), pageTexts(full).size());
    // With paper a3 the first (diagram) page is A3 landscape.
    const std::string sizes = popplerOutput(overview, "pdfinfo -f 1 -l 1 {}");
    EXPECT_TRUE(has(sizes, "1190.55 x 841.89")) << sizes;
    // The number of pages with ink must equal the number of pages, so no blank page may slip in.
    EXPECT_EQ(testing_support::inkedPageCount(overview), static_cast<int>(pageTexts(overview).size()));
}

TEST(ElectricalPlanPdfs, PrePlanningRooftopGroups) {
    Json project = rooftop();
    Json& design = project["electricalDesign"];
    // Zero counts as not entered and prints as "offen", while 12.5 below prints as "12,50 kW".
    design["connectionKw"] = 0;
    design["exportKw"] = 12.5;
    design["tabSource"] = "TAB Westnetz";
    // A date with only year and month is printed as stored; there is no day from which to form a
    // German date.
    design["tabDate"] = "2026-04";
    // An empty list still gives the cable section with a sentence saying that none are planned.
    // The missing studies, in contrast, drop their section and its heading altogether.
    design["cables"] = Json::array();
    design.erase("studies");
    const std::string pdf = buildElectricalPrePlanningPdf(project, fonts());
    keepForLooking(pdf, "pre-planning-rooftop");
    const std::vector<std::string> pages = pageTexts(pdf);
    const std::string all = joined(pages);
    EXPECT_TRUE(has(popplerOutput(pdf, "pdfinfo {}"), "Elektrische Vorplanung"));
    for (const char* text :
         {"Vorhandener Zählerschrank", "Noch nicht geprüft", "Anschluss, Schränke und Anforderungen",
          "TAB / Stand: TAB Westnetz · 2026-04", "Bezugsleistung: offen · Einspeiseleistung: 12,50 kW",
          "Leitungsliste und Teilprüfungen", "Noch keine Leitungen geplant.",
          "Für diese Planung erfolgt keine automatische Übernahme der Leitungsverluste in den Jahresertrag.",
          "Fachliche Grundlagen", "TAR Niederspannung / Kundenanlage", "Berechnungsgrundlage Spannungsfall",
          "Sonnenbau GmbH · 2027-017 · Familie Berg", "Netzsystem: offen", "Station/Transformator: offen",
          "Quellenrecherche 17.10.2026."})
        EXPECT_TRUE(has(all, text)) << text;
    // The research date may appear only in its German form, as expected in the list above, never
    // in the ISO form.
    EXPECT_FALSE(has(all, "2026-10-17"));
    EXPECT_FALSE(has(all, "Schutz- und Netzstudien"));
    EXPECT_FALSE(has(all, "Im Parkmodell"));
    // The footer counts the plan pages before the own groups.
    const std::string last = "Elektrische Vorplanung · Seite " + std::to_string(pages.size()) + " / " +
                             std::to_string(pages.size());
    EXPECT_TRUE(has(pages.back(), last)) << pages.back();
    // The first page belongs to the plan and carries that part's footer, although the page total
    // on the last page counts it.
    EXPECT_FALSE(has(pages.front(), "Elektrische Vorplanung · Seite"));
    EXPECT_EQ(testing_support::inkedPageCount(pdf), static_cast<int>(pages.size()));
    const std::string sizes = popplerOutput(pdf, "pdfinfo -f " + std::to_string(pages.size()) + " -l " +
                                                     std::to_string(pages.size()) + " {}");
    // Width before height: the added pages are A4 portrait, whereas the plan's own text sections
    // are landscape.
    EXPECT_TRUE(has(sizes, "595.276 x 841.89")) << sizes;
}

TEST(ElectricalPlanPdfs, CabinetReplacementReasonOnlyForReplace) {
    for (const char* status : {"retrofit", "replace"}) {
        SCOPED_TRACE(status);
        Json project = rooftop();
        // Both runs store the same record, including the replacement reason, so the status alone
        // decides whether the reason is printed. Empty measures drop their label as well.
        project["electricalDesign"]["cabinetAssessment"] =
            Json::object({{"status", status}, {"reasons", Json::array({"space"})}, {"findings", "Kein Platz für SLS"}, {"measures", ""},
                          {"replacementReason", "Schrank nicht TAB-konform"}, {"source", ""}, {"reviewer", "M. Roth"}, {"date", ""}, {"stamp", ""}});
        const std::string all = joined(pageTexts(buildElectricalPrePlanningPdf(project, fonts())));
        EXPECT_TRUE(has(all, "Befund: Kein Platz für SLS"));
        EXPECT_TRUE(has(all, "Prüfende Fachkraft: M. Roth"));
        EXPECT_FALSE(has(all, "Maßnahmen:"));
        const bool replace = std::string(status) == "replace";
        // Each check compares presence with the expected truth value, so the texts are required
        // for "replace" and forbidden for "retrofit".
        EXPECT_EQ(has(all, "Austausch erforderlich"), replace);
        EXPECT_EQ(has(all, "Warum eine Nachrüstung nicht ausreicht: Schrank nicht TAB-konform"), replace);
    }
}

TEST(ElectricalPlanPdfs, CablesAndStudiesOfAPark) {
    Json project = withPlan(park_sheet_fixtures::fourStationMarketPark());
    Json& design = project["electricalDesign"];
    Json cable = newCableRecord("k1");
    cable["name"] = "Kabel 1";
    cable["from"] = "Station 1";
    cable["to"] = "Übergabe";
    cable["voltage"] = 20000.0;
    cable["current"] = 30.0;
    // This cable holds its data in a segment and is given no start or end here, so only its name
    // and the separator after it are checked.
    Json segmented = newCableRecord("k2");
    segmented["name"] = "Kabel 2";
    segmented["segments"] = Json::array({Json{{"length", 30.0}, {"section", 10.0}, {"temperature", 20.0},
                                              {"r20OhmKm", 1.0}, {"reactance", 0.1}, {"izBase", 100.0},
                                              {"temperatureFactor", 1.0}, {"groupFactor", 0.5},
                                              {"installationFactor", 1.0}, {"parallel", 1},
                                              {"source", "Datenblatt"}, {"installation", "Erde"}}});
    design["cables"] = Json::array({cable, segmented});
    // Fault without source and protection without curves fail; the network
    // study still follows. 5.1324 Ω at 20 kV and 1000 kW puts the node at
    // 0.987 pu: V² − V + r·P = 0 with r·P = 0.987 · 0.013.
    Json studies = defaultElectricalStudies();
    studies["network"]["source"] = "Lastfall Mittag";
    // The factor 400 turns the per-unit resistance into ohms: 20 kV squared divided by 1 MW. So
    // 0.987 · 0.013 = 0.012831 becomes 5.1324 Ω, and the page must show 98,7 %.
    studies["network"]["branches"] = Json::array({Json::object(
        {{"id", "n1"}, {"parent", "grid"}, {"kv", 20.0}, {"rOhm", 0.987 * 0.013 * 400.0}, {"xOhm", 0.0},
         {"pKw", 1000.0}, {"qKvar", 0.0}, {"source", "Datenblatt"}})});
    design["studies"] = studies;
    const std::string pdf = buildElectricalPrePlanningPdf(project, fonts());
    keepForLooking(pdf, "pre-planning-park");
    const std::vector<std::string> pages = pageTexts(pdf);
    const std::string all = joined(pages);
    for (const char* text :
         {"Im Parkmodell fließen zugeordnete Leitungen außerdem mit ihren zeitabhängigen Strömen in die "
          "Energiebilanz ein.",
          "Kabel 1 · von Station 1 nach Übergabe", "20.000,0 V · 30,0 A", "Kabel 2 ·", "Eingaben ergänzen.",
          "Schutz- und Netzstudien", "Dreipoliger Kurzschluss", "OFFEN: Netz-/Trafodaten mit Quelle belegen.",
          "Zeitselektivität", "Radialer Lastfluss", "Quelle: Lastfall Mittag", "Netzbezug ", "n1 · ",
          " kV · 98,7 % · "})
        EXPECT_TRUE(has(all, text)) << text;
    // A failed study has to show its open point in words; the name of an exception type must not
    // reach the page.
    EXPECT_FALSE(has(all, "FormatException"));
    const std::size_t protection = all.find("Zeitselektivität");
    ASSERT_NE(protection, std::string::npos);
    // Searching from the protection heading onwards finds that study's own open point, not the one
    // of the short circuit before it. If there were none, find would return npos, the largest
    // value, and the comparison would fail.
    EXPECT_LT(all.find("OFFEN: ", protection), all.find("Radialer Lastfluss"));
    EXPECT_EQ(testing_support::inkedPageCount(pdf), static_cast<int>(pages.size()));
}

}  // namespace
}  // namespace vantero
