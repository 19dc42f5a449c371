#pragma once
// Every compared configuration (a storage size of the storage comparison or
// a saved variant of the variant comparison) made ready for the quoting
// tool: opened as a project of its own, checked, calculated, given its data
// sheets and its planning record. The checks run on the main thread; the
// calculations run one after the other in one background job, and the job
// is checked against the workspace after every step. The open project and
// the store are never changed.
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalog/datasheet_download.hpp"
#include "document/json.hpp"
#include "engine/energy/study_cancel.hpp"
#include "results/configuration_export_job.hpp"
#include "workspace/background_job.hpp"

namespace vantero {

struct GroupVariant;

inline constexpr const char* kCompareTwoConfigurationsFirst = "Zuerst mindestens zwei Konfigurationen vergleichen.";
inline constexpr const char* kConfigurationExportedTwice = "Jede Konfiguration darf nur einmal exportiert werden.";
inline constexpr const char* kStorageSizeExportedTwice = "Jede Speichergröße darf nur einmal exportiert werden.";
inline constexpr const char* kPlanningStep = "Planung berechnen …";
inline constexpr int kMaxExportedStorageSizes = 8;
inline constexpr int kMaxExportedVariants = 4;

// "battery-" and the first 32 hex digits of the SHA-256 of the canonical
// {capacity, projectId}; capacity is battery.usableKwh while the storage
// is enabled, else 0. Depends on nothing else, so a second export of the
// same comparison names its files' plannings alike.
std::string storageConfigurationId(const std::string& openProjectId, const Json& project);

// The count (2 to 8 sizes, 2 to 4 variants) and distinct row ids.
void checkConfigurationRowCount(const Json& rows, bool storageSizes);

// Each row opened as a project of its own and checked against the job's
// catalog, in row order: [{id, name, project}]. Variant mode records the
// variant's stamp in the job. Main thread (reads the store).
Json openConfigurations(ConfigurationExportJob& job, const Json& openProject,
                        const std::vector<GroupVariant>& groupVariants);

// What the worker needs besides one configuration.
struct ConfigurationWorkerInput {
    std::shared_ptr<const Json> referenceData;
    Json catalog;
    std::int64_t startedAtMicros = 0;
    DatasheetDownloader downloader;
};

// One configuration {id, name, project} → {id, name, project, result,
// prepared}. progress gets the step's German text; cancel runs inside the
// calculation and between the steps. Worker thread.
using ConfigurationPreparationTask =
    std::function<Json(const ConfigurationWorkerInput& input, const Json& configuration,
                       const std::function<void(const std::string&)>& progress, const CancelCheck& cancel)>;

// Calculation, data sheets and planning record as the package needs them.
ConfigurationPreparationTask standardConfigurationPreparation();

// One run of the preparation or of the folder export, held by the dialog.
struct ConfigurationExportRun {
    // The worker, once started.
    std::optional<BackgroundJob> job;
    // Set: the worker is asked to stop but its answer still comes back
    // (the folder export cleans up after it).
    std::shared_ptr<std::atomic<bool>> stop;
    bool finished = false;
    // Ends the run once: later calls do nothing.
    std::function<void(std::exception_ptr)> finish;
};
// Stops the run; its callback gets BackgroundJobCancelled unless it ended.
void cancelConfigurationExportRun(ConfigurationExportRun& run);

using ConfigurationPreparationDone = std::function<void(std::shared_ptr<ConfigurationExportJob>, std::exception_ptr)>;

// Takes the job, checks the rows, waits for the pending save and prepares
// each configuration; done runs exactly once on the main thread, with the
// job (prepared filled) or the failure (BackgroundJobCancelled when the
// still-current test failed or the run was cancelled). status gets
// "k/n · <name> · <step>" while the dialog is shown.
std::shared_ptr<ConfigurationExportRun> prepareConfigurationExport(
    WorkspaceController& controller, std::shared_ptr<const Json> rows, bool storageSizes,
    std::function<bool()> stillCurrent, std::function<void(const std::string&)> status,
    ConfigurationPreparationDone done, ConfigurationPreparationTask task = {},
    DatasheetClientFactory clientFactory = {});

}  // namespace vantero
