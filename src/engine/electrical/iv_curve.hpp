#pragma once
// Current-voltage curve of an element of the DC network.
#include <limits>
#include <vector>

namespace vantero {

// currents strictly ascending, voltages non-increasing, equal lengths ≥ 2.
struct IvCurve {
    std::vector<double> currents;
    std::vector<double> voltages;
};

struct MaximumPowerPoint {
    double power = 0.0;
    double current = 0.0;
    double voltage = 0.0;
};

MaximumPowerPoint findMaximumPowerPoint(const IvCurve& curve, double minVoltage = 0.0,
                                        double maxVoltage = std::numeric_limits<double>::infinity(),
                                        double maxCurrent = std::numeric_limits<double>::infinity(),
                                        double maxPower = std::numeric_limits<double>::infinity());

}  // namespace vantero
