#pragma once
// A roof's stored manual layout tested against the current roof and
// settings; every module kept in its stored order.
#include "document/json.hpp"
#include "layout/roof_layout_setup.hpp"

namespace vantero {

// Throws the first broken rule's sentence; gives the stored modules with
// the stored orientation and the row spacing.
LayoutChoice checkManualLayout(const RoofLayoutSetup& setup, const Json& roof, const Json& planner);

}  // namespace vantero
