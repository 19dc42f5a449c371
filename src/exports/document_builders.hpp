/*
 * Gives the export kinds a common calling style: JSON parts go in by const reference, and a
 * finished file comes back as a std::string used as a byte container. In export_runner.cpp,
 * buildExportDocument checks the form of the parts before it calls. The customer report differs by
 * taking a prepared context that already carries the fonts.
 */
#pragma once
// The document builders the export runner dispatches to, worker side.
// Each takes its inputs and the two fonts and returns the file's bytes.
#include <string>

#include "document/json.hpp"
#include "reports/report_context.hpp"

namespace vantero {

// Holds the font data itself, not paths. The runner fills it by position, so swapping the two
// fields would silently swap the fonts.
struct ExportFonts {
    std::string regular;
    std::string bold;
};

// Throws a FormatError unless profile is "full", "plans" or "overview" and paper is "auto" or
// "a3".
std::string buildSingleLineExportPdf(const Json& project, const std::string& profile, const std::string& paper,
                                     const ExportFonts& fonts);
std::string buildElectricalPrePlanningPdf(const Json& project, const ExportFonts& fonts);
// check is null when the export input has none.
std::string buildPlanningPackage(const Json& project, const Json& result, const Json& catalog, const Json* check,
                                 const ExportFonts& fonts);
// Defined with the plan package in handover/quotara_plan_package.cpp.
std::string buildQuotaraPlanPackage(const Json& input, const ExportFonts& fonts);
std::string buildCustomerReportPdf(ReportContext& context);
std::string buildHandoverMaterialListPdf(const Json& transfer, const Json& project, const ExportFonts& fonts);
std::string buildInstallationReportPdf(const Json& project, const Json& catalog, const Json& check, bool installation,
                                       const ExportFonts& fonts);
std::string buildMaterialChangesPdf(const Json& transfer, const Json& difference, const Json& project,
                                    const ExportFonts& fonts);
std::string buildOpenPointsPdf(const Json& transfer, const Json& points, const Json& project, const ExportFonts& fonts);
std::string buildSiteSheetPdf(const Json& transfer, const Json& handoff, const Json& project, const ExportFonts& fonts);
std::string buildVariantComparisonPdf(const Json& rows, const Json& installer, const ExportFonts& fonts);
std::string buildTechnicalPackage(const Json& input, const ExportFonts& fonts);

}  // namespace vantero
