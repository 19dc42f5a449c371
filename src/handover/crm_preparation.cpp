/*
 * Runs one CRM document preparation as a chain of asynchronous steps that share a single
 * Preparation. Once the data sheets are prepared, afterDatasheets records the revisions and takes
 * deep copies, the report PDF is requested, and buildFiles turns both into upload entries in a
 * background job. afterBuild accepts the entries only if the controller still matches the recorded
 * state. After the start, success and failure both leave through end, which passes the outcome to
 * the caller's callback.
 */
#include "handover/crm_preparation.hpp"

#include "catalog/datasheet_preparation.hpp"
#include "document/clock.hpp"
#include "document/format_error.hpp"
#include "exports/csv_output.hpp"
#include "exports/report_export.hpp"
#include "handover/crm_documents.hpp"
#include "handover/handover_positions.hpp"
#include "workspace/background_job.hpp"
#include "workspace/electrical_revalidation.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

// State carried from step to step; the callbacks capture the shared pointer and so keep it alive.
// The controller is held by plain pointer and has to outlive the preparation.
struct Preparation {
    WorkspaceController* controller = nullptr;
    CrmPreparationDone done;
    std::int64_t editRevision = 0;
    std::int64_t dataRevision = 0;
    std::shared_ptr<CrmDocumentInputs> inputs;
    std::string catalogText;
    BackgroundJob job;
};
using PreparationPtr = std::shared_ptr<Preparation>;

// What the worker gives back: the data-sheet failure comes before the
// revision check, an entry's refusal after it.
struct Built {
    std::exception_ptr datasheetError;
    std::exception_ptr entryError;
    std::shared_ptr<const Json> entries;
};

void end(const PreparationPtr& p, std::optional<CrmPreparedDocuments> prepared, std::exception_ptr error) {
    // The job's handlers hold the preparation; let them go after this one returned.
    p->controller->dispatcher()->post([job = std::move(p->job)] {});
    // With a fresh job in place the preparation no longer owns the handlers that capture it, which
    // breaks the ownership cycle between the two.
    p->job = BackgroundJob();
    auto done = std::move(p->done);
    if (done) done(std::move(prepared), std::move(error));
}

void afterBuild(const PreparationPtr& p, Built built) {
    try {
        if (built.datasheetError) std::rethrow_exception(built.datasheetError);
        WorkspaceController& c = *p->controller;
        // The catalog is compared by canonical text besides the two revisions, so a catalog edit
        // that raised neither still discards the entries. With edit revision 7 recorded and the
        // controller now at 8, the preparation ends in a refusal even if the build succeeded.
        requireCondition(c.editRevision() == p->editRevision && c.companyRevision() == p->dataRevision &&
                             canonicalJson(c.catalog()) == p->catalogText,
                         kCrmChangedWhilePreparing);
        if (built.entryError) std::rethrow_exception(built.entryError);
        end(p, CrmPreparedDocuments{std::move(built.entries), p->editRevision, p->dataRevision}, nullptr);
    } catch (...) {
        end(p, std::nullopt, std::current_exception());
    }
}

void buildFiles(const PreparationPtr& p, std::string reportPdf) {
    p->inputs->reportPdf = std::move(reportPdf);
    // The worker gets a const view and the preparation gives up its own pointer, so no later step
    // can alter the inputs while they are read.
    std::shared_ptr<const CrmDocumentInputs> inputs = p->inputs;
    p->inputs.reset();
    runBackgroundJob(
        p->job, p->controller->dispatcher(),
        [inputs](const Json&, const JobProgress&, const CancellationToken&) -> std::any {
            // Failures are stored in Built and not thrown, because an exception leaving the worker
            // would go to the error handler, which ends without afterBuild's revision check.
            Built built;
            std::vector<CrmFile> datasheets;
            try {
                datasheets = collectCrmDatasheets(*inputs);
            } catch (...) {
                built.datasheetError = std::current_exception();
                return built;
            }
            try {
                built.entries = std::make_shared<const Json>(buildCrmDocumentEntries(*inputs, datasheets));
            } catch (...) {
                built.entryError = std::current_exception();
            }
            return built;
        },
        Json(), nullptr, [p](std::any result) { afterBuild(p, std::any_cast<Built>(std::move(result))); },
        [p](std::exception_ptr error) { end(p, std::nullopt, std::move(error)); });
}

void afterDatasheets(const PreparationPtr& p) {
    WorkspaceController& c = *p->controller;
    // The data-sheet step reports back by callback, so the result that existed at the start may be
    // gone by now.
    requireCondition(c.lastResult.has_value(), kCrmResultGone);
    // Recorded only after the data-sheet step, so changes made by that step belong to the baseline
    // and do not count as a later edit.
    p->editRevision = c.editRevision();
    p->dataRevision = c.companyRevision();
    auto inputs = std::make_shared<CrmDocumentInputs>();
    inputs->project = deepCopyJson(c.project());
    inputs->catalog = deepCopyJson(c.catalog());
    inputs->applicationVersion = VANTERO_APP_VERSION;
    p->catalogText = canonicalJson(inputs->catalog);
    // Copied, so the report does not depend on the controller keeping this result.
    const Json result = *c.lastResult;
    const Json list = buildMaterialList(inputs->project, inputs->catalog, activeClock().nowMicros(), c.projectId());
    inputs->materialCsv = writeMaterialListCsv(list);
    p->inputs = std::move(inputs);

    const auto [regular, bold] = loadReportFontFiles();
    ReportContextOptions options;
    options.installer = c.currentCompanyProfile();
    requestCustomerReportPdf(
        c.dispatcher(), initReportContext(result, regular, bold, std::move(options)),
        [p](std::string bytes) { buildFiles(p, std::move(bytes)); },
        [p](std::exception_ptr error) { end(p, std::nullopt, std::move(error)); });
}

}  // namespace

void prepareCrmDocumentSet(WorkspaceController& controller, CrmPreparationDone done,
                           DatasheetClientFactory datasheetClients) {
    auto p = std::make_shared<Preparation>();
    p->controller = &controller;
    p->done = std::move(done);
    try {
        requireCondition(controller.lastResult.has_value(), kCrmNeedsCalculation);
        revalidateElectricalSelection(controller);
    } catch (...) {
        // No job has been started, so end is not needed and the callback runs before this function
        // returns.
        auto finish = std::move(p->done);
        return finish(std::nullopt, std::current_exception());
    }
    prepareProductDatasheets(
        controller,
        [p](std::exception_ptr error) {
            if (error) return end(p, std::nullopt, error);
            try {
                afterDatasheets(p);
            } catch (...) {
                end(p, std::nullopt, std::current_exception());
            }
        },
        std::move(datasheetClients));
}

// The presence checks come first, since the comparisons after them dereference prepared.
void requireCrmDocumentsCurrent(const WorkspaceController& controller,
                                const std::optional<CrmPreparedDocuments>& prepared) {
    requireCondition(prepared.has_value() && prepared->entries && controller.editRevision() == prepared->editRevision &&
                         controller.companyRevision() == prepared->dataRevision,
                     kCrmChangedSincePreparing);
}

}  // namespace vantero
