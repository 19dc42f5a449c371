// The document kinds of the text scan, each built from the fixture projects
// the way its own tests build it. A new kind is one more row.
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "adopted_layout_fixture.hpp"
#include "design/electrical_inputs.hpp"
#include "design/electrician_plan_defaults.hpp"
#include "document/clock.hpp"
#include "document_text_scan.hpp"
#include "electrician_plan/single_line_settings.hpp"
#include "engine/energy/price_status.hpp"
#include "exports/document_builders.hpp"
#include "exports/export_fixtures.hpp"
#include "exports/handoff_section.hpp"
#include "exports/handover_package.hpp"
#include "exports/material_comparison.hpp"
#include "exports/open_points.hpp"
#include "parks/electrical_studies.hpp"
#include "report_fixture.hpp"
#include "site_survey/survey_fixtures.hpp"
#include "site_survey/survey_guide_pdf.hpp"
#include "site_survey/survey_pdf.hpp"
#include "site_survey/survey_template.hpp"
#include "support/park_sheet_fixtures.hpp"
#include "support/result_fixtures.hpp"
#include "support/rooftop_sheet_projects.hpp"

namespace vantero::document_text_scan {
namespace {

using testing_support::boldFontBytes;
using testing_support::loadResultFixture;
using testing_support::regularFontBytes;

// Regular face first, bold second. The builders below call this inside their own lambda, so no row
// of the table depends on fonts loaded by another.
ExportFonts fonts() { return {regularFontBytes(), boldFontBytes()}; }

// The context of a result with its project's installer as the current one.
ReportContext reportContext(Json result, bool compact) {
    // The result comes in by value, so setting an installer here changes this copy and not the
    // caller's. The same installer goes into the project and into the options, which keeps the two
    // places from naming different firms.
    ReportContextOptions options;
    result["project"]["installer"] = Json::object({{"name", "Sonnenbau GmbH"}, {"city", "Ulm"}});
    options.installer = result["project"]["installer"];
    options.compact = compact;
    // The options must be complete before this call: the installer is read out of the result
    // above, and the result is moved away here.
    return initReportContext(std::move(result), regularFontBytes(), boldFontBytes(), options);
}

// Loads the fixture anew for each call and confirms the price review in that copy's project.
// Callers may therefore change the returned result freely, as workedExampleResult does, without
// touching another document.
Json pricedResult(const std::string& fixture) {
    Json result = loadResultFixture(fixture);
    confirmPriceReview(result["project"]);
    return result;
}

// A stored plan holds the whole record, as the plan editor writes it.
Json withPlan(Json project) {
    // Starts from the defaults and lays the stored fields over them, so a stored value wins and a
    // field the fixture leaves out keeps its default. The merge goes one level deep: a stored
    // object or list replaces the default one whole.
    Json design = defaultElectricalDesign();
    for (const auto& [key, value] : project["electricalDesign"].items()) design[key] = value;
    // The cable list came over whole in the merge above, so each cable still has only its stored
    // fields. It gets the same treatment here: a new record made from its id, which must be a
    // string, then the stored fields on top.
    for (Json& cable : design["cables"]) {
        Json record = newCableRecord(cable["id"].get<std::string>());
        for (const auto& [key, value] : cable.items()) record[key] = value;
        // The loop variable is a reference, so this replaces the cable inside the design. It has
        // to come after the inner loop, which still reads the stored fields from it.
        cable = record;
    }
    // The merged design goes back into the project before the settings are read, because
    // readSingleLineSettings takes the project and should meet the full, enabled design rather
    // than the fixture's partial one.
    project["electricalDesign"] = design;
    project["electricalDesign"]["enabled"] = true;
    project["electricalDesign"]["singleLine"] = readSingleLineSettings(project);
    project["meta"]["customerName"] = "Familie Berg";
    // A project number with a hyphen between figures. The scan's own cases list this number among
    // the things the minus sign and grouping rules must leave alone.
    project["meta"]["projectNo"] = "2027-017";
    project["meta"]["title"] = "PV Berg";
    project["installer"] = Json::object({{"name", "Sonnenbau GmbH"}});
    return project;
}

// Each name here gives two rows in documentKinds, a single-line diagram and an electrical
// pre-planning, so these ten fixtures make twenty documents.
const char* const kSingleLineFixtures[] = {
    "park-lv-central",          "park-lv-remote",          "park-mv-market",
    "rooftop-backup-transfer",  "rooftop-cascade-ac-battery", "rooftop-full-feed-in-dc-battery",
    "rooftop-ggv-units",        "rooftop-lv-open",         "rooftop-mv-protection",
    "rooftop-planned-generation"};

// A park with a plain and a segmented cable and the three studies.
Json parkWithCablesAndStudies() {
    // The plan is completed first, so the design below has its full record. The design is a
    // reference into the project, and what is written to it is part of the returned value.
    Json project = withPlan(park_sheet_fixtures::fourStationMarketPark());
    Json& design = project["electricalDesign"];
    Json cable = newCableRecord("k1");
    cable["name"] = "Kabel 1";
    cable["from"] = "Station 1";
    cable["to"] = "Übergabe";
    // Whole numbers held as reals. Printed raw they would read 20000.0 and 30.0, the form
    // DecimalPointBeforeUnit catches in front of a unit.
    cable["voltage"] = 20000.0;
    cable["current"] = 30.0;
    Json segmented = newCableRecord("k2");
    segmented["name"] = "Kabel 2";
    // One segment is enough to make this the segmented case. Of its three factors only the group
    // factor differs from 1, so their product is 1.0 × 0.5 × 1.0 = 0.5.
    segmented["segments"] = Json::array({Json{{"length", 30.0}, {"section", 10.0}, {"temperature", 20.0},
                                              {"r20OhmKm", 1.0}, {"reactance", 0.1}, {"izBase", 100.0},
                                              {"temperatureFactor", 1.0}, {"groupFactor", 0.5},
                                              {"installationFactor", 1.0}, {"parallel", 1},
                                              {"source", "Datenblatt"}, {"installation", "Erde"}}});
    // Replaces whatever cables the park fixture brought, so the documents show k1 and k2 alone.
    design["cables"] = Json::array({cable, segmented});
    // Begins with the default record of every study and fills in the network study only. The
    // others stay at their defaults here; parkWithStudyResults gives them their inputs.
    Json studies = defaultElectricalStudies();
    studies["network"]["source"] = "Lastfall Mittag";
    // A single branch hanging from the grid. Its resistance is written as a product, about 5.1324,
    // so the double may carry a tail of stray digits; shown unrounded, that is what
    // FiveOrMoreDecimals looks for.
    studies["network"]["branches"] = Json::array({Json::object(
        {{"id", "n1"}, {"parent", "grid"}, {"kv", 20.0}, {"rOhm", 0.987 * 0.013 * 400.0}, {"xOhm", 0.0},
         {"pKw", 1000.0}, {"qKvar", 0.0}, {"source", "Datenblatt"}})});
    // The studies were filled in a separate value, so they must be stored after the last change to
    // them; a later edit to the local value would not reach the project.
    design["studies"] = studies;
    return project;
}

// The same park with every study run to a result: the fault from grid and
// transformer data, two trip curves and the load flow.
Json parkWithStudyResults() {
    // Builds on the park above, so the two cables and the network branch are the same in both
    // documents and only the fault and protection inputs differ.
    Json project = parkWithCablesAndStudies();
    Json& studies = project["electricalDesign"]["studies"];
    studies["source"] = "Netzbetreiber-Auskunft 2026";
    // The fault record is replaced whole, not merged: a field that is not listed here does not
    // keep its default.
    studies["fault"] = Json::object({{"voltage", 400.0}, {"gridKa", 20.0}, {"gridRx", 0.1}, {"cableId", ""},
                                     {"transformerKva", 630.0}, {"ukPercent", 6.0}, {"transformerLossKw", 6.5},
                                     {"voltageFactor", 1.1}});
    // One point of a trip curve: a current with the lower and upper edge of the band at that
    // current.
    const auto point = [](double a, double lo, double hi) {
        return Json::object({{"current", a}, {"min", lo}, {"max", hi}});
    };
    Json& protection = studies["protection"];
    protection["source"] = "Kennlinienkatalog 2025";
    protection["downstreamName"] = "NH 160 A";
    protection["upstreamName"] = "LS 400 A";
    protection["minFaultA"] = 200.0;
    protection["maxFaultA"] = 1000.0;
    // The bands are clear of each other at 100 A, where the upstream minimum 1.5 lies above the
    // downstream maximum 1.0. At 1000 A, the top of the fault range set above, they overlap, since
    // 0.08 lies below 0.1.
    protection["downstream"] = Json::array({point(100.0, 0.5, 1.0), point(1000.0, 0.05, 0.1)});
    protection["upstream"] = Json::array({point(100.0, 1.5, 3.0), point(1000.0, 0.08, 0.2)});
    return project;
}

// The rooftop result with the figures of the worked examples: an
// uncertainty record, a tiny balance residual, a surface with its own SAPM
// parameters and temperatures, and a rounding step of the yield audit.
Json workedExampleResult() {
    Json result = pricedResult("rooftop");
    result["year1"]["totals"]["gridCharge"] = 12.34;
    // A residual this small is easily printed with an exponent or with more than four decimals,
    // and the scan has a rule against each.
    result["year1"]["totals"]["balance"] = Json::object({{"intervals", 8760}, {"maxEnergyResidualKwh", 0.000123}});
    // Whole numbers stand beside long fractions on purpose of the scan: 4.123456 has six decimals,
    // and the annual correlation is the same figure the rule cases use as their unrounded double.
    result["uncertainty"] = parseJson(R"({"energyBasis": "PV-Energie", "source": "Gutachten",
        "normalizationFactor": 1.0, "years": 10,
        "singleYear": {"p50Kwh": 10000.4, "p90Kwh": 9000, "sigmaPercent": 7.25},
        "meanYears": {"p50Kwh": 10000, "p90Kwh": 9500, "sigmaPercent": 3},
        "components": [{"id": "u-1", "name": "Modell", "sigmaPercent": 2.5, "kind": "persistent", "source": "Hersteller"},
                       {"id": "u-2", "name": "Wetter", "sigmaPercent": 4.123456, "kind": "annual", "source": "DWD"}],
        "correlationSource": "Annahme", "annualCorrelation": 0.2629355966406255,
        "correlations": [{"a": "u-1", "b": "u-2", "rho": 0.25, "source": "Schätzung"}],
        "method": "Normalverteilung.", "limits": "Keine Garantie."})");
    // Takes the place of the first surface and leaves any others as the fixture has them. The
    // negative temperatures reach for the minus sign rule, 31234.5 for the grouping rule and
    // 12.3456 for the rounding of decimals.
    result["calculationModel"]["surfaces"][0] = parseJson(R"({"name": "Süddach", "kwp": 9.6, "inherited": false,
        "referenceKwh": 1000, "minTemperature": -5.25, "maxTemperature": 61.0, "weightedTemperature": 31234.5,
        "modelKwh": 950.5, "reference25Kwh": 970.25, "outsideProfileKwh": 12.3456,
        "parameters": {"enabled": true, "version": 2, "model": "sapm", "u0": 25.0, "u1": 6.84, "cellDeltaT": 3,
                       "source": "Labor", "confirmed": true,
                       "profile": {"module": "M-400", "referencePowerW": 400.5, "source": "Sandia",
                                   "range": {"irradianceMin": 100, "irradianceMax": 1200, "temperatureMin": -10,
                                             "temperatureMax": 75}, "coefficients": {"c0": 1.01}}}})");
    // Added after the fixture's own rows. The step adds up, 100 − 0.005 = 99.995, and with two
    // decimals both the change and the sum sit right on a rounding edge.
    result["yieldAudit"]["rows"].push_back(
        Json::object({{"label", "Grenzverlust"}, {"beforeKwh", 100}, {"deltaKwh", -0.005}, {"afterKwh", 99.995}}));
    return result;
}

