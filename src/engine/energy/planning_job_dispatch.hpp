#pragma once
// The planning studies a screen runs in a background worker, reached by
// their kind: the worker's message {kind, input} in, the study's result map
// out. The dispatcher holds no state; every study works on its own input.
#include <string_view>

#include "document/json.hpp"
#include "engine/energy/planning_progress.hpp"
#include "engine/energy/study_cancel.hpp"

namespace vantero {

inline constexpr const char* kUnknownPlanningJob = "Unbekannte Planungsberechnung.";
inline constexpr const char* kPlanningJobInputInvalid = "Eingaben der Planungsberechnung fehlen oder sind ungültig.";

// Runs exactly one study; its errors pass unchanged. "Unbekannte
// Planungsberechnung." for any kind but the ten. checkCancelled runs
// between the steps of the long studies (sizes, weather years, the two
// optimizer runs, the station assignments of the route study). "calculate"
// and "optimizer-compare" read input.storageCatalog (storageCheckCatalog of
// the project) when present, for a storage chosen from the catalog.
Json dispatchPlanningJob(std::string_view kind, Json input, const PlanningProgress& progress,
                         const CancelCheck& checkCancelled = {});

// The worker's entry: reads kind and input of the message and drops every
// progress step. A kind that is no text is unknown; an input that is no
// map is refused with one sentence.
Json planningJobWorkerEntry(Json message, const CancelCheck& checkCancelled = {});

}  // namespace vantero
