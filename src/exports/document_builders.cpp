/*
 * Turns project data into finished export files by driving the lower-level report and package
 * builders. The two electrician plan PDFs follow one path: check the selection, validate the
 * design, prepare the report resources, create a themed document, add the pages and save it to
 * bytes. The customer report and the two packages are handed on to their own builders.
 */
#include "exports/document_builders.hpp"

#include "design/electrician_plan_defaults.hpp"
#include "document/format_error.hpp"
#include "electrician_plan/electrician_plan.hpp"
#include "exports/handover_package.hpp"
#include "exports/planning_package.hpp"
#include "reports/customer_report.hpp"
#include "reports/electrician_plan_pages.hpp"
#include "reports/electrician_plan_pdf.hpp"
#include "reports/page_frame.hpp"
#include "reports/report_theme.hpp"

namespace vantero {

namespace {

constexpr const char* kPlanNotSelected = "Elektrikerplan zuerst als optionalen Planungsposten auswählen.";

PdfDocument newPlanDocument(const char* title, const ExportFonts& fonts) {
    DocumentInfo info;
    info.title = title;
    return PdfDocument(buildReportTheme(fonts.regular, fonts.bold), info);
}

}  // namespace

// Refuses bad input before any document is created: "overview" with "auto" passes, "overview" with
// "a4" throws.
std::string buildSingleLineExportPdf(const Json& project, const std::string& profile, const std::string& paper,
                                     const ExportFonts& fonts) {
    // The choice is refused first, even for a plan that is not selected.
    if ((profile != "full" && profile != "plans" && profile != "overview") || (paper != "auto" && paper != "a3"))
        throw FormatError("Exportauswahl des Schaltplans ungültig.");
    if (!isElectricalDesignEnabled(project)) throw FormatError(kPlanNotSelected);
    validateElectricalDesign(jsonAt(project, "electricalDesign"));
    ensureReportResources();
    PdfDocument document = newPlanDocument("Einpoliger Schaltplan - Netzbetreiber", fonts);
    buildElectricianPlanPdf(document, project, fonts, profile, paper);
    return savePdfDocument(document);
}

std::string buildElectricalPrePlanningPdf(const Json& project, const ExportFonts& fonts) {
    if (!isElectricalDesignEnabled(project)) throw FormatError(kPlanNotSelected);
    const Json& stored = jsonAt(project, "electricalDesign");
    // Only a null design is replaced by the default; any other stored value goes to the validator
    // as it is. The substitute serves this check alone, and the pages below receive the project
    // itself.
    validateElectricalDesign(stored.is_null() ? defaultElectricalDesign() : stored);
    ensureReportResources();
    PdfDocument document = newPlanDocument("Elektrische Vorplanung", fonts);
    addElectricianPlanPages(document, project, fonts);
    return savePdfDocument(document);
}
std::string buildPlanningPackage(const Json& project, const Json& result, const Json& catalog, const Json* check,
                                 const ExportFonts& fonts) {
    return buildPlanningPackageZip(project, result, catalog, check, fonts);
}
// Takes no fonts argument, since they were given to the context when it was set up.
std::string buildCustomerReportPdf(ReportContext& context) {
    ensureReportResources();
    return buildCustomerReportDocument(context);
}
// Seven arguments in a row have the same type, so the compiler cannot catch a swapped pair. Their
// form is checked in the "package" branch of buildExportDocument before this call.
std::string buildTechnicalPackage(const Json& input, const ExportFonts& fonts) {
    return buildHandoverPackageZip(jsonAt(input, "transfer"), jsonAt(input, "difference"), jsonAt(input, "points"),
                                   jsonAt(input, "handoff"), jsonAt(input, "project"), jsonAt(input, "catalog"),
                                   jsonAt(input, "check"), fonts);
}

}  // namespace vantero
