#pragma once
// What ties a configuration export (every compared variant or storage size
// handed to the quoting tool) to the planning state it started from: the
// job's snapshot, the check run before and after every long step, the
// progress texts, the per-configuration extras and the dialog state's
// handling of the preparation's outcome. Main thread only.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/json.hpp"

namespace vantero {

class WorkspaceController;

inline constexpr const char* kConfigurationExportChanged =
    "Planung, Vergleich oder Katalog wurde geändert. Vergleich erneut berechnen und exportieren.";
inline constexpr const char* kStoredVariantChanged =
    "Eine gespeicherte Variante wurde geändert. Vergleich erneut berechnen.";
inline constexpr const char* kComparisonChangedReopen = "Vergleich wurde geändert. Export erneut öffnen.";
inline constexpr const char* kPreparingConfigurations = "Konfigurationen vorbereiten …";

struct ConfigurationExportJob {
    WorkspaceController* controller = nullptr;
    // The very list handed to the dialog; for variants the controller's rows.
    std::shared_ptr<const Json> rows;
    bool storageSizes = false;
    std::function<bool()> stillWanted;
    std::function<void(const std::string&)> progress;
    std::int64_t editRevision = 0;
    std::int64_t companyRevision = 0;
    std::string projectId;
    // The store's connection: a replaced store is another one.
    const void* store = nullptr;
    Json catalog;
    Json companyProfile;
    // Microseconds since the epoch, UTC.
    std::int64_t startedAtMicros = 0;
    // Each compared row with project, result and prepared set.
    std::vector<Json> prepared;
    // Left to the folder export.
    std::vector<Json> records;
    // Variant id → canonical JSON of its newest history row, in entry order.
    std::vector<std::pair<std::string, std::string>> stamps;
};

void initConfigurationExportJob(ConfigurationExportJob& job, WorkspaceController& controller,
                                std::shared_ptr<const Json> rows, bool storageSizes, std::function<bool()> stillWanted,
                                std::function<void(const std::string&)> progress);

// The stamp of a stored variant: canonical JSON of latestRevisionInfo, or
// "null" without a history row or an open store.
std::string storedVariantStamp(WorkspaceController& controller, const std::string& id);
// Enters the stamp of the variant (the preparation does this per variant).
void recordVariantStamp(ConfigurationExportJob& job, const std::string& id);

// Returns when the export may go on. Throws BackgroundJobCancelled when the
// job is no longer wanted, else a FormatError when the workspace or a
// stored variant changed.
void verifyConfigurationExportUnchanged(const ConfigurationExportJob& job);

// "<k>/<n> · <name>", k counted from 1.
std::string configurationProgressPrefix(int k, int n, const Json& row);

// {aerialSource (map source or null), meterKinds {id: kind}}. A failed roof
// plan snapshot passes on.
Json buildConfigurationExtras(const Json& project, const Json& planningRecord, const Json& mapSources);

// The part of the export dialog's state this side writes.
struct ConfigurationExportDialogState {
    bool busy = false;
    std::string progressText;
    std::string errorText;
    std::shared_ptr<ConfigurationExportJob> job;
    std::vector<Json> extras;
    // True while the dialog is shown; rebuild redraws it.
    std::function<bool()> shown;
    std::function<void()> rebuild;
};

// While the dialog is shown: the progress text, then a rebuild.
void updateConfigurationExportStatus(ConfigurationExportDialogState& state, const std::string& text);
// The reporter a data sheet step gets: "<prefix> · <its text>".
std::function<void(const std::string&)> configurationStepReporter(ConfigurationExportDialogState& state,
                                                                  std::string prefix);

// Busy with "Konfigurationen vorbereiten …".
void beginConfigurationPreparation(ConfigurationExportDialogState& state);
// The outcome of the preparation: the job and its extras, the cancellation
// sentence or the failure's text; busy ends. Nothing while not shown.
void finishConfigurationPreparation(ConfigurationExportDialogState& state, std::shared_ptr<ConfigurationExportJob> job,
                                    std::exception_ptr failure, const Json& mapSources);

}  // namespace vantero