// The three-roof layout with a current string design on its first roof.
Json mountingProject() {
    Json project = testing_support::adoptedThreeRoofProject();
    project["installer"] = Json::object({{"name", "Sonnenbau GmbH"}});
    project["meta"]["customerName"] = "Familie Berg";
    project["meta"]["projectNo"] = "2027-017";
    Json indices = Json::array();
    // Sixty indices, 0 to 59, to agree with the string's length of 60. The 25.8 kWp below fit them
    // at 0.43 kWp a module; change the count and the three figures have to move together.
    for (int i = 0; i < 60; ++i) indices.push_back(i);
    const Json string = Json::object({{"id", "S1"}, {"roofIndex", 0}, {"surface", "Dach a"}, {"length", 60},
                                      {"moduleIndices", indices}, {"vocCold", 812.4}, {"vmpHot", 540.2},
                                      {"vmpCold", 690.7}, {"isc", 13.95}, {"imp", 13.1}});
    // The fingerprint is serialized from the project as it stands here, and it ties the string
    // design to those electrical inputs. A fixture edit that alters one of them belongs above this
    // statement.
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
    // Agrees with the selected inverter above: 1 unit × 20.0 kW.
    project["system"]["inverterKw"] = 20.0;
    return project;
}

// Two variants with the same project and the same figures, apart from id, name and shading. Shares
// are stored as fractions, 0.3456 for 34.56 %, and the negative npv brings a minus sign into the
// table.
Json variantRows() {
    const Json project = parseJson(R"({"meta":{"customerName":"Familie Berg","customerCity":"Ulm"},
        "economics":{"loanRate":0.04}})");
    Json rows = Json::array();
    for (const char* name : {"Süd", "Ost-West"}) {
        rows.push_back(Json{{"id", name},          {"name", name},          {"project", project},
                            {"pricesComplete", true}, {"kwp", 9.9},         {"inverterKw", 8.2},
                            {"batteryKwh", 5},     {"invest", 18250.4},     {"priceBasis", "net"},
                            {"pv", 9321.6},        {"selfConsumption", 0.3456}, {"autarky", 0.512},
                            {"gridImport", 2100.4}, {"feed", 6000},         {"npv", -1234},
                            {"payback", 11.25},    {"horizon", 20},         {"source", "PVGIS 5.3"}});
    }
    // Only the second row, Ost-West, has a shading record, so the comparison is built with one
    // variant that has it and one that does not. The index relies on the order of the names above.
    rows[1]["shading"] = Json{{"lossFraction", 0.021}};
    return rows;
}

