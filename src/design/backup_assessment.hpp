#pragma once
// One inverter article's documented island-operation limits held against
// the customer's grid-failure wish.
#include "document/json.hpp"

namespace vantero {

// {warnings, limits, limitKw}: open points, the load limits island operation
// needs (non-empty means usable only with load limiting) and the continuous
// power limit in kW (null without a wish). rule is the compatibility rule of
// the planned battery with this inverter, or null. Throws a FormatError when
// the inverter cannot serve the wish at all.
Json assessBackupPower(const Json& project, const Json& inverter, const Json& rule = Json());

}  // namespace vantero
