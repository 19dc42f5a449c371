/*
 * Runs the chain that turns the current planning into a report return: calculation, quote check,
 * optional aerial image, PDF and envelope. A shared Preparation passes through the callbacks with
 * the frozen project, the result and the revisions noted at that moment. A step either starts the
 * next one or finishes through end, which hands the outcome to the caller. The revisions are
 * compared after the image and again after the PDF, so a change in between gives an error instead
 * of an envelope. The controller is held by plain pointer and must outlive the chain.
 */
#include "handover/report_return_preparation.hpp"

#include "document/clock.hpp"
#include "exports/report_export.hpp"
#include "geodata/wms_aerial_image.hpp"
#include "handover/quote_roundtrip.hpp"
#include "handover/report_return.hpp"
#include "reports/roof_plan_snapshot.hpp"
#include "workspace/background_job.hpp"
#include "workspace/electrical_revalidation.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {
namespace {

// Kept alive by the callbacks that capture it. The revisions, project id, project and result are
// filled once the calculation has finished and mean nothing before that.
struct Preparation {
    WorkspaceController* controller = nullptr;
    ReportReturnDone done;
    ReportReturnOptions options;
    std::int64_t editRevision = 0;
    std::int64_t dataRevision = 0;
    std::string projectId;
    Json project;
    Json result;
    BackgroundJob job;
};
using PreparationPtr = std::shared_ptr<Preparation>;

// The job's handlers hold the preparation and the preparation holds the job, a cycle that would
// keep both alive; moving the job out breaks it.
void end(const PreparationPtr& p, std::optional<PreparedReportReturn> prepared, std::exception_ptr error) {
    // The job's handlers hold the preparation; let them go after this one returned.
    p->controller->dispatcher()->post([job = std::move(p->job)] {});
    p->job = BackgroundJob();
    auto done = std::move(p->done);
    if (done) done(std::move(prepared), std::move(error));
}

// The project id is compared too, so that a switch to another project is noticed even if both
// revision numbers happen to agree.
bool unchanged(const PreparationPtr& p) {
    const WorkspaceController& c = *p->controller;
    return c.editRevision() == p->editRevision && c.companyRevision() == p->dataRevision &&
           c.projectId() == p->projectId;
}

// Builds from the frozen copy, not from the controller's project. A throw here is caught by the
// PDF callback and reported through end.
void afterReport(const PreparationPtr& p, const std::string& pdf) {
    requireCondition(unchanged(p), kReportChangedWhileBuilding);
    PreparedReportReturn prepared;
    prepared.envelope = buildReportReturnEnvelope(p->project, pdf, utcNowIso());
    prepared.editRevision = p->editRevision;
    prepared.dataRevision = p->dataRevision;
    end(p, std::move(prepared), nullptr);
}

// Moves the result out of the preparation, so it can run once for each preparation.
void buildReport(const PreparationPtr& p, std::optional<Json> roofView) {
    const auto [regular, bold] = loadReportFontFiles();
    ReportContextOptions options;
    options.installer = p->project["installer"];
    options.roofView = std::move(roofView);
    requestCustomerReportPdf(
        p->controller->dispatcher(), initReportContext(std::move(p->result), regular, bold, std::move(options)),
        [p](std::string bytes) {
            // An exception must not escape into the code that runs the callback; it goes to the
            // caller as the outcome.
            try {
                afterReport(p, bytes);
            } catch (...) {
                end(p, std::nullopt, std::current_exception());
            }
        },
        [p](std::exception_ptr error) { end(p, std::nullopt, std::move(error)); });
}

void afterCalculation(const PreparationPtr& p) {
    WorkspaceController& c = *p->controller;
    requireCondition(c.lastResult.has_value(), kReportNotCalculated);
    revalidateElectricalSelection(c);
    // The calculation re-applies the electrical proposal: the quote must
    // still fit the planning that came out of it.
    requireCondition(isActiveQuoteCurrent(c.project()), kReportQuoteNotCurrent);
    // Noted after the calculation and the electrical re-check, so that edits made by those steps
    // do not count as a change by the user.
    p->editRevision = c.editRevision();
    p->dataRevision = c.companyRevision();
    p->projectId = c.projectId();
    p->project = deepCopyJson(c.project());
    p->project["installer"] = c.currentCompanyProfile();
    p->result = *c.lastResult;
    // The result gets the same frozen project, so the report and the envelope describe one
    // planning. The controller keeps its own result, as this one is a copy.
    p->result["project"] = p->project;

    const Json& section = readQuoteRoundtrip(p->project);
    const Json& source = jsonAt(jsonAt(jsonAt(jsonAt(section, "active"), "quote"), "payload"), "source");
    const Json& exportId = jsonAt(source, "exportId");
    // The type test comes first because taking a string reference from another JSON type throws; a
    // missing id then ends in the refusal below.
    const Json* record = exportId.is_string() ? findExportRecord(section, exportId.get_ref<const std::string&>())
                                              : nullptr;
    requireCondition(record != nullptr, kReportExportRecordMissing);
    std::optional<Json> roofView = buildRoofPlanSnapshot(p->project);
    const Json& aerialSource = jsonAt(*record, "aerialSource");
    // The image step needs both a roof snapshot and an aerial source in the export record. Without
    // either one the report is built at once, with the plain snapshot or none.
    if (!roofView || !aerialSource.is_object()) return buildReport(p, std::move(roofView));

    auto fetch = p->options.aerialImage ? p->options.aerialImage : fetchWmsAerialImage;
    Json input = Json::object({{"snapshot", std::move(*roofView)}, {"source", aerialSource}});
    // The worker gets its own copy of the fetch function and the input by value, so it does not
    // touch the preparation while the main thread may use it.
    runBackgroundJob(
        p->job, c.dispatcher(),
        [fetch](const Json& in, const JobProgress&, const CancellationToken&) -> std::any {
            return fetch(in["snapshot"], in["source"]);
        },
        std::move(input), nullptr,
        [p](std::any view) {
            try {
                // Checked here too, so that no report is built for a planning
                // that changed while the image loaded.
                requireCondition(unchanged(p), kReportChangedWhileBuilding);
                // The cast must name exactly the type the worker stored, which is Json; any other
                // type would throw and end the preparation with an error.
                buildReport(p, std::any_cast<Json>(std::move(view)));
            } catch (...) {
                end(p, std::nullopt, std::current_exception());
            }
        },
        [p](std::exception_ptr error) { end(p, std::nullopt, std::move(error)); });
}

}  // namespace