Json emptyCatalog() { return Json::object({{"products", Json::array()}}); }
// The counts stand beside the list and are not derived from it, so an issue added here needs its
// count raised as well.
Json cleanCheck() { return Json::object({{"issues", Json::array()}, {"errors", 0}, {"warnings", 0}}); }

// The hand-over documents' project: its installer and a saved material list.
Json handoverProject() {
    return parseJson(R"({"meta": {"projectNo": "2025-041", "title": "PV Haus Berg"},
                         "installer": {"name": "Sonnenbau GmbH", "city": "Ulm", "logo": ""}})");
}

// Everything not set here stays at the default of the section, so the open points and the site
// sheet see a hand-over that is only partly filled in.
Json handoverSection() {
    Json section = defaultHandoffSection();
    section["attachments"].push_back(export_fixtures::attachment("zaehler", 11264));
    section["site"]["meterCabinetChecked"] = true;
    section["site"]["contact"] = "Herr Berg";
    return section;
}

// A survey with figures the surveyor typed, on the installed questions.
Json recordedSurvey() {
    // Answers are strings as typed, such as 10,5 with its decimal comma. Their keys must be
    // question ids of the installed template, because the protocol is assembled from that template
    // and this record together.
    Json doc = survey_test::newSurvey();
    // A machine time stamp as stored; a protocol that printed it unchanged would be caught by
    // MachineDateTime.
    doc["updatedAt"] = "2026-03-04T09:15:00.000Z";
    doc["answers"]["p01_projekt"] = survey_test::answer("Haus Berger");
    doc["answers"]["p01_baujahr"] = survey_test::answer("1998");
    doc["answers"]["p04_hausanschluss"] = survey_test::answer("63");
    doc["answers"]["p05_jahresverbrauch"] = survey_test::answer("4500");
    doc["roofs"].push_back(Json::object({{"id", "r1"}, {"answers", Json::object()}}));
    // Roof answers are kept with their roof and not among the general ones. Index 0 is r1 as long
    // as a new survey starts without roofs.
    doc["roofs"][0]["answers"]["p03_flaeche"] = survey_test::answer("Süd");
    doc["roofs"][0]["answers"]["p03_neigung"] = survey_test::answer("35");
    doc["roofs"][0]["answers"]["p03_traufe"] = survey_test::answer("10,5");
    return doc;
}

