// The installation report and the mounting pre-planning: refusals, the
// shared and the report-only page groups, string rows, surface texts and
// the page frame, checked in the saved bytes with poppler.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "adopted_layout_fixture.hpp"
#include "design/electrical_inputs.hpp"
#include "design/electrician_plan_defaults.hpp"
#include "document/clock.hpp"
#include "electrician_plan/single_line_settings.hpp"
#include "document/format_error.hpp"
#include "exports/document_builders.hpp"
#include "report_fixture.hpp"
#include "support/park_sheet_fixtures.hpp"

namespace vantero {
namespace {

using testing_support::boldFontBytes;
using testing_support::joined;
using testing_support::pageTexts;
using testing_support::popplerOutput;
using testing_support::regularFontBytes;

ExportFonts fonts() { return {regularFontBytes(), boldFontBytes()}; }
Json catalog() { return Json::object({{"products", Json::array()}}); }
// The error count is passed apart from the issue list and is not derived from it, so a caller that
// adds an error has to raise both. The defaults describe a planning check without findings.
Json check(int errors = 0, Json issues = Json::array()) {
    return Json::object({{"issues", std::move(issues)}, {"errors", errors}, {"warnings", 0}});
}
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Writes the PDF just when the environment variable is set, so normal runs leave no files behind.
// The directory must already exist: the stream does not create it, and a failed write passes
// silently. Binary mode keeps the bytes unchanged.
void keepForLooking(const std::string& pdf, const std::string& name) {
    if (const char* dir = std::getenv("VANTERO_PLAN_PDF_DIR"))
        std::ofstream(std::string(dir) + "/" + name + ".pdf", std::ios::binary) << pdf;
}

// Returns the sentence of a refusal, or a marker text when run completes, so one comparison covers
// both outcomes. Exceptions other than FormatError are not caught and fail the calling test.
std::string sentenceOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const FormatError& e) {
        return e.what();
    }
    return "(keine Ablehnung)";
}

// Starts from a project with an adopted roof layout, which the mounting documents require.
// Installer name and project number come back in the page frame as "Sonnenbau GmbH · 2027-017".
Json baseProject() {
    Json project = testing_support::adoptedThreeRoofProject();
    project["installer"] = Json::object({{"name", "Sonnenbau GmbH"}});
    project["meta"]["customerName"] = "Familie Berg";
    project["meta"]["projectNo"] = "2027-017";
    return project;
}

// A current string design: string S1 on the first surface with the module
// indices 0 … 59.
Json withDesign(Json project) {
    Json indices = Json::array();
    for (int i = 0; i < 60; ++i) indices.push_back(i);
    // The length has to agree with the 60 module indices above. The string lies on surface 0, so
    // the other surfaces must print that they have no adopted string design.
    const Json string = Json::object({{"id", "S1"}, {"roofIndex", 0}, {"surface", "Dach a"}, {"length", 60},
                                      {"moduleIndices", indices}, {"vocCold", 812.4}, {"vmpHot", 540.2},
                                      {"vmpCold", 690.7}, {"isc", 13.95}, {"imp", 13.1}});
    // The fingerprint ties the design to the electrical inputs it was made for, and the report
    // calls a design current or outdated. Edits to those inputs therefore belong before the call
    // of withDesign, not after it.
    project["electrical"] = Json::object(
        {{"fingerprint", serializeElectricalInputs(project)},
         {"kwp", 25.8},
         {"options", Json::object({{"minCellTemp", -10}, {"maxCellTemp", 70}, {"currentFactor", 1.25},
                                   {"voltageFactor", 1.0}})},
         {"module", Json::object({{"name", "SW 430"}, {"electrical", Json::object({{"checkedAt", "2026-11-02"},
                                                                                   {"source", "Datenblatt SW"}})}})},
         {"selected", Json::object({{"units", 1},
                                    {"acKw", 20.0},
                                    {"inverter", Json::object({{"name", "WR 20"},
                                                               {"electrical", Json::object({{"checkedAt", "2026-10-01"},
                                                                                            {"source", "Datenblatt WR"}})}})},
                                    {"strings", Json::array({string})},
                                    {"warnings", Json::array({"Rückstrom prüfen."})}})}});
    project["system"]["inverterKw"] = 20.0;
    return project;
}

// Holds the time still for every test of this group, because the page header prints the date. Noon
// UTC gives 10.03.2025 in European time zones as well.
class InstallationReport : public ::testing::Test {
protected:
    // 2025-03-10T12:00:00Z
    FixedClock clock_{1741608000000000LL};
    // scoped_ is constructed from clock_, so clock_ must stay declared first. Members are built in
    // declaration order and destroyed in reverse, which ends the scope before the clock goes away.
    ScopedClock scoped_{clock_};
};

