#pragma once
// The four exports of the electrician plan and the protection curve file
// picker. The workspace is reached through PlanExportHost, so the flows run
// and are tested without a toolkit. The Leitplan file and the cable list
// are built in a background job of their own, registered with the export
// runner's registry ("Export vorbereiten …", "Export abbrechen"); the two
// PDFs go through the export runner.
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "document/json.hpp"
#include "workspace/background_job_registry.hpp"
#include "workspace/main_thread_dispatcher.hpp"
#include "workspace/workspace_actions.hpp"

namespace vantero {

// The export kinds, as the workspace's buttons name them.
inline constexpr const char* kPlanExportSingleLinePdf = "sld-pdf";
inline constexpr const char* kPlanExportElectricalPdf = "electrical-pdf";
inline constexpr const char* kPlanExportLeitplan = "leitplan-json";
inline constexpr const char* kPlanExportCables = "cables-csv";

// What the exports need of the plan workspace; the shell puts the
// controller, the dialogs and the page behind it.
class PlanExportHost {
public:
    using Done = std::function<void(std::exception_ptr)>;
    virtual ~PlanExportHost() = default;

    // Whether the workspace that started the export is still shown.
    virtual bool screenShown() const = 0;
    virtual bool busy() const = 0;
    // The workspace rebuilds and disables its export controls while busy.
    virtual void setBusy(bool busy) = 0;
    // The pending save of the current project; done gets the error of the
    // last failed save.
    virtual void awaitPendingSave(Done done) = 0;
    virtual const Json& project() const = 0;
    // The workspace's choices for the single-line diagram PDF.
    virtual std::string singleLineScope() const = 0;
    virtual std::string singleLinePaper() const = 0;
    // The font files of the documents: regular, bold.
    virtual std::pair<std::string, std::string> documentFonts() const = 0;
    // The system save dialog; false when it was cancelled.
    virtual bool saveBytes(const std::string& suggestedName, const std::string& bytes, const std::string& mime) = 0;
    // The failure's text for 7 s, without a type prefix.
    virtual void showErrorSnackBar(std::exception_ptr error) = 0;
    virtual std::shared_ptr<MainThreadDispatcher> dispatcher() const = 0;
    virtual BackgroundJobRegistry& exportRegistry() const { return backgroundJobRegistry(); }
};

struct PlanExportKind {
    const char* kind;
    const char* fileName;
    const char* mimeType;
};

// The kind's file name and MIME type; nothing for an unknown kind.
std::optional<PlanExportKind> planExportKind(const std::string& kind);

// Waits for the pending save, builds the kind's bytes from the project as it
// is then and offers them in the save dialog. done gets null after a save,
// a cancelled dialog or a closed workspace, else the failure.
void exportPlan(std::shared_ptr<PlanExportHost> host, const std::string& kind, const std::string& scope,
                const std::string& paper, PlanExportHost::Done done);

// The handler of the workspace's export buttons: busy from start to end, a
// failure shown in the snack bar while the workspace is shown. Does nothing
// while an export runs.
void runElectricianPlanExport(std::shared_ptr<PlanExportHost> host, const std::string& kind);

// The text of a protection curve CSV file, nothing when cancelled; a file
// above 8 MiB fails with "Datei ist zu groß." before it is read.
std::optional<std::string> pickProtectionCurveFile(TextFileDialog& dialog);

}  // namespace vantero
