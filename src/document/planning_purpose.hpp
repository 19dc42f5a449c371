#pragma once
// Why a project is planned and whether its current state was reviewed for
// hand-over (`planningWorkflow`), and the seven planning steps that the
// progress overview derives from the project.
#include <string>
#include <string_view>

#include "document/json.hpp"

namespace vantero {

// Lower-case hex SHA-256 over the whole project except the review itself,
// the catalog browser state, updatedAt and the record of the last hand-over
// export (handoff.lastTransfer); the purpose enters as planningPurpose.
std::string computePlanningReviewStamp(const Json& project);
// A stored stamp that is not empty and equals the current one (or the one
// of earlier versions, which covered the export record too).
bool isPlanningReviewCurrent(const Json& project);
// The new planningWorkflow record of a confirmed review, dated today.
Json confirmPlanningReview(const Json& project);
// The planningWorkflow record after choosing a purpose: the review is
// withdrawn. Choosing "customer" also needs browserWorkflow.demonstration
// set to false, which the caller writes first.
Json planningWorkflowWithPurpose(const Json& project, const std::string& purpose);

// The seven steps {id, title, reason, route, status, target}; errors is
// the error count of the planning check. target is the place on the
// step's page where it is done: the field path of its first open input, or
// the card or button that does it ("result.calculate").
Json planningProgressSteps(const Json& project, int errors, bool resultAvailable);
// The first step not "confirmed", or the last one when all are.
Json nextPlanningStep(const Json& steps);
// "Offen", "In Bearbeitung", "Prüfbereit", "Bestätigt", "Erneut prüfen".
std::string planningStepStatusLabel(std::string_view status);

}  // namespace vantero
