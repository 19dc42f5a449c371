#include "workspace/workspace_calculation.hpp"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "design/battery_compatibility.hpp"
#include "design/electrical_selection.hpp"
#include "document/battery_selection_status.hpp"
#include "document/planning_workflow.hpp"
#include "engine/energy/calculation_inputs.hpp"
#include "engine/energy/calculation_pipeline.hpp"
#include "workspace/edit_targets.hpp"
#include "workspace/field_edits.hpp"
#include "workspace/stored_result.hpp"
#include "workspace/workspace_save.hpp"

namespace vantero {

namespace {

bool plannerHasRoofs(const Json& project) {
    const Json& roofs = jsonAt(jsonAt(project, "planner"), "roofs");
    return roofs.is_array() && !roofs.empty();
}

// Steps before the save: the storage check, the adopted electrical design
// applied again against the catalog, and an adopted layout.
void checkBeforeCalculation(WorkspaceController& c) {
    requireBatteryCompatibility(c.project(), c.catalog());
    if (isPresent(c.project(), "electrical")) {
        const Json& project = c.project();
        const Json& electrical = project["electrical"];
        const FieldEditContext context{c.referenceData(), c.catalog()};
        checkSelectedProducts(context, jsonAt(electrical, "module"), jsonAt(jsonAt(electrical, "selected"), "inverter"));
        Json adopted = applyStringDesignProposal(project, electrical, jsonAt(electrical, "selected"), c.catalog(),
                                                 jsonAt(electrical, "loadLimitAccepted") == Json(true));
        if (canonicalJson(adopted) != canonicalJson(project)) {
            // About the adopted wiring: what it writes into the plant is named.
            const EditTargetScope target({"electrical"});
            c.project() = std::move(adopted);
            c.markProjectChanged(true);
        }
    }
    if (plannerHasRoofs(c.project()) && jsonAt(c.project(), "roof").is_null()) {
        throw FormatError(layoutStepName(c.project()) + " zuerst übernehmen.");
    }
}

// Drops the handles of finished runs (a job is closed before its answer is
// handed on); the busy flag stays while another run is on its way.
void forgetFinishedJobs(WorkspaceController& c) {
    std::erase_if(c.calculationJobs, [](const BackgroundJob& job) { return job.closed(); });
    c.calculating = !c.calculationJobs.empty();
}

// The worker's answer: the result and, when it was stored, the file
// written under a temporary name.
struct CalculationAnswer {
    Json result;
    std::filesystem::path draft;
};

void startCalculation(WorkspaceController& c, const WorkspaceController::Completion& done, const CalculationTask& task) {
    requireBatteryCompatibility(c.project(), c.catalog());
    const std::int64_t revision = c.calculationRevision();
    const std::string previousStatus = c.status();

    Json message = Json::object();
    message["project"] = c.project();
    message["cached"] = c.calculationCache ? *c.calculationCache : Json(nullptr);
    // The calculation's strict check runs the design search again, storage
    // check included; it gets the few catalog entries that check reads.
    message["storageCatalog"] = storageCheckCatalog(c.project(), c.catalog());

    // The result is kept for the next start only under the stamp of the
    // inputs it was calculated from.
    const std::optional<std::filesystem::path> storedFile = storedResultFile(c, c.projectId());
    const std::string stamp = storedFile ? calculationInputStamp(c) : std::string();

    c.calculating = true;
    c.setStatus(kStatusCalculating);
    c.notifyListeners();

    // The callbacks live in the job, the job only in the controller: when the
    // controller ends, a late answer finds no job and is dropped.
    BackgroundJob& job = c.calculationJobs.emplace_back();
    std::shared_ptr<const Json> referenceData = c.sharedReferenceData();
    runBackgroundJob(
        job, c.dispatcher(),
        [referenceData, task, storedFile, stamp](const Json& input, const JobProgress&,
                                                 const CancellationToken&) -> std::any {
            CalculationAnswer answer{task(referenceData, input), {}};
            if (storedFile) {
                try {
                    answer.draft = writeStoredResultDraft(*storedFile, stamp, answer.result);
                } catch (const std::exception&) {
                    // Only the next start misses the result; this one has it.
                }
            }
            return answer;
        },
        std::move(message), nullptr,
        [&c, revision, previousStatus, done, storedFile](std::any value) {
            forgetFinishedJobs(c);
            std::exception_ptr failure;
            CalculationAnswer calculated = std::any_cast<CalculationAnswer>(std::move(value));
            const bool current = c.calculationRevision() == revision;
            if (!calculated.draft.empty()) {
                try {
                    if (current) {
                        commitStoredResult(calculated.draft, *storedFile);
                    } else {
                        discardStoredResult(calculated.draft);
                    }
                } catch (const std::exception&) {
                    discardStoredResult(calculated.draft);
                }
            }
            if (current) {
                try {
                    Json answer = std::move(calculated.result);
                    completeCalculationAnswer(c, answer);
                    c.calculationCache = answer;
                    c.lastResult = std::move(answer);
                    c.resultOutdated = false;
                    if (isPresent(c.project(), "catalogDraft")) {
                        c.setStatus(kStatusDraftStillOpen);
                    } else if (jsonAt(*c.lastResult, "_energyReused") == Json(true)) {
                        c.setStatus(kStatusEconomicsUpdated);
                    } else {
                        c.setStatus(kStatusCalculated);
                    }
                } catch (...) {
                    failure = std::current_exception();
                    if (c.status() == kStatusCalculating) c.setStatus(previousStatus);
                }
            }
            // A stale answer is dropped: status and both results stay.
            c.notifyListeners();
            done(failure);
        },
        [&c, previousStatus, done](std::exception_ptr error) {
            forgetFinishedJobs(c);
            if (c.status() == kStatusCalculating) c.setStatus(previousStatus);
            c.notifyListeners();
            done(error);
        });
}

}  // namespace

void completeCalculationAnswer(WorkspaceController& c, Json& answer) {
    Json& project = answer["project"];
    const Json& current = c.project();
    project["installer"] = c.currentCompanyProfile();
    project["meta"] = jsonAt(current, "meta");
    project["catalogDraft"] = jsonAt(current, "catalogDraft");
    project["revisionInfo"] = c.hasStore() ? latestRevisionInfo(c.store(), c.projectId()) : Json(nullptr);
    project["compatibilityStatus"] = batterySelectionStatus(current, c.catalog());
}

std::optional<std::string> fieldMendingCalculationError(std::exception_ptr error) {
    if (!error) return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return fieldMendingRefusal(e.what());
    } catch (...) {
    }
    return std::nullopt;
}

std::optional<std::string> fieldMendingRefusal(std::string_view sentence) {
    for (const char* refusal : {kTariffEstimated, kTariffAboveClasses, kManualTariffRequired}) {
        if (sentence.find(refusal) != std::string_view::npos) return "economics.manualTariffEnabled";
    }
    return std::nullopt;
}

CalculationTask standardCalculationTask() {
    return [](const std::shared_ptr<const Json>& referenceData, Json message) {
        return calculationWorkerEntry(referenceData, std::move(message));
    };
}

void recalculateProject(WorkspaceController& c, WorkspaceController::Completion done, CalculationTask task) {
    try {
        checkBeforeCalculation(c);
    } catch (...) {
        done(std::current_exception());
        return;
    }
    c.awaitPendingSave([&c, done, task = std::move(task)](std::exception_ptr saveError) {
        if (saveError) {
            done(saveError);
            return;
        }
        try {
            startCalculation(c, done, task);
        } catch (...) {
            done(std::current_exception());
        }
    });
}

}  // namespace vantero
