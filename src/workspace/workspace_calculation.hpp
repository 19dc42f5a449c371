#pragma once
// "Berechnen": the checks before a calculation, the save, the run of the
// calculation pipeline on a worker thread, and the answer installed as the
// current and cached result only while no change that needs a new
// calculation came in meanwhile; such an answer is also kept for the next
// start (stored_result.hpp).
#include <functional>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "document/json.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

inline constexpr const char* kStatusCalculating = "Berechnung läuft …";
inline constexpr const char* kStatusCalculated = "Berechnung aktuell.";
inline constexpr const char* kStatusEconomicsUpdated = "Wirtschaftlichkeit aktualisiert.";
inline constexpr const char* kStatusDraftStillOpen = "Berechnung mit bisherigen Kosten · Produktentwurf noch offen.";

// The worker's part: message {project, cached} → the result map. Tests
// replace it (for example to hold it at a gate).
using CalculationTask = std::function<Json(const std::shared_ptr<const Json>& referenceData, Json message)>;

// Writes into the answer's project what changed without a new calculation
// (installer, meta, catalog draft, revision, storage compatibility).
void completeCalculationAnswer(WorkspaceController& controller, Json& answer);

// The pipeline itself (calculationWorkerEntry).
CalculationTask standardCalculationTask();

// The field that mends a refused calculation: "economics.manualTariffEnabled"
// when no feed-in rate could be looked up; none for other errors.
std::optional<std::string> fieldMendingCalculationError(std::exception_ptr error);
// The same for the sentence of such a refusal, as a hint shows it.
std::optional<std::string> fieldMendingRefusal(std::string_view sentence);

// Runs the action; done gets null once the answer is installed or dropped,
// else the error (a refused check, a failed save, a failed calculation).
// After a failure both results stay and the status text returns to what it
// read before "Berechnung läuft …".
void recalculateProject(WorkspaceController& controller, WorkspaceController::Completion done,
                        CalculationTask task = standardCalculationTask());

}  // namespace vantero
