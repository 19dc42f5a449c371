/*
 * Answers an empty array while the electrical design is disabled, before anything about the
 * checklist is worked out.
 */
#include "electrician_plan/connection_checklist.hpp"

#include "design/electrician_plan_defaults.hpp"
#include "document/pending.hpp"

namespace vantero {

Json buildConnectionChecklist(const Json& project) {
    if (!isElectricalDesignEnabled(project)) return Json::array();
    VANTERO_PENDING("buildConnectionChecklist");
}

}  // namespace vantero
