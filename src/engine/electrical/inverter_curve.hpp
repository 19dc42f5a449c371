#pragma once
// Inverter efficiency curves (an InverterCurveProfile turned once into flat
// tables) and the AC output of one device for a DC input and back.
#include <optional>
#include <span>
#include <vector>

#include "document/json.hpp"

namespace vantero {

struct InverterCurveTable {
    struct Curve {
        double voltageV = 0.0;
        std::vector<double> powersW;      // ascending
        std::vector<double> efficiencies;  // fraction, one per power
    };
    std::vector<Curve> curves;  // ascending by voltage
    double startupW = 0.0;      // DC input below which nothing converts
    double standbyW = 0.0;      // consumption in hours without output
};

// Numbers are read leniently: anything that is not a number counts as 0.
InverterCurveTable readInverterCurve(const Json& profile);

// Piecewise linear, constant beyond both ends; 0 for an empty list.
double interpolateCurvePoints(std::span<const double> xs, std::span<const double> ys, double x);
// The same on a JSON list of [x, y] points.
double interpolateCurvePoints(const Json& points, double x);

// Fraction at dcW (W) and voltageV (V), linear between the two neighbouring
// curves, the end curve beyond them.
double inverterEfficiency(const InverterCurveTable& curve, double dcW, double voltageV);
// W; 0 below startupW; capped at limitW when given.
double inverterAcOutput(const InverterCurveTable& curve, double dcW, double voltageV,
                        std::optional<double> limitW = std::nullopt);
// The smallest DC input (W, within maxDcW / 2^48) whose output reaches
// targetW; maxDcW when even that falls short, 0 for a target ≤ 0.
double inverterDcForAcTarget(const InverterCurveTable& curve, double targetW, double voltageV, double maxDcW);

}  // namespace vantero
