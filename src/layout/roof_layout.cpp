/*
 * Lays out one roof by preparing shared values, choosing modules and assembling the result. The
 * mere presence of manualLayout selects the manual path, which applyPowerLimit uses to impose its
 * cut.
 */
#include "layout/roof_layout.hpp"

#include "layout/automatic_layout.hpp"
#include "layout/layout_result.hpp"
#include "layout/manual_layout.hpp"

namespace vantero {

Json layoutRoof(const Json& roof, const Json& planner) {
    const RoofLayoutSetup setup = prepareRoofLayout(roof, planner);
    const LayoutChoice choice = isPresent(roof, "manualLayout") ? checkManualLayout(setup, roof, planner)
                                                                : automaticLayout(setup, roof, planner);
    return assembleLayoutResult(setup, roof, planner, choice);
}

}  // namespace vantero
