#pragma once
// The metering concept advisor: from the project and up to four answers
// the planner gives, the recommended concept families, notes and next steps.
// Computed afresh whenever shown, never stored.
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

struct MeteringOption {
    const char* value;
    const char* label;
};

// One advisor question with its options, in display order.
struct MeteringQuestion {
    const char* key;
    const char* label;
    std::vector<MeteringOption> options;
    // Asked and used only while battery.enabled is true.
    bool storageOnly;
};

// separateConsumer, otherGenerators, gridCharging, storageExport.
const std::vector<MeteringQuestion>& meteringAdvisorQuestions();

// {suggestions [{kind, title, why, meters}], notes, canApply, summary,
// nextSteps}: a new map in rule order.
Json recommendMeteringConcept(const Json& project);

}  // namespace vantero
