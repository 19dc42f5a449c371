/*
 * Drops computed results from a copy, leaving the caller's planner untouched; a planner that is no
 * object comes back as it is.
 */
#include "layout/planner_copy.hpp"

namespace vantero {

Json copyPlannerWithoutResults(const Json& planner) {
    Json copy = planner.is_object() ? deepCopyJson(planner) : planner;
    if (!copy.is_object()) return copy;
    const auto roofs = copy.find("roofs");
    if (roofs == copy.end() || !roofs->is_array()) return copy;
    for (Json& roof : *roofs) {
        if (roof.is_object()) roof.erase("result");
    }
    return copy;
}

}  // namespace vantero
