#pragma once
// The LayoutResult record of one roof, written once from the chosen
// modules with its fixed key order and millimetre rounding.
#include "document/json.hpp"
#include "layout/roof_layout_setup.hpp"

namespace vantero {

Json assembleLayoutResult(const RoofLayoutSetup& setup, const Json& roof, const Json& planner,
                          const LayoutChoice& choice);

}  // namespace vantero
