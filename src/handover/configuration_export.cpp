/*
 * Turns the rows of a comparison into projects of their own, each calculated and given its data
 * sheets and planning record. prepareConfigurationExport checks the job and its rows, waits for
 * the pending save, opens and checks the projects on the main thread and then moves them into one
 * background job. The worker gets its data moved in, so the controller stays with the main thread.
 * The shared run ends through its finish closure, which lets the first outcome win and ignores
 * later ones.
 */
#include "handover/configuration_export.hpp"

#include <set>
#include <utility>

#include "catalog/product_datasheets.hpp"
#include "design/battery_compatibility.hpp"
#include "design/electrical_selection.hpp"
#include "document/battery_selection_status.hpp"
#include "document/format_error.hpp"
#include "document/trim_text.hpp"
#include "engine/energy/calculation_pipeline.hpp"
#include "handover/quotara_planning.hpp"
#include "results/variant_comparison.hpp"
#include "workspace/files.hpp"
#include "workspace/selected_products.hpp"
#include "workspace/workspace_controller.hpp"
#include "workspace/workspace_save.hpp"
#include "workspace/workspace_variants.hpp"

namespace vantero {

namespace {

std::string rowName(const Json& row) {
    const Json& name = jsonAt(row, "name");
    return name.is_string() ? name.get<std::string>() : std::string();
}

// An empty roofs array counts as no planner layout, so such a project is not asked for an adopted
// one.
bool plannerHasRoofs(const Json& project) {
    const Json& roofs = jsonAt(jsonAt(project, "planner"), "roofs");
    return roofs.is_array() && !roofs.empty();
}

// The checks of one opened configuration and what it takes over from the
// job. The layout test comes before the strict validation, which refuses a
// missing adoption without naming the configuration.
Json checkConfiguration(WorkspaceController& c, const ConfigurationExportJob& job, const std::string& name,
                        Json project) {
    if (plannerHasRoofs(project) && jsonAt(project, "roof").is_null()) {
        throw FormatError(name + ": Dachbelegung zuerst übernehmen.");
    }
    c.documents().validateProjectDocument(project, true, job.catalog);
    // Computed from the project as opened, before the string design is applied; this same value is
    // stored at the end as compatibilityStatus.
    const Json status = batterySelectionStatus(project, job.catalog);
    // Only an enabled battery with a batterySelection object can stop the export here. In the
    // other cases an incompatible status is merely recorded in the project.
    if (jsonAt(project, "batterySelection").is_object() && jsonAt(jsonAt(project, "battery"), "enabled") == Json(true)) {
        requireCondition(textIs(jsonAt(status, "status"), "compatible"), name + ": " + valueText(jsonAt(status, "reason")));
    }
    if (isPresent(project, "electrical")) {
        // A copy, so that electrical and the reference selected into it do not depend on project,
        // which is assigned anew below.
        const Json electrical = project["electrical"];
        const Json& selected = jsonAt(electrical, "selected");
        requireUnchangedProducts(job.catalog, jsonAt(electrical, "module"), jsonAt(selected, "inverter"));
        project = applyStringDesignProposal(project, electrical, selected, job.catalog,
                                            jsonAt(electrical, "loadLimitAccepted") == Json(true));
    }
    // Set after the string design, so the job's company profile replaces whatever installer the
    // row's project carried.
    project["installer"] = job.companyProfile;
    project["compatibilityStatus"] = status;
    return project;
}

// Each step reads what the one before it produced: the data sheets are collected for the project
// the calculation returned, and the planning record is built from that project with its handoff.
// The empty progress texts in between have the main thread check the job again without showing
// anything.
Json prepareOne(const ConfigurationWorkerInput& in, const Json& configuration,
                const std::function<void(const std::string&)>& progress, const CancelCheck& cancel) {
    progress(kPlanningStep);
    const Json& source = jsonAt(configuration, "project");
    Json result = calculateProject(in.referenceData, source, nullptr, cancel, storageCheckCatalog(source, in.catalog));
    progress("");
    // A copy out of result: the handoff set next goes into the entry's project only, while
    // result.project keeps what the calculation returned.
    Json project = result["project"];
    project["handoff"] = collectProductDatasheets(in.downloader, project, in.catalog, progress);
    progress("");
    const std::string id = valueText(jsonAt(configuration, "id"));
    // Has to run before the moves below, which leave project and result empty.
    Json prepared = buildQuotaraPlanning(in.catalog, in.startedAtMicros, project, id, result);
    Json entry = Json::object();
    entry["id"] = id;
    entry["name"] = jsonAt(configuration, "name");
    entry["project"] = std::move(project);
    entry["result"] = std::move(result);
    entry["prepared"] = std::move(prepared);
    return entry;
}

using JobPtr = std::shared_ptr<ConfigurationExportJob>;
using RunPtr = std::shared_ptr<ConfigurationExportRun>;

void startPreparationJob(WorkspaceController& c, const RunPtr& run, const JobPtr& job, Json configurations,
                         ConfigurationWorkerInput input, ConfigurationPreparationTask task) {
    JobTask work = [configurations = std::move(configurations), input = std::move(input), task = std::move(task)](
                       const Json&, const JobProgress& progress, const CancellationToken& cancel) -> std::any {
        const CancelCheck check = [&cancel] { cancel.throwIfCancelled(); };
        const int n = static_cast<int>(configurations.size());
        std::vector<Json> prepared;
        prepared.reserve(configurations.size());
        for (int k = 0; k < n; ++k) {
            cancel.throwIfCancelled();
            const std::string label = configurationProgressPrefix(k + 1, n, configurations[k]);
            // An empty text asks only for the check of the job.
            const auto report = [&progress, &label](const std::string& text) {
                progress(Json{{"text", text.empty() ? Json(nullptr) : Json(label + " · " + text)}});
            };
            prepared.push_back(task(input, configurations[k], report, check));
        }
        // The last configuration's planning record is built after its last report, so this null
        // text asks for one more check before the worker hands over its result.
        progress(Json{{"text", nullptr}});
        return prepared;
    };
    run->job.emplace();
    runBackgroundJob(
        *run->job, c.dispatcher(), std::move(work), Json(),
        [run, job](const Json& report) {
            // Reports can still arrive after the run has ended, because the worker goes on until
            // it notices the cancellation.
            if (run->finished) return;
            try {
                verifyConfigurationExportUnchanged(*job);
            } catch (...) {
                // finish comes before the cancel, so done gets the reason why the check failed.
                // Whatever the cancelled job answers later is dropped, since the run is finished
                // by then.
                run->finish(std::current_exception());
                cancelBackgroundJob(*run->job);
                return;
            }
            const Json& text = jsonAt(report, "text");
            if (text.is_string() && job->progress) job->progress(text.get<std::string>());
        },
        [run, job](std::any value) {
            try {
                verifyConfigurationExportUnchanged(*job);
                job->prepared = std::any_cast<std::vector<Json>>(std::move(value));
            } catch (...) {
                run->finish(std::current_exception());
                return;
            }
            run->finish(nullptr);
        },
        [run](std::exception_ptr error) { run->finish(error); });
}

}  // namespace

// Two rows with the same usable capacity get the same id, and so do two rows whose storage is off,
// whatever usableKwh they hold. openConfigurations relies on this to find a size listed twice.
std::string storageConfigurationId(const std::string& openProjectId, const Json& project) {
    const Json& battery = jsonAt(project, "battery");
    Json key = Json::object();
    key["projectId"] = openProjectId;
    key["capacity"] = jsonAt(battery, "enabled") == Json(true) ? jsonAt(battery, "usableKwh") : Json(0);
    return "battery-" + fingerprint(key).substr(0, 32);
}

void checkConfigurationRowCount(const Json& rows, bool storageSizes) {
    const std::size_t count = rows.is_array() ? rows.size() : 0;
    const std::size_t most = storageSizes ? kMaxExportedStorageSizes : kMaxExportedVariants;
    requireCondition(count >= 2 && count <= most, kCompareTwoConfigurationsFirst);
    // The ids are compared as written JSON, so the number 1 and the text "1" are different, while
    // two rows without an id both count as null and are refused.
    std::set<std::string> ids;
    for (const Json& row : rows) ids.insert(writeJson(jsonAt(row, "id")));
    requireCondition(ids.size() == count, kConfigurationExportedTwice);
}

Json openConfigurations(ConfigurationExportJob& job, const Json& openProject,
                        const std::vector<GroupVariant>& groupVariants) {
    WorkspaceController& c = *job.controller;
    Json configurations = Json::array();
    std::set<std::string> ids;
    for (const Json& row : *job.rows) {
        const std::string name = rowName(row);
        // Opened from a deep copy, so the changes below do not reach the rows of the comparison.
        Json project = c.documents().openProjectDocument(deepCopyJson(jsonAt(row, "project")));
        std::string id;
        if (job.storageSizes) {
            id = storageConfigurationId(job.projectId, project);
            Json variant = Json::object();
            variant["groupId"] = variantGroupId(openProject, job.projectId);
            variant["name"] = name;
            project["variant"] = std::move(variant);
            // A storage size goes out without the revision and the last transfer, which would
            // otherwise travel under its derived id. The object test matters because erase by key
            // throws on other JSON types.
            project.erase("revisionInfo");
            if (project.contains("handoff") && project["handoff"].is_object()) project["handoff"].erase("lastTransfer");
        } else {
            const Json& rowId = jsonAt(row, "id");
            id = rowId.is_string() ? rowId.get<std::string>() : std::string();
            bool inGroup = false;
            for (const GroupVariant& entry : groupVariants) inGroup = inGroup || entry.id == id;
            requireCondition(inGroup, kVariantNotInGroup);
            project["revisionInfo"] = c.hasStore() ? latestRevisionInfo(c.store(), id) : Json(nullptr);
            // The stamp is the canonical text of the same revision the project carries; without a
            // store that is null, and the null is stamped too.
            job.stamps.emplace_back(id, canonicalJson(project["revisionInfo"]));
        }
        project = checkConfiguration(c, job, name, std::move(project));
        ids.insert(id);
        configurations.push_back(Json{{"id", id}, {"name", name}, {"project", std::move(project)}});
    }
    // Distinct row ids do not rule out equal sizes: rows of 5, 10 and 10 kWh pass the row check
    // but give two ids for three configurations and are refused here.
    requireCondition(ids.size() == configurations.size(), kStorageSizeExportedTwice);
    return configurations;
}

ConfigurationPreparationTask standardConfigurationPreparation() { return prepareOne; }

// A preparation run with an open job is stopped through the job, whose error callback then ends
// the run. Otherwise the run ends right here: while it still waits for the save and has no job, or
// in the folder export, where finish sets the stop flag and the worker's answer is still awaited
// for the clean-up.
void cancelConfigurationExportRun(ConfigurationExportRun& run) {
    if (run.finished) return;
    if (!run.stop && run.job && !run.job->closed()) {
        cancelBackgroundJob(*run.job);
        return;
    }
    if (run.finish) run.finish(std::make_exception_ptr(BackgroundJobCancelled()));
}

std::shared_ptr<ConfigurationExportRun> prepareConfigurationExport(
    WorkspaceController& c, std::shared_ptr<const Json> rows, bool storageSizes, std::function<bool()> stillCurrent,
    std::function<void(const std::string&)> status, ConfigurationPreparationDone done,
    ConfigurationPreparationTask task, DatasheetClientFactory clientFactory) {
    auto run = std::make_shared<ConfigurationExportRun>();
    auto job = std::make_shared<ConfigurationExportJob>();
    // The closure is stored in the run itself, so it holds the run weakly; a shared pointer would
    // form a cycle that is never freed. finished is set before done is called, so a done that
    // cancels the run again has no effect.
    run->finish = [weak = std::weak_ptr<ConfigurationExportRun>(run), job, done](std::exception_ptr error) {
        const RunPtr r = weak.lock();
        if (!r || r->finished) return;
        r->finished = true;
        done(error ? nullptr : job, error);
    };
    try {
        initConfigurationExportJob(*job, c, std::move(rows), storageSizes, std::move(stillCurrent), std::move(status));
        verifyConfigurationExportUnchanged(*job);
        checkConfigurationRowCount(*job->rows, storageSizes);
    } catch (...) {
        // A failure at this point calls done before the caller has received the run.
        run->finish(std::current_exception());
        return run;
    }
    if (!task) task = standardConfigurationPreparation();
    // run and job are kept alive by the capture, but c is a reference and must outlive the wait.
    // The callback is good for one call, since it moves the task and the client factory out.
    c.awaitPendingSave([&c, run, job, task = std::move(task),
                        clientFactory = std::move(clientFactory)](std::exception_ptr saveError) mutable {
        // Cancelled during the wait: no job existed to stop, so done has already been called.
        if (run->finished) return;
        if (saveError) {
            run->finish(saveError);
            return;
        }
        Json configurations;
        ConfigurationWorkerInput input;
        try {
            verifyConfigurationExportUnchanged(*job);
            configurations = openConfigurations(*job, c.project(), c.listGroupVariants());
            // Must precede the cache folder below, which reads the id of the company.
            requireCondition(c.company().has_value(), "Keine aktive Firma.");
            input.referenceData = c.sharedReferenceData();
            input.catalog = job->catalog;
            input.startedAtMicros = job->startedAtMicros;
            input.downloader.cacheFolder =
                companyDataFolder(c.supportFolder(), c.company()->id) / kDatasheetCacheFolder;
            if (clientFactory) input.downloader.clientFactory = std::move(clientFactory);
        } catch (...) {
            run->finish(std::current_exception());
            return;
        }
        startPreparationJob(c, run, job, std::move(configurations), std::move(input), std::move(task));
    });
    return run;
}

}  // namespace vantero
