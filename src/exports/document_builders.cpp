#include "exports/document_builders.hpp"

#include "document/pending.hpp"
#include "reports/customer_report.hpp"
#include "reports/page_frame.hpp"

namespace vantero {

std::string buildSingleLineExportPdf(const Json&, const std::string&, const std::string&, const ExportFonts&) {
    VANTERO_PENDING("buildSingleLineExportPdf");
}
std::string buildElectricalPrePlanningPdf(const Json&, const ExportFonts&) {
    VANTERO_PENDING("buildElectricalPrePlanningPdf");
}
std::string buildPlanningPackage(const Json&, const Json&, const Json&, const Json*, const ExportFonts&) {
    VANTERO_PENDING("buildPlanningPackage");
}
std::string buildQuotaraPlanPackage(const Json&, const ExportFonts&) { VANTERO_PENDING("buildQuotaraPlanPackage"); }
std::string buildCustomerReportPdf(ReportContext& context) {
    ensureReportResources();
    return buildCustomerReportDocument(context);
}
std::string buildInstallationReportPdf(const Json&, const Json&, const Json&, bool, const ExportFonts&) {
    VANTERO_PENDING("buildInstallationReportPdf");
}
std::string buildTechnicalPackage(const Json&, const ExportFonts&) { VANTERO_PENDING("buildTechnicalPackage"); }

}  // namespace vantero
