/*
 * Turns a module's current-voltage curve into the output curve of the converter behind it. The
 * settings become plain limits, a functor answers the output voltage at one current by a power
 * search under those limits, and the curve builder samples that functor on a grid, halves
 * intervals where a straight line misses, lowers the result by a margin and closes it with a wall.
 * The functor holds references to the module and limits, so both must outlive it.
 */
#include "engine/electrical/optimizer_curve.hpp"

#include <algorithm>
#include <cmath>

namespace vantero {

namespace {

constexpr std::size_t kMaxPoints = 8192;
constexpr double kWallVoltage = -1000000.0;

struct Point {
    double current;
    double voltage;
};

class OutputVoltage {
public:
    OutputVoltage(const IvCurve& module, const OptimizerLimits& limits, double ceiling)
        : module_(module), limits_(limits), ceiling_(ceiling) {}

    double operator()(double current) const {
        // No load: the division below would fail at zero current, so the output rests at the
        // ceiling.
        if (current == 0.0) return ceiling_;
        // A buck converter's input current follows its output current.
        const double inputCap =
            limits_.fixedBus ? limits_.inputMaxI : std::min(limits_.inputMaxI, current / limits_.efficiency);
        const double power =
            findMaximumPowerPoint(module_, limits_.inputMinV, limits_.inputMaxV, inputCap, limits_.inputMaxW).power;
        // With 400 W found, an efficiency of 0.98 and 10 A the output is 39.2 V, unless the
        // ceiling is lower.
        return std::min(ceiling_, power * limits_.efficiency / current);
    }

private:
    const IvCurve& module_;
    const OptimizerLimits& limits_;
    double ceiling_;
};

}  // namespace

OptimizerLimits readOptimizerLimits(const Json& s) {
    OptimizerLimits l;
    l.fixedBus = textIs(jsonAt(s, "mode"), "fixedBus");
    l.efficiency = readNumber(jsonAt(s, "efficiency"));
    l.inputMinV = readNumber(jsonAt(s, "inputMinV"));
    l.inputMaxV = readNumber(jsonAt(s, "inputMaxV"));
    l.inputMaxI = readNumber(jsonAt(s, "inputMaxI"));
    l.inputMaxW = readNumber(jsonAt(s, "inputMaxW"));
    l.outputMaxI = readNumber(jsonAt(s, "outputMaxI"));
    l.outputMaxV = readNumber(jsonAt(s, "outputMaxV"));
    return l;
}

IvCurvePtr optimizerOutputCurve(const IvCurve& module, const Json& settings) {
    return optimizerOutputCurve(module, readOptimizerLimits(settings));
}

IvCurvePtr optimizerOutputCurve(const IvCurve& module, const OptimizerLimits& limits) {
    const double maxI = limits.outputMaxI;
    // A buck stage never lifts the voltage above the module's open circuit.
    const double ceiling =
        limits.fixedBus ? limits.outputMaxV : std::min(limits.outputMaxV, std::max(0.0, voltageAt(module, 0.0)));
    const OutputVoltage outputVoltage(module, limits, ceiling);

    std::vector<double> grid;
    grid.reserve(129 + module.currents.size());
    grid.push_back(0.0);
    for (int k = 1; k <= 128; ++k) grid.push_back(k * maxI / 128.0);
    // The module's own sample currents join the even steps, so its corners start as grid points
    // instead of having to be found by halving.
    for (const double i : module.currents)
        if (i > 0.0 && i < maxI) grid.push_back(i);
    std::sort(grid.begin(), grid.end());
    // Duplicates would form pairs of zero width; with maxI at 0 the whole grid collapses to the
    // single point 0.
    grid.erase(std::unique(grid.begin(), grid.end()), grid.end());

    // Refine each neighbouring pair left first, as long as the chord misses
    // the midpoint; pending right ends wait on a stack.
    const double tolerance = std::max(ceiling * 1e-5, 1e-8);
    std::size_t count = grid.size();
    std::vector<Point> points;
    points.reserve(std::min(kMaxPoints, 4 * count));
    std::vector<Point> pending;
    points.push_back({grid.front(), outputVoltage(grid.front())});
    for (std::size_t j = 1; j < grid.size(); ++j) {
        pending.push_back({grid[j], outputVoltage(grid[j])});
        while (!pending.empty()) {
            const Point left = points.back();
            const Point right = pending.back();
            const double mid = (left.current + right.current) / 2.0;
            // Two stops: the budget, where count covers the grid plus each inserted midpoint, and
            // a minimum width that ends the halving at a jump.
            if (count < kMaxPoints && right.current - left.current > 1e-8) {
                const double midVoltage = outputVoltage(mid);
                if (std::abs((left.voltage + right.voltage) / 2.0 - midVoltage) > tolerance) {
                    // The midpoint becomes the nearer right end, so the left half is settled first
                    // and points stays in ascending current.
                    pending.push_back({mid, midVoltage});
                    ++count;
                    continue;
                }
            }
            points.push_back(right);
            pending.pop_back();
        }
    }

    std::vector<double> currents(points.size() + 2);
    std::vector<double> voltages(points.size() + 2);
    for (std::size_t k = 0; k < points.size(); ++k) {
        currents[k] = points[k].current;
        // Margin, then never rising with the current.
        const double v = std::max(0.0, points[k].voltage - 2.0 * tolerance);
        voltages[k] = k == 0 ? v : std::min(voltages[k - 1], v);
    }
    // The wall: no string current beyond outputMaxI.
    currents[points.size()] = maxI + 1e-7;
    voltages[points.size()] = kWallVoltage;
    currents[points.size() + 1] = 100.0 * maxI + 100.0;
    voltages[points.size() + 1] = kWallVoltage;
    return std::make_shared<const IvCurve>(simplifyIvCurve(buildIvCurve(std::move(currents), std::move(voltages))));
}

}  // namespace vantero
