/*
 * Captures the workspace state at the start of a configuration export and later checks that
 * nothing the export rests on has changed. initConfigurationExportJob takes the snapshot,
 * recordVariantStamp adds the revision of a stored variant, and verifyConfigurationExportUnchanged
 * compares both with the live controller and throws on a difference. The dialog functions take the
 * shared state from busy to either a finished job with its extras or an error text.
 */
#include "results/configuration_export_job.hpp"

#include "document/clock.hpp"
#include "document/error_sentence.hpp"
#include "document/format_error.hpp"
#include "document/json_object_builder.hpp"
#include "reports/roof_plan_snapshot.hpp"
#include "workspace/background_job.hpp"
#include "workspace/workspace_controller.hpp"
#include "workspace/workspace_save.hpp"

namespace vantero {

namespace {

// The connection serves as identity and is only compared. A job begun without a store matches only
// while there still is none.
const void* storeIdentity(WorkspaceController& c) { return c.hasStore() ? c.store().connection() : nullptr; }

std::string withoutFormatPrefix(std::string text) {
    static const std::string prefix = "FormatException: ";
    // Searches again after each removal, so a doubled prefix disappears completely as well.
    for (auto at = text.find(prefix); at != std::string::npos; at = text.find(prefix)) text.erase(at, prefix.size());
    return text;
}

}  // namespace

void initConfigurationExportJob(ConfigurationExportJob& job, WorkspaceController& controller,
                                std::shared_ptr<const Json> rows, bool storageSizes, std::function<bool()> stillWanted,
                                std::function<void(const std::string&)> progress) {
    // Starts from an empty job so that no stamps or prepared entries of an earlier run remain.
    job = ConfigurationExportJob{};
    job.controller = &controller;
    job.rows = std::move(rows);
    job.storageSizes = storageSizes;
    job.stillWanted = std::move(stillWanted);
    job.progress = std::move(progress);
    job.editRevision = controller.editRevision();
    job.companyRevision = controller.companyRevision();
    job.projectId = controller.projectId();
    job.store = storeIdentity(controller);
    job.catalog = controller.catalog();
    job.companyProfile = controller.currentCompanyProfile();
    job.startedAtMicros = activeClock().nowMicros();
}

// Returns the revision as canonical text, so two stamps can be compared as strings. Without a
// store it is the text "null".
std::string storedVariantStamp(WorkspaceController& controller, const std::string& id) {
    if (!controller.hasStore()) return "null";
    return canonicalJson(latestRevisionInfo(controller.store(), id));
}

void recordVariantStamp(ConfigurationExportJob& job, const std::string& id) {
    job.stamps.emplace_back(id, storedVariantStamp(*job.controller, id));
}

// Cancellation is tested before the controller is touched, and a missing stillWanted counts as
// cancelled.
void verifyConfigurationExportUnchanged(const ConfigurationExportJob& job) {
    if (!job.stillWanted || !job.stillWanted()) throw BackgroundJobCancelled();
    WorkspaceController& c = *job.controller;
    bool unchanged = c.editRevision() == job.editRevision && c.companyRevision() == job.companyRevision &&
                     c.projectId() == job.projectId && storeIdentity(c) == job.store &&
                     canonicalJson(c.catalog()) == canonicalJson(job.catalog);
    // Compares the pointers, not the contents: results calculated anew count as a change even when
    // their values are equal. Exports of storage sizes skip this test.
    if (!job.storageSizes) unchanged = unchanged && c.variantResults && c.variantResults == job.rows;
    requireCondition(unchanged, kConfigurationExportChanged);
    for (const auto& [id, stamp] : job.stamps) {
        requireCondition(storedVariantStamp(c, id) == stamp, kStoredVariantChanged);
    }
}

// The second of three rows named "Nord" gives "2/3 · Nord"; a name that is not text leaves the end
// empty.
std::string configurationProgressPrefix(int k, int n, const Json& row) {
    const Json& name = jsonAt(row, "name");
    return std::to_string(k) + "/" + std::to_string(n) + " · " + (name.is_string() ? name.get<std::string>() : "");
}

Json buildConfigurationExtras(const Json& project, const Json& planningRecord, const Json& mapSources) {
    Json extras = Json::object();
    // Set first so that the key is present even when there is no roof plan snapshot or no matching
    // source.
    extras["aerialSource"] = nullptr;
    if (const std::optional<Json> snapshot = buildRoofPlanSnapshot(project)) {
        if (const Json* source = findAerialSourceAtCenter(*snapshot, mapSources)) extras["aerialSource"] = *source;
    }
    Json kinds = Json::object();
    const Json& meters = jsonAt(jsonAt(jsonAt(planningRecord, "planning"), "ggv"), "meters");
    if (meters.is_array()) {
        // The builder works on kinds and goes out of scope before kinds is moved into the result.
        JsonObjectBuilder byId(kinds);
        for (const Json& meter : meters) {
            const Json& id = jsonAt(meter, "id");
            // Meters without a text identifier are left out, since they have no key to be stored
            // under.
            if (id.is_string()) byId[id.get_ref<const std::string&>()] = jsonAt(meter, "kind");
        }
    }
    extras["meterKinds"] = std::move(kinds);
    return extras;
}

void updateConfigurationExportStatus(ConfigurationExportDialogState& state, const std::string& text) {
    // A report can arrive after the dialog has closed; the state is then left alone and no rebuild
    // is requested.
    if (!state.shown || !state.shown()) return;
    state.progressText = text;
    if (state.rebuild) state.rebuild();
}

std::function<void(const std::string&)> configurationStepReporter(ConfigurationExportDialogState& state,
                                                                  std::string prefix) {
    // Keeps a reference to state, so the state must outlive the returned function. The prefix is
    // owned by the function itself.
    return [&state, prefix = std::move(prefix)](const std::string& text) {
        updateConfigurationExportStatus(state, prefix + " · " + text);
    };
}

// Drops the previous job and its extras at once, so the old result is not available while a new
// one is being prepared.
void beginConfigurationPreparation(ConfigurationExportDialogState& state) {
    state.busy = true;
    state.errorText.clear();
    state.progressText = kPreparingConfigurations;
    state.job.reset();
    state.extras.clear();
}

void finishConfigurationPreparation(ConfigurationExportDialogState& state, std::shared_ptr<ConfigurationExportJob> job,
                                    std::exception_ptr failure, const Json& mapSources) {
    if (!state.shown || !state.shown()) return;
    // The job is dereferenced only when there is no failure, so a caller that passes no failure
    // must pass a job.
    if (!failure) {
        try {
            // Collected in a local list and handed to the state only when every entry has
            // succeeded. An exception on the way becomes the failure handled below. Extras keep
            // the order of job->prepared, so equal indexes belong together.
            std::vector<Json> extras;
            for (const Json& prepared : job->prepared) {
                extras.push_back(
                    buildConfigurationExtras(jsonAt(prepared, "project"), jsonAt(prepared, "prepared"), mapSources));
            }
            state.job = std::move(job);
            state.extras = std::move(extras);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (failure) {
        state.job.reset();
        state.extras.clear();
        try {
            std::rethrow_exception(failure);
        } catch (const BackgroundJobCancelled&) {
            // A cancelled job shows its own fixed text; other failures show their error sentence
            // without the format prefix.
            state.errorText = kComparisonChangedReopen;
        } catch (const std::exception& error) {
            state.errorText = withoutFormatPrefix(errorSentence(error));
        } catch (...) {
            state.errorText = withoutFormatPrefix(errorSentence(failure));
        }
    }
    // Cleared after success and failure alike. No rebuild is requested here, so redrawing is left
    // to the caller.
    state.busy = false;
}

}  // namespace vantero
