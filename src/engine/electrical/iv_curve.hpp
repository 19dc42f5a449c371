#pragma once
// Current-voltage curve of an element of the DC network (cell, path, bypass
// stage, module, optimizer output, string, tracker array) and the operations
// that combine curves and search their maximum power point.
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/electrical/diode_cell.hpp"

namespace vantero {

// currents in A strictly ascending, voltages in V non-increasing (a rise of
// at most 1e-8 V tolerated), equal lengths ≥ 2. Never changed once built,
// so one curve object is shared between modules and strings.
struct IvCurve {
    std::vector<double> currents;
    std::vector<double> voltages;
};
using IvCurvePtr = std::shared_ptr<const IvCurve>;

struct MaximumPowerPoint {
    double power = 0.0;    // W
    double current = 0.0;  // A
    double voltage = 0.0;  // V
};

// Takes the lists as the curve's own; FormatError when the checks fail.
IvCurve buildIvCurve(std::vector<double> currents, std::vector<double> voltages);

// Linear, the end segments extended beyond both ends.
double voltageAt(const IvCurve& curve, double current);
// Extrapolated above the first voltage, the last current below the last.
// On a flat stretch at exactly voltage: its low end, or with
// preferHighCurrent its high end.
double currentAt(const IvCurve& curve, double voltage, bool preferHighCurrent = false);

// The diode state sampled at 129 evenly spaced currents up to the photo
// current plus reverse and far points (at most 139); not simplified.
IvCurve ivCurveFromCell(const DiodeCellState& state);

// Members in series: a curve object listed k times is evaluated once and
// weighted k. seriesResistance in Ω; with bypassVoltage the result never
// falls below −bypassVoltage. Simplified.
IvCurvePtr combineSeries(std::span<const IvCurvePtr> members, double seriesResistance = 0.0,
                         std::optional<double> bypassVoltage = std::nullopt);
// Members in parallel; a single member comes back as the same object.
IvCurvePtr combineParallel(std::span<const IvCurvePtr> members);

// Ramer-Douglas-Peucker in volts, tolerance 1e-5 of the open-circuit voltage
// (at least 1e-6 V).
IvCurve simplifyIvCurve(const IvCurve& curve);

// The best point within the limits (maxPower in W); all zero when none
// qualifies. FormatError "MPP-Grenzen ungültig." for broken limits.
MaximumPowerPoint findMaximumPowerPoint(const IvCurve& curve, double minVoltage = 0.0,
                                        double maxVoltage = std::numeric_limits<double>::infinity(),
                                        double maxCurrent = std::numeric_limits<double>::infinity(),
                                        double maxPower = std::numeric_limits<double>::infinity());

}  // namespace vantero
