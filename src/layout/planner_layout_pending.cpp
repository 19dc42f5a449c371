/*
 * Holds the pending macro as the body of recomputePlannerLayout, while hasManualLayout works in
 * full and stops at the first roof with a manualLayout.
 */
#include "document/pending.hpp"
#include "layout/planner_layout.hpp"

namespace vantero {

Json recomputePlannerLayout(Json) { VANTERO_PENDING("recomputePlannerLayout"); }

bool hasManualLayout(const Json& project) {
    const Json& roofs = jsonAt(jsonAt(project, "planner"), "roofs");
    if (!roofs.is_array()) return false;
    for (const auto& roof : roofs) {
        if (isPresent(roof, "manualLayout")) return true;
    }
    return false;
}

}  // namespace vantero
