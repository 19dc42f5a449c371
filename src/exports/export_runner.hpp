#pragma once
// The one entry through which the main thread builds a document: the export
// is registered, brand data is awaited, and a fresh background worker
// builds the document from a copied message and answers with its bytes.
#include <functional>
#include <memory>
#include <string>

#include "document/json.hpp"
#include "exports/document_builders.hpp"
#include "workspace/background_job.hpp"
#include "workspace/background_job_registry.hpp"

namespace vantero {

inline constexpr const char* kUnknownExport = "Unbekannter Export.";
inline constexpr const char* kBuildingDocuments = "PDF-Dokumente erstellen …";

using ExportBytesCallback = std::function<void(std::string bytes)>;

// Main thread only. Exactly one of onResult and onFailure runs, on the
// dispatcher's thread: the bytes, the builder's error, "Unbekannter
// Export." or BackgroundJobCancelled.
void runDocumentExport(std::shared_ptr<MainThreadDispatcher> dispatcher, const std::string& kind, Json input,
                       const std::string& regular, const std::string& bold, ExportBytesCallback onResult,
                       JobFailureCallback onFailure, BackgroundJobRegistry& registry = backgroundJobRegistry());

// The export task (worker side): checks the message, reports
// "PDF-Dokumente erstellen …" and dispatches on its kind.
std::string buildExportDocument(const Json& message, const JobProgress& progress,
                                const CancellationToken* cancel = nullptr);

// The runner's progress callback: the value's `label`, else "Export läuft …".
void updateExportStatus(const Json& value, BackgroundJobRegistry& registry = backgroundJobRegistry());

// The brand data, loaded once per process (an empty map); `done` runs on a
// later turn of the dispatcher.
void loadBrandData(const std::shared_ptr<MainThreadDispatcher>& dispatcher, std::function<void(const Json&)> done);

// The builders by kind; tests put their own in place with ScopedExportBuilders.
struct ExportBuilders {
    std::function<std::string(const Json&, const std::string&, const std::string&, const ExportFonts&)> singleLine =
        buildSingleLineExportPdf;
    std::function<std::string(const Json&, const ExportFonts&)> electricalDesign = buildElectricalPrePlanningPdf;
    std::function<std::string(const Json&, const Json&, const Json&, const Json*, const ExportFonts&)>
        planningPackage = buildPlanningPackage;
    std::function<std::string(const Json&, const ExportFonts&)> quotara = buildQuotaraPlanPackage;
    std::function<std::string(ReportContext&)> report = buildCustomerReportPdf;
    std::function<std::string(const Json&, const Json&, const ExportFonts&)> materials = buildHandoverMaterialListPdf;
    std::function<std::string(const Json&, const Json&, const Json&, bool, const ExportFonts&)> montage =
        buildInstallationReportPdf;
    std::function<std::string(const Json&, const Json&, const Json&, const ExportFonts&)> difference =
        buildMaterialChangesPdf;
    std::function<std::string(const Json&, const Json&, const Json&, const ExportFonts&)> points = buildOpenPointsPdf;
    std::function<std::string(const Json&, const Json&, const Json&, const ExportFonts&)> site = buildSiteSheetPdf;
    std::function<std::string(const Json&, const Json&, const ExportFonts&)> variants = buildVariantComparisonPdf;
    std::function<std::string(const Json&, const ExportFonts&)> package = buildTechnicalPackage;
};

// The builders in use: the defaults, or those a test put in place. Builders
// that build other documents into theirs (the packages) call through it.
const ExportBuilders& exportBuilders();

class ScopedExportBuilders {
public:
    explicit ScopedExportBuilders(const ExportBuilders& builders);
    ~ScopedExportBuilders();
    ScopedExportBuilders(const ScopedExportBuilders&) = delete;
    ScopedExportBuilders& operator=(const ScopedExportBuilders&) = delete;

private:
    const ExportBuilders* previous_;
};

}  // namespace vantero