// The build step is a function so that the table can be made without building anything. Fixture
// work belongs inside it: scannedDocuments calls it within its try block, while an exception
// thrown during documentKinds itself would be tied to no document.
struct Kind {
    std::string name;
    std::function<std::string()> build;  // the PDF's bytes
    bool plainText = false;              // a text file, read as it stands
};

// The names head the failure messages and, with other characters replaced, become file names, so
// each should be distinct. The two loops give 8 and 20 rows, and 14 single rows follow.
std::vector<Kind> documentKinds() {
    std::vector<Kind> kinds;
    for (const char* fixture : {"rooftop", "ggv", "balcony", "ground-park-market"}) {
        // The lambdas capture this string by value because they run long after the loop has ended.
        const std::string f = fixture;
        kinds.push_back({"Ausführlicher Bericht · " + f, [f] {
                             ReportContext context = reportContext(pricedResult(f), false);
                             return buildCustomerReportPdf(context);
                         }});
        // Same input as the detailed report; only the compact flag differs.
        kinds.push_back({"Kurzbericht · " + f, [f] {
                             ReportContext context = reportContext(pricedResult(f), true);
                             return buildCustomerReportPdf(context);
                         }});
    }
    for (const char* fixture : kSingleLineFixtures) {
        const std::string f = fixture;
        kinds.push_back({"Einpoliger Schaltplan · " + f, [f] {
                             return buildSingleLineExportPdf(withPlan(rooftop_sheet_projects::fixtureProject(f)),
                                                             "full", "auto", fonts());
                         }});
        kinds.push_back({"Elektrische Vorplanung · " + f, [f] {
                             return buildElectricalPrePlanningPdf(withPlan(rooftop_sheet_projects::fixtureProject(f)),
                                                                  fonts());
                         }});
    }
    kinds.push_back({"Einpoliger Schaltplan · Park mit Studien",
                     [] { return buildSingleLineExportPdf(parkWithCablesAndStudies(), "full", "auto", fonts()); }});
    kinds.push_back({"Elektrische Vorplanung · Park mit Studien",
                     [] { return buildElectricalPrePlanningPdf(parkWithCablesAndStudies(), fonts()); }});
    kinds.push_back({"Elektrische Vorplanung · Park mit Studienergebnissen",
                     [] { return buildElectricalPrePlanningPdf(parkWithStudyResults(), fonts()); }});
    kinds.push_back({"Ausführlicher Bericht · Rechenbeispiele", [] {
                         ReportContext context = reportContext(workedExampleResult(), false);
                         return buildCustomerReportPdf(context);
                     }});
    kinds.push_back({"Montagevorplanung", [] {
                         return buildInstallationReportPdf(mountingProject(), emptyCatalog(), cleanCheck(), false,
                                                           fonts());
                     }});
    // Same inputs as the row above; the flag before the fonts is what turns the pre-planning into
    // the installation report.
    kinds.push_back({"Installationsbericht", [] {
                         return buildInstallationReportPdf(mountingProject(), emptyCatalog(), cleanCheck(), true,
                                                           fonts());
                     }});
    kinds.push_back({"Variantenvergleich", [] {
                         return buildVariantComparisonPdf(
                             variantRows(), Json{{"name", "Sonnenbau GmbH"}, {"city", "Ulm"}, {"logo", ""}}, fonts());
                     }});
    kinds.push_back({"Übergabe-Stückliste", [] {
                         return buildHandoverMaterialListPdf(export_fixtures::materialList(), handoverProject(),
                                                             fonts());
                     }});
    kinds.push_back({"Stücklisten-Änderungen", [] {
                         const Json list = export_fixtures::materialList();
                         // The earlier state is a copy of the current list with another quantity
                         // on its first item, so there is a change to report. The copy is resealed
                         // after the edit and before the comparison; further edits belong above
                         // that call. The comparison takes the earlier list first.
                         Json before = list;
                         before["items"][0]["quantity"] = 18.0;
                         export_fixtures::reseal(before);
                         return buildMaterialChangesPdf(list, compareMaterialLists(before, list), handoverProject(),
                                                        fonts());
                     }});
    // The check brings no issues, so the points listed here can only stem from the material list
    // and the hand-over section.
    kinds.push_back({"Offene Punkte", [] {
                         const Json list = export_fixtures::materialList();
                         const Json points = openPointsToJson(assembleOpenPoints(list, cleanCheck(), handoverSection()));
                         return buildOpenPointsPdf(list, points, handoverProject(), fonts());
                     }});
    kinds.push_back({"Aufmaß- und Baustellenblatt", [] {
                         return buildSiteSheetPdf(export_fixtures::materialList(), handoverSection(),
                                                  handoverProject(), fonts());
                     }});
    // The only row marked as plain text: the function returns the text itself, which pdftotext
    // could not read.
    kinds.push_back({"README des Übergabepakets",
                     [] { return handoverPackageReadme(export_fixtures::materialList()); }, true});
    kinds.push_back({"Besichtigungsleitfaden", [] { return buildSurveyGuidePdf(loadSurveyTemplate()); }});
    kinds.push_back({"Besichtigungsprotokoll",
                     [] { return assembleSurveyPdf(loadSurveyTemplate(), recordedSurvey(), {}); }});
    return kinds;
}

