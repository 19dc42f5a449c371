#pragma once
// The actions behind "Kundenbericht als PDF speichern",
// "Installationsbericht als PDF speichern" and the planning package:
// calculate when needed, build in the export worker, refuse a document that
// no longer matches the workspace, and offer the bytes to the save dialog.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "document/json.hpp"
#include "reports/report_context.hpp"
#include "workspace/main_thread_dispatcher.hpp"

namespace vantero {

inline constexpr const char* kReportNeedsCalculation = "Bitte zuerst das aktuelle Projekt berechnen.";
inline constexpr const char* kReportProjectChanged = "Projekt wurde verändert. Bitte neu berechnen.";
inline constexpr const char* kReportCompanyChanged =
    "Firmendaten wurden verändert. Bitte den PDF-Bericht erneut erstellen.";
inline constexpr const char* kReportCatalogChanged = "Produktkatalog geändert. Export erneut starten.";

// What the export needs of the report page and the workspace; the shell
// puts the controller, the dialogs and the page behind it.
class ReportExportHost {
public:
    using Done = std::function<void(std::exception_ptr)>;
    virtual ~ReportExportHost() = default;

    virtual bool pageShown() const = 0;
    virtual void setBusy(bool busy) = 0;
    virtual const Json* lastResult() const = 0;
    virtual const Json& project() const = 0;
    virtual const Json& referenceData() const = 0;
    virtual const Json& catalog() const = 0;
    virtual Json companyProfile() const = 0;
    virtual std::int64_t editRevision() const = 0;
    virtual std::int64_t companyRevision() const = 0;
    // The cost question of a product draft not yet applied; false when cancelled.
    virtual bool adoptCatalogDraftCosts() = 0;
    virtual void recalculateProject(Done done) = 0;
    // Collects the product data sheets into the hand-off section.
    virtual void prepareDatasheets(Done done) = 0;
    // Strict validation of the open project and a result; throws the message.
    virtual void requireCalculatedProject() = 0;
    virtual void revalidateElectricalSelection() = 0;
    // The font files of the documents: regular, bold.
    virtual std::pair<std::string, std::string> reportFonts() const = 0;
    // False when the dialog was cancelled.
    virtual bool saveBytes(const std::string& suggestedName, const std::string& bytes, const std::string& mime) = 0;
    virtual std::shared_ptr<MainThreadDispatcher> dispatcher() const = 0;
};

// The planning package: both report versions, the installation documents,
// the collected data sheets and the electrician plan's files in one ZIP.
// Collects the data sheets first; done as for exportReportPdf.
void exportPlanningPackage(std::shared_ptr<ReportExportHost> host, ReportExportHost::Done done);

// The installed document fonts: regular, bold. A missing file fails with
// "Schriftdatei fehlt: fonts/<name>".
std::pair<std::string, std::string> loadReportFontFiles();

// The suggested file name of the document.
std::string reportExportFileName(const Json& project, bool compact, bool installation);
std::string planningPackageFileName(const Json& project);

// Runs the whole export; done gets null after a save, a cancelled dialog
// or a silent stop, else the failure to show.
void exportReportPdf(std::shared_ptr<ReportExportHost> host, bool compact, bool installation,
                     ReportExportHost::Done done);

// The main-thread entry of the customer report: hands the context to the
// export runner's kind "report" and answers with the bytes.
void requestCustomerReportPdf(const std::shared_ptr<MainThreadDispatcher>& dispatcher, ReportContext context,
                              std::function<void(std::string)> onResult, std::function<void(std::exception_ptr)> onFailure);

}  // namespace vantero
