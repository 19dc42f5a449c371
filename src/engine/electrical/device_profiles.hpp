#pragma once
// The two device records of the cell-level yield model: the inverter's
// efficiency curves (InverterCurveProfile) and the cell wiring of a module
// (ModuleCellNetwork). Both validators stop at the first broken rule with a
// FormatError carrying its German sentence.
#include "document/json.hpp"

namespace vantero {

void validateInverterCurve(const Json& profile);
void validateModuleCellNetwork(const Json& network);

}  // namespace vantero
