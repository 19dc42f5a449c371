#pragma once
#include "document/json.hpp"

namespace vantero {

// The LayoutResult of one roof face or ground area: its checked manual
// layout when it has one, else the automatic grid. Changes neither input.
Json layoutRoof(const Json& roof, const Json& planner);

}  // namespace vantero
