#pragma once
// The module's I-V curve from the irradiance on each of its cells.
#include <vector>

#include "document/json.hpp"
#include "engine/electrical/iv_curve.hpp"

namespace vantero {

// irradiance: W/m², one value per cell, row after row.
IvCurve moduleCurveFromIrradiance(const Json& network, const std::vector<double>& irradiance, double cellTemperature);

}  // namespace vantero
