#pragma once
// The output curve of a module-level DC/DC optimizer: an ideal stationary
// converter holding its module at the best input point its limits allow.
#include "document/json.hpp"
#include "engine/electrical/iv_curve.hpp"

namespace vantero {

// The fields of the optimizer settings read once (missing numbers read 0).
struct OptimizerLimits {
    bool fixedBus = false;   // mode "fixedBus", else "buck"
    double efficiency = 0.0;  // fraction
    double inputMinV = 0.0, inputMaxV = 0.0;  // V
    double inputMaxI = 0.0;                   // A
    double inputMaxW = 0.0;                   // W
    double outputMaxI = 0.0;                  // A
    double outputMaxV = 0.0;                  // V
};

OptimizerLimits readOptimizerLimits(const Json& settings);

// At every output current the voltage that carries the module's available
// power through the efficiency, capped at the ceiling, with a wall at
// −1000000 V just above outputMaxI. At most 8192 points before the wall;
// simplified.
IvCurvePtr optimizerOutputCurve(const IvCurve& module, const OptimizerLimits& limits);
IvCurvePtr optimizerOutputCurve(const IvCurve& module, const Json& settings);

}  // namespace vantero
