/*
 * Turns an inverter profile into flat tables and converts between DC input and AC output with
 * them. An efficiency comes from two nested interpolations: over power within a curve, then over
 * voltage between the two curves around the operating point. The forward conversion applies the
 * startup threshold and an optional AC limit. The way back has no closed form, so it searches by
 * bisection over the same forward formula, without the limit.
 */
#include "engine/electrical/inverter_curve.hpp"

#include <algorithm>

namespace vantero {

namespace {

// [power, efficiency] pairs; an entry that is no pair reads as 0, 0.
void readPoints(const Json& points, InverterCurveTable::Curve& curve) {
    // Without a list the curve stays empty, and interpolation then gives an efficiency of 0.
    if (!points.is_array()) return;
    for (const Json& p : points) {
        const bool pair = p.is_array() && p.size() >= 2;
        // Both vectors grow together, because the interpolation indexes the efficiencies by
        // positions found in the powers.
        curve.powersW.push_back(pair ? readNumber(p[0]) : 0.0);
        curve.efficiencies.push_back(pair ? readNumber(p[1]) : 0.0);
    }
}

}  // namespace

InverterCurveTable readInverterCurve(const Json& profile) {
    InverterCurveTable table;
    table.startupW = readNumber(jsonAt(profile, "startupW"));
    table.standbyW = readNumber(jsonAt(profile, "standbyW"));
    const Json& curves = jsonAt(profile, "curves");
    if (!curves.is_array()) return table;
    for (const Json& c : curves) {
        InverterCurveTable::Curve& curve = table.curves.emplace_back();
        curve.voltageV = readNumber(jsonAt(c, "voltage"));
        readPoints(jsonAt(c, "points"), curve);
    }
    return table;
}

double interpolateCurvePoints(std::span<const double> xs, std::span<const double> ys, double x) {
    if (xs.empty()) return 0.0;
    if (x <= xs.front()) return ys.front();
    for (std::size_t j = 1; j < xs.size(); ++j) {
        // The first hit has xs[j - 1] < x <= xs[j], so the divisor is above zero even with
        // repeated xs. With 0.90 at 100 W and 0.96 at 200 W, 150 W gives 0.93.
        if (xs[j] >= x) return ys[j - 1] + (ys[j] - ys[j - 1]) * (x - xs[j - 1]) / (xs[j] - xs[j - 1]);
    }
    return ys.back();
}

double interpolateCurvePoints(const Json& points, double x) {
    InverterCurveTable::Curve curve;
    readPoints(points, curve);
    return interpolateCurvePoints(curve.powersW, curve.efficiencies, x);
}

namespace {

// The curves around one voltage: the efficiency at any power is then a
// blend of at most two point lookups.
struct VoltageBlend {
    const InverterCurveTable::Curve* lower = nullptr;
    const InverterCurveTable::Curve* upper = nullptr;  // null: lower alone
    double weight = 0.0;                              // share of upper

    // Keeps pointers into the table, which therefore has to outlive the blend.
    VoltageBlend(const InverterCurveTable& table, double voltageV) {
        const auto& curves = table.curves;
        if (curves.empty()) return;
        if (voltageV <= curves.front().voltageV) {
            lower = &curves.front();
            return;
        }
        for (std::size_t j = 1; j < curves.size(); ++j) {
            if (curves[j].voltageV >= voltageV) {
                lower = &curves[j - 1];
                upper = &curves[j];
                // With curves at 400 V and 600 V, 450 V gives a weight of 0.25; efficiencies of
                // 0.96 and 0.98 then blend to 0.965.
                weight = (voltageV - lower->voltageV) / (upper->voltageV - lower->voltageV);
                return;
            }
        }
        lower = &curves.back();
    }

    double efficiency(double dcW) const {
        if (!lower) return 0.0;
        const double e = interpolateCurvePoints(lower->powersW, lower->efficiencies, dcW);
        if (!upper) return e;
        return e * (1.0 - weight) + interpolateCurvePoints(upper->powersW, upper->efficiencies, dcW) * weight;
    }
};

double acOutput(const InverterCurveTable& table, const VoltageBlend& blend, double dcW) {
    return dcW < table.startupW ? 0.0 : dcW * blend.efficiency(dcW);
}

}  // namespace

double inverterEfficiency(const InverterCurveTable& table, double dcW, double voltageV) {
    return VoltageBlend(table, voltageV).efficiency(dcW);
}

double inverterAcOutput(const InverterCurveTable& table, double dcW, double voltageV, std::optional<double> limitW) {
    if (dcW < table.startupW) return 0.0;
    const double ac = dcW * inverterEfficiency(table, dcW, voltageV);
    return limitW ? std::min(ac, *limitW) : ac;
}

double inverterDcForAcTarget(const InverterCurveTable& table, double targetW, double voltageV, double maxDcW) {
    if (targetW <= 0.0) return 0.0;
    // The voltage stays fixed during the search, so the neighbouring curves are looked up once and
    // not in each step.
    const VoltageBlend blend(table, voltageV);
    if (acOutput(table, blend, maxDcW) <= targetW) return maxDcW;
    double low = 0.0;
    double high = maxDcW;
    // Keeps the output at high at or above the target and the output at low below it. This relies
    // on an output that rises with the DC input.
    for (int step = 0; step < 48; ++step) {
        const double mid = (low + high) / 2.0;
        if (acOutput(table, blend, mid) >= targetW)
            high = mid;
        else
            low = mid;
    }
    // Returning high, not the midpoint, means that the result still reaches the target.
    return high;
}

}  // namespace vantero
