#pragma once
// The optimizer planning panel without its widgets: the settings record's
// defaults and writes, the module positions of the adopted strings, the
// panel's lines, and the comparison with and without optimizers as a
// planning study whose result holds only for the unchanged project.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/json.hpp"
#include "workspace/background_job.hpp"

namespace vantero {

class WorkspaceController;

inline constexpr const char* kOptimizerComparisonFileName = "Vantero-Optimierervergleich.json";
inline constexpr const char* kOptimizerPlanningChanged = "Planung geändert. Vergleich erneut rechnen.";

// A new optimizer settings record, in the stored key order.
Json defaultOptimizerSettings();
// A copy of system.electricalYield.optimizer, else the defaults.
Json currentOptimizerSettings(const Json& project);

// "<roofIndex>:<module index>" of every module of the adopted strings, in
// string order, then module order; repeats kept (they count as positions).
std::vector<std::string> optimizerModulePositions(const Json& project);
// "Zugeordnet: <n> von <positions> Modulen · Zusatzinvestition <cost|offen>".
std::string optimizerAssignmentLine(const Json& project, const Json& settings);

// Copies of the settings with confirmed false: one key added or removed
// (first-insertion order kept), all positions, or none.
Json withOptimizerModuleKey(const Json& settings, const std::string& key, bool assigned);
Json withAllOptimizerModules(const Json& project, const Json& settings);
Json withoutOptimizerModules(const Json& settings);

// The two lines of a comparison result's hint box.
std::string describeOptimizerComparison(const Json& result);

// What the panel keeps between its draws.
struct OptimizerPlanningPanelState {
    std::optional<Json> result;
    // The project's canonical JSON when the shown result was started.
    std::string resultProjectText;
    std::optional<std::string> error;
    bool running = false;
};

// Checks the optimizer record inside the yield settings, then writes it;
// without a yield record the whole default record carries it, so the
// document never holds a record without its version. A refusal becomes
// the error text. Never throws.
void storeOptimizerSettings(WorkspaceController& controller, OptimizerPlanningPanelState& state,
                            const Json& settings);

// True while a result exists and the project equals the one it was made for.
bool isOptimizerComparisonShown(const OptimizerPlanningPanelState& state, const Json& project);

// The comparison run of one panel. Destroying it cancels the run, and an
// answer that arrives later is dropped.
class OptimizerComparisonRun {
public:
    OptimizerComparisonRun(WorkspaceController& controller, OptimizerPlanningPanelState& state,
                           std::function<void()> onChange);
    ~OptimizerComparisonRun();
    OptimizerComparisonRun(const OptimizerComparisonRun&) = delete;
    OptimizerComparisonRun& operator=(const OptimizerComparisonRun&) = delete;

    // Starts "optimizer-compare"; nothing while one runs.
    void start();

private:
    void finish(std::optional<Json> result, std::optional<std::string> error, std::string projectText);

    WorkspaceController& controller_;
    OptimizerPlanningPanelState& state_;
    std::function<void()> onChange_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    BackgroundJob job_;
};

}  // namespace vantero
