#pragma once
// The single-line derivation of a ground-mounted park: grid connection and
// collector, main switch and metering, medium- or low-voltage grid side,
// transformer stations, inverter groups, market storage, decoupling,
// measuring and control, auxiliary supply, the distribution of function
// and earthing devices over numbered sheets, and the closing open points.
#include "electrician_plan/single_line_model.hpp"

namespace vantero {

void deriveParkSingleLine(SingleLineModel& model);

}  // namespace vantero
