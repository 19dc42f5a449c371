#pragma once
// Layouts of the planner screen, computed only on request as planning jobs
// in background workers, one per screen at a time; identical requests share
// one computation and finished layouts stay in the controller's 4-entry
// cache. Answers are dropped when the screen moved on or the project
// changed meanwhile.
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "document/json.hpp"

namespace vantero {

class WorkspaceController;
class PlannerScreenState;
struct RoofComputationCache;

using PlannerAnswer = std::function<void(Json planner)>;
using PlannerFailure = std::function<void(std::exception_ptr error)>;
// A job: starts its work and calls exactly one of the two back later (or
// at once).
using PlannerJob = std::function<void(PlannerAnswer, PlannerFailure)>;

// A deep copy of the cached layout of the planner, which becomes the most
// recently used; none on a miss.
std::optional<Json> takeCachedLayout(RoofComputationCache& cache, const Json& planner);

// The planner laid out: from the cache, by joining a running computation of
// the same key, or by a "roof-layout" job. Each caller gets its own copy;
// the answer enters the cache only when no reset came in between.
void computeLayoutCached(WorkspaceController& controller, const Json& planner, PlannerAnswer onAnswer,
                         PlannerFailure onFailure);

// A "roof-edit" job on a copy of the planner: the selected modules of one
// area shifted by dx, dy (metres) or removed; the answer is remembered in
// the cache when no reset came in between.
void requestRoofEdit(WorkspaceController& controller, const Json& planner, std::int64_t index,
                     const std::set<std::int64_t>& indices, double dx, double dy, bool remove,
                     PlannerAnswer onAnswer, PlannerFailure onFailure);

// What a caller does once its layout request settled: afterPlaced once the
// placed layout is stored, afterFailed with the sentence of a failure. A
// dropped answer (the project changed meanwhile) calls neither.
struct PlacementFollowUp {
    std::function<void()> afterPlaced;
    std::function<void(const std::string& sentence)> afterFailed;
    // The answer was dropped after this screen's own edits: the placement
    // to run again on the newest working copy (pendingPlacement).
    std::function<void(PlannerScreenState&)> afterOwnEdits;
};

struct RelayoutOptions {
    // Replace the current undo entry instead of committing a new edit.
    bool restoring = false;
    bool dropManual = false;
    // Keep the planner's layoutVersion also without manual layouts.
    bool keepLayoutVersion = false;
    // The placement finishes the user's step whose undo entry is the
    // current one: it takes that entry's place while nothing was pushed
    // since (CommitOptions::sameStep).
    bool sameStep = false;
    PlacementFollowUp followUp = {};
};

// "Module jetzt platzieren" and the restore of a ready layout.
void relayoutPlanner(PlannerScreenState& state, RelayoutOptions options = {});

// Starts the screen's pending placement once no field edit is open and no
// layout job runs; until then it waits.
void runPendingPlacement(PlannerScreenState& state);

// Runs the job unless one runs already and applies its answer under the
// three drop rules. An answer dropped after the screen's own edits hands
// afterOwnEdits on as the pending placement, an edit elsewhere drops it.
void runPlannerJob(PlannerScreenState& state, PlannerJob job, bool restoring = false,
                   PlacementFollowUp followUp = {}, bool sameStep = false);

}  // namespace vantero
