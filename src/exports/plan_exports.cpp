/*
 * Turns an export kind of the electrician plan into bytes and offers them in the save dialog.
 * exportPlan looks the kind up, waits for the pending save and then takes one of two ways: the
 * JSON and CSV kinds run as a background job in buildInJob, the PDF kinds go through buildPdf to
 * the export runner. Both ways meet in offer once the bytes exist. The outcome comes back through
 * the done callback, where a null pointer stands for success and also for a workspace closed in
 * between.
 */
#include "exports/plan_exports.hpp"

#include <any>

#include "document/format_error.hpp"
#include "exports/csv_output.hpp"
#include "exports/export_runner.hpp"
#include "exports/leitplan_file.hpp"

namespace vantero {

namespace {

constexpr PlanExportKind kKinds[] = {
    {kPlanExportSingleLinePdf, "Vantero-Einpoliger-Schaltplan.pdf", "application/pdf"},
    {kPlanExportElectricalPdf, "Vantero-Elektroplanung.pdf", "application/pdf"},
    {kPlanExportLeitplan, "Vantero-Leitplan.json", "application/json"},
    {kPlanExportCables, "Vantero-Elektroplanung.csv", "text/csv"},
};

// The result of saveBytes is not passed on, so a cancelled dialog ends like a save: done gets
// null.
void offer(const std::shared_ptr<PlanExportHost>& host, const PlanExportKind& kind, const std::string& bytes,
           const PlanExportHost::Done& done) {
    try {
        // A workspace closed meanwhile drops the answer.
        if (host->screenShown()) host->saveBytes(kind.fileName, bytes, kind.mimeType);
    } catch (...) {
        return done(std::current_exception());
    }
    // Called outside the try block, so that an exception thrown by done itself is not caught here
    // and answered with a second call.
    done(nullptr);
}

// The Leitplan file and the cable list: a job of their own on a copy of the
// project, registered like every export so that it shows and can be
// cancelled.
void buildInJob(const std::shared_ptr<PlanExportHost>& host, const PlanExportKind& kind,
                const PlanExportHost::Done& done) {
    BackgroundJobRegistry& registry = host->exportRegistry();
    // From here the token has to be finished on each way out: the result callback, the error
    // callback and the catch block each do it.
    const BackgroundJobRegistry::ExportToken token = registry.beginExport();
    BackgroundJob job;
    try {
        const bool leitplan = std::string_view(kind.kind) == kPlanExportLeitplan;
        Json input = Json::object({{"project", host->project()}});
        runBackgroundJob(
            job, host->dispatcher(),
            [leitplan](const Json& message, const JobProgress&, const CancellationToken& cancel) -> std::any {
                const Json& project = message["project"];
                // Both builders must yield a std::string, because the result callback unpacks
                // exactly that type; another one would end in std::bad_any_cast.
                return leitplan ? exportLeitplanFile(project, &cancel) : writeCableListCsv(project, &cancel);
            },
            std::move(input), [&registry](const Json& value) { registry.reportProgress(value); },
            [&registry, token, host, kind, done](std::any value) {
                registry.finishExport(token);
                offer(host, kind, std::any_cast<std::string>(value), done);
            },
            [&registry, token, done](std::exception_ptr error) {
                registry.finishExport(token);
                done(std::move(error));
            });
    } catch (...) {
        registry.finishExport(token);
        return done(std::current_exception());
    }
    // Registered in the same turn as the token, so no cancel falls between.
    registry.attachJob(token, job);
}

void buildPdf(const std::shared_ptr<PlanExportHost>& host, const PlanExportKind& kind, const std::string& scope,
              const std::string& paper, const PlanExportHost::Done& done) {
    const auto [regular, bold] = host->documentFonts();
    Json input = Json::object({{"project", host->project()}});
    std::string runnerKind = "electrical-design";
    // Scope and paper reach only the single-line diagram; for the electrical PDF they are dropped.
    if (std::string_view(kind.kind) == kPlanExportSingleLinePdf) {
        runnerKind = "single-line";
        input["profile"] = scope;
        input["paper"] = paper;
    }
    runDocumentExport(
        host->dispatcher(), runnerKind, std::move(input), regular, bold,
        [host, kind, done](std::string bytes) { offer(host, kind, bytes, done); }, done, host->exportRegistry());
}

}  // namespace

std::optional<PlanExportKind> planExportKind(const std::string& kind) {
    for (const PlanExportKind& entry : kKinds) {
        if (kind == entry.kind) return entry;
    }
    return std::nullopt;
}

void exportPlan(std::shared_ptr<PlanExportHost> host, const std::string& kind, const std::string& scope,
                const std::string& paper, PlanExportHost::Done done) {
    const std::optional<PlanExportKind> entry = planExportKind(kind);
    if (!entry) return done(std::make_exception_ptr(FormatError(kUnknownExport)));
    try {
        // The entry is captured by value, since the local optional may be gone when the save
        // completes.
        host->awaitPendingSave([host, entry = *entry, scope, paper, done](std::exception_ptr error) {
            // A failed save ends the export before anything is built. This check comes first, so
            // done gets the error even when the workspace is closed.
            if (error) return done(std::move(error));
            if (!host->screenShown()) return done(nullptr);
            // The outer try covers only the call of awaitPendingSave; when this callback runs
            // later, its errors reach done through this block.
            try {
                const std::string_view name = entry.kind;
                if (name == kPlanExportLeitplan || name == kPlanExportCables) return buildInJob(host, entry, done);
                buildPdf(host, entry, scope, paper, done);
            } catch (...) {
                done(std::current_exception());
            }
        });
    } catch (...) {
        done(std::current_exception());
    }
}

void runElectricianPlanExport(std::shared_ptr<PlanExportHost> host, const std::string& kind) {
    if (host->busy()) return;
    host->setBusy(true);
    exportPlan(host, kind, host->singleLineScope(), host->singleLinePaper(), [host](std::exception_ptr error) {
        // Once the workspace is closed, neither the snack bar nor the busy state is touched.
        if (!host->screenShown()) return;
        if (error) host->showErrorSnackBar(error);
        host->setBusy(false);
    });
}

std::optional<std::string> pickProtectionCurveFile(TextFileDialog& dialog) {
    return pickTextFile(dialog, {"csv"}, kDefaultTextFileLimit, "Schutzkennlinie");
}

}  // namespace vantero