// VANTERO_SCAN_PDF_DIR keeps each built file there, to look at its pages.
void keepForLooking(const std::string& pdf, const std::string& name) {
    // Without the variable nothing is written. The directory has to exist already, since opening
    // the stream does not create it.
    const char* dir = std::getenv("VANTERO_SCAN_PDF_DIR");
    if (!dir) return;
    std::string file;
    // Works byte by byte, so a UTF-8 character of two bytes gives two underscores: "Kurzbericht ·
    // rooftop" becomes "Kurzbericht____rooftop". The cast is needed because isalnum is undefined
    // for negative char values.
    for (char c : name) file += (std::isalnum(static_cast<unsigned char>(c)) || c == '-') ? c : '_';
    // Binary mode keeps the PDF's bytes as they are on platforms that translate line ends. The
    // temporary stream is closed at the end of the statement.
    std::ofstream(std::string(dir) + "/" + file + ".pdf", std::ios::binary) << pdf;
}

}  // namespace

std::vector<std::string> pdfLines(const std::string& pdf) {
    // The trailing dash makes pdftotext write to standard output instead of a file.
    return textLines(testing_support::popplerOutput(pdf, "pdftotext {} -"));
}

std::vector<std::string> textLines(const std::string& bytes) {
    std::istringstream text(bytes);
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) {
        // Form feed counts as blank because pdftotext puts one at a page break. Lines that are
        // kept are stored unchanged, with their indentation and any form feed in front of the
        // text.
        if (line.find_first_not_of(" \t\f\r") != std::string::npos) lines.push_back(line);
    }
    return lines;
}