void prepareReportReturn(WorkspaceController& controller, ReportReturnDone done, ReportReturnOptions options) {
    auto p = std::make_shared<Preparation>();
    p->controller = &controller;
    p->done = std::move(done);
    p->options = std::move(options);
    try {
        requireCondition(!controller.calculating, kReportCalculationRunning);
        // Tested before the calculation to refuse early, and tested again after it, because the
        // calculation can change the planning.
        requireCondition(isActiveQuoteCurrent(controller.project()), kReportQuoteNotCurrent);
    } catch (...) {
        auto finish = std::move(p->done);
        return finish(std::nullopt, std::current_exception());
    }
    CalculationTask task = p->options.calculation;
    recalculateProject(
        controller,
        [p](std::exception_ptr error) {
            if (error) return end(p, std::nullopt, error);
            try {
                afterCalculation(p);
            } catch (...) {
                end(p, std::nullopt, std::current_exception());
            }
        },
        std::move(task));
}

// Compares with the revisions noted when the planning was frozen, not when the PDF arrived. An
// empty optional gives false before it is dereferenced.
bool isReportReturnCurrent(const WorkspaceController& controller, const std::optional<PreparedReportReturn>& prepared) {
    return prepared.has_value() && controller.editRevision() == prepared->editRevision &&
           controller.companyRevision() == prepared->dataRevision;
}

}  // namespace vantero