// The fourth argument selects the document: false builds the mounting pre-planning, true the full
// installation report. The former refuses an unfinished project, while the latter must accept the
// same project and state the gaps in its text.
TEST_F(InstallationReport, MountingRefusalsAndTheReportOfTheSameProjects) {
    Json noRoof = baseProject();
    noRoof["roof"] = nullptr;
    EXPECT_EQ(sentenceOf([&] { buildInstallationReportPdf(noRoof, catalog(), check(), false, fonts()); }),
              "Dachbelegung zuerst übernehmen.");
    // The count of 1 triggers the refusal here. The issue's title and detail are needed further
    // down, where the report prints them as "Wechselrichter: fehlt".
    const Json oneError = check(1, Json::array({Json::object({{"title", "Wechselrichter"}, {"detail", "fehlt"}})}));
    EXPECT_EQ(sentenceOf([&] { buildInstallationReportPdf(baseProject(), catalog(), oneError, false, fonts()); }),
              "Fehler in der Planungsprüfung zuerst beheben.");

    // Both obstacles at once, no roof and one error, must still give a report. It then has no roof
    // plan page and must not claim that there are no open notes.
    const std::string all = joined(pageTexts(buildInstallationReportPdf(noRoof, catalog(), oneError, true, fonts())));
    EXPECT_TRUE(has(all, "Dachbelegung: noch nicht übernommen")) << all;
    EXPECT_TRUE(has(all, "Stringauslegung: offen oder nicht mehr aktuell"));
    EXPECT_TRUE(has(all, "Automatische Planungsprüfung: 1 Fehler, 0 Hinweise."));
    EXPECT_TRUE(has(all, "Wechselrichter: fehlt"));
    EXPECT_FALSE(has(all, "Dachplan ·"));
    EXPECT_FALSE(has(all, "Keine offenen automatischen Hinweise."));
}

TEST_F(InstallationReport, ReportWithCurrentDesign) {
    const Json project = withDesign(baseProject());
    const std::string pdf = buildInstallationReportPdf(project, catalog(), check(), true, fonts());
    keepForLooking(pdf, "installation-report");
    const std::vector<std::string> pages = pageTexts(pdf);
    const std::string all = joined(pages);
    EXPECT_TRUE(has(popplerOutput(pdf, "pdfinfo {}"), "Vantero - Installationsbericht"));
    // These texts trace the design values through their formats. The short-circuit current 13.95
    // appears with one decimal as 14,0, the voltage factor 1.0 as 1,00, and −10 is written with a
    // real minus sign, not a hyphen.
    for (const char* text :
         {"Installationsbericht", "Familie Berg", "Artikel / Modell", "Positionshinweise",
          "Projektstand und Dachaufnahme", "Elektrikerplan: optionaler Planungsposten nicht ausgewählt",
          "Dachbelegung: übernommen; Quellen und Prüfstatus je Fläche beachten",
          "Stringauslegung: für aktuellen Projektstand vorhanden", "Dachplan · ",
          "Keine übernommene Stringauslegung für diese Fläche.", "Verschaltung und Betriebsmittel", "1 × WR 20",
          "PV-Modul: SW 430", "25,80 kWp / 20,00 kW", "−10 bis 70 °C", "1,25 / 1,00", "812,4 V", "540,2 / 690,7 V",
          "14,0 / 13,1 A", "Rückstrom prüfen.", "Modulquelle: Datenblatt SW", "Planungsstand & offene Punkte",
          "Keine offenen automatischen Hinweise. Fachliche Ausführungsprüfung bleibt erforderlich.",
          "Vor Montage prüfen", "Sonnenbau GmbH · 2027-017", "INSTALLATIONSBERICHT · 10.03.2025"})
        EXPECT_TRUE(has(all, text)) << text;
    // 60 module numbers in rows of 25.
    std::string first, second, third;
    // The stored indices start at 0 but the report numbers modules from 1, so 0 to 59 print as 1
    // to 60. Rows of 25 give 1–25, 26–50 and a last row with 51–60.
    for (int i = 1; i <= 60; ++i) {
        std::string& row = i <= 25 ? first : i <= 50 ? second : third;
        row += (row.empty() ? "" : " - ") + std::to_string(i);
    }
    EXPECT_TRUE(has(all, "S1 " + first)) << all;
    // A string that runs over several rows repeats its name with "(Forts.)" from the second row
    // on, so a row can be assigned to its string on its own.
    EXPECT_TRUE(has(all, "S1 (Forts.) " + second));
    EXPECT_TRUE(has(all, "S1 (Forts.) " + third));
    const std::string count = std::to_string(pages.size());
    // Index 2 is the third page, and the total behind the slash has to be the final page count of
    // the whole document.
    EXPECT_TRUE(has(pages[2], "3/" + count)) << pages[2];
    // Comparing the inked pages with all pages catches a blank page, which the text checks would
    // miss.
    EXPECT_EQ(testing_support::inkedPageCount(pdf), static_cast<int>(pages.size()));
    EXPECT_TRUE(has(popplerOutput(pdf, "pdfinfo -f 1 -l 1 {}"), "595.276 x 841.89"));
}