const std::vector<ScannedDocument>& scannedDocuments() {
    // A function-local static, so the first caller pays for building every document and all later
    // tests read the same list, whichever test runs first.
    static const std::vector<ScannedDocument> documents = [] {
        // 2025-03-10T12:00:00Z, as the document tests fix it.
        const FixedClock clock(1741608000000000LL);
        // Holds for the whole loop and ends with this lambda. It is declared after the clock it
        // refers to, so it is destroyed first.
        const ScopedClock scoped(clock);
        std::vector<ScannedDocument> out;
        for (const Kind& kind : documentKinds()) {
            ScannedDocument document{kind.name, {}, {}};
            // Each kind has its own try block: a failure is noted with its document and the next
            // kind is still built. Keeping the file and reading its text are inside too, so an
            // error there counts as a failure of that document.
            try {
                const std::string bytes = kind.build();
                if (kind.plainText) {
                    document.lines = textLines(bytes);
                } else {
                    // Kept before the text is read, so the file is there to look at even when
                    // pdftotext fails on it.
                    keepForLooking(bytes, kind.name);
                    document.lines = pdfLines(bytes);
                }
            } catch (const std::exception& e) {
                document.failure = e.what();
            }
            // A failed document is added as well, with no lines. The rules find nothing in it, so
            // EveryKindBuilds is the test that reports it.
            out.push_back(std::move(document));
        }
        return out;
    }();
    return documents;
}

}  // namespace vantero::document_text_scan
