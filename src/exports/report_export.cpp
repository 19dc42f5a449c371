/*
 * Each export runs as a chain of callbacks around one host: calculate when there is no result,
 * check, set the busy flag, snapshot the workspace, build in the export worker, and compare the
 * workspace with the snapshot before the bytes go to the save dialog. The single reports and the
 * planning package share this chain and differ in the input they assemble and in the package's
 * extra data sheet step. Host and done are captured by value, so they stay alive until the last
 * callback has run. Failures are caught and handed to done, and a closed page ends the chain
 * silently with a null error.
 */
#include "exports/report_export.hpp"

#include <fstream>
#include <sstream>

#include "document/format_error.hpp"
#include "document/planning_check.hpp"
#include "document/project_document.hpp"
#include "exports/export_runner.hpp"
#include "workspace/export_file_name.hpp"
#include "workspace/reference_data.hpp"

namespace vantero {

namespace {

// The workspace state a document is built from. Project and company are tracked by revision
// number; the host offers no revision for the catalog, so its whole content is kept.
struct Snapshot {
    std::int64_t editRevision = 0;
    std::int64_t companyRevision = 0;
    Json catalog;
};

// Every step after the busy flag was set ends here, success or not.
void finish(const std::shared_ptr<ReportExportHost>& host, const ReportExportHost::Done& done,
            std::exception_ptr error) {
    // The busy flag belongs to the page, so it is left alone once the page is gone; done still
    // gets its answer.
    if (host->pageShown()) host->setBusy(false);
    done(std::move(error));
}

// Runs when the worker's bytes arrive. Each mismatch with the snapshot is thrown as a FormatError,
// and the catch turns it into the error for done, so a stale document never reaches the save
// dialog.
void afterBuild(const std::shared_ptr<ReportExportHost>& host, const Snapshot& snapshot, const std::string& name,
                const std::string& mime, const std::string& bytes, const ReportExportHost::Done& done) {
    try {
        if (host->editRevision() != snapshot.editRevision) throw FormatError(kReportProjectChanged);
        if (host->companyRevision() != snapshot.companyRevision) throw FormatError(kReportCompanyChanged);
        host->revalidateElectricalSelection();
        // Compared by content as canonical text, so a catalog that was merely replaced by an equal
        // one does not stop the export.
        if (canonicalJson(snapshot.catalog) != canonicalJson(host->catalog())) throw FormatError(kReportCatalogChanged);
        // The return value is not needed: a cancelled dialog ends like a save, with a null error.
        host->saveBytes(name, bytes, mime);
        // The page can be gone by the time the dialog returns; then there is no busy flag to
        // clear.
        if (!host->pageShown()) return done(nullptr);
    } catch (...) {
        return finish(host, done, std::current_exception());
    }
    finish(host, done, nullptr);
}

// Shared, so that the copies of the result callback point to one snapshot instead of each
// duplicating the catalog. The deep copy matters: with a reference, afterBuild would compare the
// live catalog with itself.
std::shared_ptr<Snapshot> takeSnapshot(const ReportExportHost& host) {
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->editRevision = host.editRevision();
    snapshot->companyRevision = host.companyRevision();
    snapshot->catalog = deepCopyJson(host.catalog());
    return snapshot;
}

// The checks before a build, then the busy flag; false when done was called.
bool startBusy(const std::shared_ptr<ReportExportHost>& host, const ReportExportHost::Done& done) {
    try {
        host->requireCalculatedProject();
        host->revalidateElectricalSelection();
    } catch (...) {
        // The flag is not set yet, so the error goes straight to done and not through finish.
        done(std::current_exception());
        return false;
    }
    host->setBusy(true);
    // Asked again after setBusy; if the page has gone by then, the export stops without a message
    // and the caller must not go on.
    if (host->pageShown()) return true;
    done(nullptr);
    return false;
}

// Builds one of the single reports. The installation report goes to the worker directly with its
// own input; the two customer versions go through a ReportContext and requestCustomerReportPdf.
// Both ways end in the same two callbacks.
void build(const std::shared_ptr<ReportExportHost>& host, bool compact, bool installation,
           const ReportExportHost::Done& done) {
    if (!startBusy(host, done)) return;
    try {
        // Repeated after the busy flag was set, because the result is dereferenced below.
        host->requireCalculatedProject();
        auto snapshot = takeSnapshot(*host);
        const auto [regular, bold] = host->reportFonts();
        const Json& result = *host->lastResult();
        const std::string name = reportExportFileName(host->project(), compact, installation);
        auto onResult = [host, snapshot, name, done](std::string bytes) {
            afterBuild(host, *snapshot, name, "application/pdf", bytes, done);
        };
        auto onFailure = [host, done](std::exception_ptr error) { finish(host, done, std::move(error)); };
        if (installation) {
            // The installation report describes the project stored in the result, and its planning
            // check uses the same project with the snapshot's catalog.
            const Json& project = jsonAt(result, "project");
            Json input = Json::object();
            input["project"] = deepCopyJson(project);
            input["catalog"] = snapshot->catalog;
            input["check"] = buildPlanningCheck(project, host->referenceData(), snapshot->catalog, true);
            input["installation"] = true;
            runDocumentExport(host->dispatcher(), "montage", std::move(input), regular, bold, onResult, onFailure);
            return;
        }
        ReportContextOptions options;
        options.compact = compact;
        // The company data come from the current profile, not from the project; a change to them
        // during the build is caught by the company revision in afterBuild.
        options.installer = host->companyProfile();
        ReportContext context = initReportContext(result, regular, bold, std::move(options));
        requestCustomerReportPdf(host->dispatcher(), std::move(context), onResult, onFailure);
    } catch (...) {
        finish(host, done, std::current_exception());
    }
}

// Runs with the busy flag set, after the data sheets were collected: the
// package takes the project as it now stands, with its hand-off section.
void buildPackage(const std::shared_ptr<ReportExportHost>& host, const ReportExportHost::Done& done) {
    try {
        host->requireCalculatedProject();
        // Taken only after the data sheets were collected, so that their entry in the hand-off
        // section belongs to the exported state and does not count as a later change.
        auto snapshot = takeSnapshot(*host);
        const auto [regular, bold] = host->reportFonts();
        const Json& project = host->project();
        Json input = Json::object();
        input["project"] = deepCopyJson(project);
        // The reports in the package name the company as saved now, as the
        // page's own report does.
        input["project"]["installer"] = host->companyProfile();
        input["result"] = deepCopyJson(*host->lastResult());
        input["catalog"] = snapshot->catalog;
        input["check"] = buildPlanningCheck(project, host->referenceData(), snapshot->catalog, true);
        const std::string name = planningPackageFileName(project);
        runDocumentExport(
            host->dispatcher(), "planning-package", std::move(input), regular, bold,
            [host, snapshot, name, done](std::string bytes) {
                afterBuild(host, *snapshot, name, "application/zip", bytes, done);
            },
            [host, done](std::exception_ptr error) { finish(host, done, std::move(error)); });
    } catch (...) {
        finish(host, done, std::current_exception());
    }
}

// The busy flag is set before the collection starts and stays set through the build, so this step
// and buildPackage share one startBusy call. An error while collecting must therefore go through
// finish.
void collectAndBuildPackage(const std::shared_ptr<ReportExportHost>& host, const ReportExportHost::Done& done) {
    if (!startBusy(host, done)) return;
    host->prepareDatasheets([host, done](std::exception_ptr error) {
        if (error) return finish(host, done, std::move(error));
        if (!host->pageShown()) return done(nullptr);
        buildPackage(host, done);
    });
}

// Without a result: the cost question, then the calculation, then next.
void calculateFirst(const std::shared_ptr<ReportExportHost>& host, const ReportExportHost::Done& done,
                    std::function<void()> next) {
    try {
        // A cancelled cost question is no error: done gets null and neither the calculation nor
        // next runs.
        if (!host->adoptCatalogDraftCosts() || !host->pageShown()) return done(nullptr);
    } catch (...) {
        return done(std::current_exception());
    }
    // No busy flag is set in this phase, so errors go directly to done; next sets the flag itself
    // through startBusy.
    host->recalculateProject([host, done, next = std::move(next)](std::exception_ptr error) {
        if (error) return done(error);
        if (!host->pageShown()) return done(nullptr);
        next();
    });
}

// Reads the whole file in binary mode, since a text mode that converts line ends would damage the
// font data.
std::string readFontFile(const std::string& name) {
    std::ifstream in(assetsDirectory() + "/fonts/" + name, std::ios::binary);
    if (!in) throw FormatError("Schriftdatei fehlt: fonts/" + name);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace

std::pair<std::string, std::string> loadReportFontFiles() {
    return {readFontFile("NotoSans-Regular.ttf"), readFontFile("NotoSans-Bold.ttf")};
}

// installation takes precedence over compact: with both true the stem is
// "Vantero-Installationsbericht".
std::string reportExportFileName(const Json& project, bool compact, bool installation) {
    const char* stem = installation ? "Vantero-Installationsbericht"
                       : compact    ? "Vantero-Kurzbericht"
                                    : "Vantero-Kundenbericht-ausfuehrlich";
    return exportFileName(project, stem, "pdf");
}

std::string planningPackageFileName(const Json& project) {
    return exportFileName(project, "Vantero-Planungspaket", "zip");
}

void exportReportPdf(std::shared_ptr<ReportExportHost> host, bool compact, bool installation,
                     ReportExportHost::Done done) {
    // An existing result only skips the calculation; whether it is still valid is decided by
    // requireCalculatedProject inside build.
    if (host->lastResult()) return build(host, compact, installation, done);
    calculateFirst(host, done, [host, compact, installation, done] { build(host, compact, installation, done); });
}

void exportPlanningPackage(std::shared_ptr<ReportExportHost> host, ReportExportHost::Done done) {
    if (host->lastResult()) return collectAndBuildPackage(host, done);
    calculateFirst(host, done, [host, done] { collectAndBuildPackage(host, done); });
}

void requestCustomerReportPdf(const std::shared_ptr<MainThreadDispatcher>& dispatcher, ReportContext context,
                              std::function<void(std::string)> onResult,
                              std::function<void(std::exception_ptr)> onFailure) {
    // The context is owned here, so its parts are moved into the worker's input. The fonts travel
    // beside the JSON, and "roofView" is left out entirely when there is none.
    Json input = Json::object();
    input["result"] = std::move(context.result);
    input["demonstration"] = context.demonstration;
    input["compact"] = context.compact;
    if (context.roofView) input["roofView"] = std::move(*context.roofView);
    input["installer"] = std::move(context.installer);
    runDocumentExport(dispatcher, "report", std::move(input), context.regularFont, context.boldFont,
                      std::move(onResult), std::move(onFailure));
}

}  // namespace vantero