TEST_F(InstallationReport, ElectricianPlanPagesCountTheWholeReport) {
    Json project = baseProject();
    // The defaults are put in first and then enabled, so the plan is complete enough to draw
    // although the base project brings no electrical design of its own.
    project["electricalDesign"] = defaultElectricalDesign();
    project["electricalDesign"]["enabled"] = true;
    const std::vector<std::string> pages =
        pageTexts(buildInstallationReportPdf(project, catalog(), check(), true, fonts()));
    const std::string all = joined(pages);
    EXPECT_TRUE(has(all, "Elektrikerplan: optionaler Planungsposten ausgewählt"));
    EXPECT_TRUE(has(all, "Vorhandener Zählerschrank"));
    const std::string count = std::to_string(pages.size());
    int ownGroups = 0;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // Pages without this marker belong to other groups and are skipped. On plan pages the
        // number must be the position in the whole report, i + 1 of count, instead of starting
        // again at 1 for the plan.
        if (!has(pages[i], "Elektrische Vorplanung · Seite ")) continue;
        ++ownGroups;
        EXPECT_TRUE(has(pages[i], "Elektrische Vorplanung · Seite " + std::to_string(i + 1) + " / " + count));
    }
    // Without this lower bound the loop would also pass if no plan page had been found.
    EXPECT_GE(ownGroups, 3);
    // The closing group follows the plan pages.
    EXPECT_TRUE(has(pages.back(), "Vor Montage prüfen"));
    EXPECT_TRUE(has(pages.back(), count + "/" + count));
}

TEST_F(InstallationReport, FourStationParkWithItsPlan) {
    Json project = park_sheet_fixtures::fourStationMarketPark();
    Json design = defaultElectricalDesign();
    // Lays the park's own entries over the defaults, so that missing keys are filled and existing
    // ones win. The merge goes into a separate object because the loop is still reading the
    // project's.
    for (const auto& [key, value] : project["electricalDesign"].items()) design[key] = value;
    project["electricalDesign"] = design;
    // Has to follow the assignment above, since the single-line settings are read from the project
    // as it stands at that moment, including the merged design.
    project["electricalDesign"]["singleLine"] = readSingleLineSettings(project);
    project["installer"] = Json::object({{"name", "Sonnenbau GmbH"}});
    const std::string pdf = buildInstallationReportPdf(project, catalog(), check(), true, fonts());
    keepForLooking(pdf, "installation-park");
    const std::vector<std::string> pages = pageTexts(pdf);
    const std::string all = joined(pages);
    for (const char* text : {"Projektstand und Flächenaufnahme", "Freifläche · Grundstück und Nachweise",
                             "Im Parkmodell fließen zugeordnete Leitungen", "Planungsstand & offene Punkte"})
        EXPECT_TRUE(has(all, text)) << text;
    EXPECT_EQ(testing_support::inkedPageCount(pdf), static_cast<int>(pages.size()));
}

TEST_F(InstallationReport, MountingPrePlanningAndSurfaceTexts) {
    Json project = baseProject();
    project.erase("planner");
    Json& surface = project["roof"]["surfaces"][0];
    // An east-west pair is stored with one azimuth, and the text names both sides: −90° and the
    // opposite −90 + 180 = 90°.
    surface["mounting"] = "eastWest";
    surface["pairAzimuth"] = -90;
    surface["tilt"] = 10;
    surface["orientation"] = "portrait";
    // For a tracked surface the text names the tracker and its horizontal envelope position in
    // place of a fixed tilt and direction.
    project["roof"]["surfaces"][1]["tracker"] = Json::object({{"enabled", true}});
    const std::string pdf = buildInstallationReportPdf(project, catalog(), check(), false, fonts());
    keepForLooking(pdf, "mounting");
    const std::string all = joined(pageTexts(pdf));
    EXPECT_TRUE(has(popplerOutput(pdf, "pdfinfo {}"), "Vantero - Montageunterlagen"));
    for (const char* text : {"Material & Montage", "MONTAGEVORPLANUNG · 10.03.2025",
                             "10° Neigung / Ost / West (−90° / 90°) · Hochformat",
                             "Nord-Süd-Tracker / horizontale Hüllstellung", "Planungsstand & offene Punkte"})
        EXPECT_TRUE(has(all, text)) << text;
    // These headings belong to the full report, as the report test above expects them. Their
    // absence shows that the flag keeps the report-only groups out of the mounting document.
    for (const char* text : {"Projektstand und Dachaufnahme", "Verschaltung und Betriebsmittel"})
        EXPECT_FALSE(has(all, text)) << text;
}

}  // namespace
}  // namespace vantero
