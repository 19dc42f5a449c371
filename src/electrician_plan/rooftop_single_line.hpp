#pragma once
// The single-line derivation of a plant that is no ground park: grid
// connection, medium-voltage switchgear, main protection and metering,
// generation units, battery, grid and plant protection, control, auxiliary
// supply, the units of a shared building supply and the closing open points.
#include "electrician_plan/single_line_model.hpp"

namespace vantero {

// Fills the new model in the twelve groups of the derivation; the order of
// devices and connections (and so W1, W2, …) follows from that order.
void deriveRooftopSingleLine(SingleLineModel& model);

}  // namespace vantero
