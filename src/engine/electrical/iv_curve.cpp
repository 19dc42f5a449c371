/*
 * Builds current-voltage curves as point lists, joins them into larger networks and finds their
 * best operating point. Series members are summed in voltage over a common current grid, parallel
 * members in current over a common voltage grid. Both combinations pass their result through
 * buildIvCurve, which enforces the ordering the lookups depend on, and then thin it with
 * simplifyIvCurve, so that the point count doesn't pile up from level to level. Finished curves
 * are shared through pointers to const, and the series combination uses that identity to evaluate
 * a repeated member once.
 */
#include "engine/electrical/iv_curve.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "engine/electrical/settings_checks.hpp"

namespace vantero {

namespace {

// Voltage on the segment lo, lo + 1 (extended beyond its ends).
double segmentVoltage(const IvCurve& c, std::size_t lo, double current) {
    const double i1 = c.currents[lo];
    const double i2 = c.currents[lo + 1];
    const double v1 = c.voltages[lo];
    // Strictly ascending currents keep the divisor above zero.
    return v1 + (current - i1) / (i2 - i1) * (c.voltages[lo + 1] - v1);
}

// Distinct members of a series list with their multiplicity, in first order.
struct WeightedMember {
    // Borrowed from the caller's shared pointers, so it is valid only while the member list lives.
    const IvCurve* curve;
    double count;
};

// currentAt within the voltage range, hi being the first point whose
// voltage is at most the one asked for.
double currentFromPoint(const IvCurve& c, double voltage, bool preferHighCurrent, std::size_t hi) {
    const std::vector<double>& v = c.voltages;
    const std::vector<double>& i = c.currents;
    // hi is the first point at this voltage and so the low-current end of a flat stretch; walking
    // on reaches the high-current end.
    if (v[hi] == voltage) {
        if (preferHighCurrent)
            while (hi + 1 < v.size() && v[hi + 1] == voltage) ++hi;
        return i[hi];
    }
    // hi is at least 1 here: the voltage is within the range and differs from v[hi], so the first
    // point lies above it.
    const std::size_t lo = hi - 1;
    // Between 5 A at 40 V and 6 A at 30 V, 35 V gives 5.5 A. Points closer than 1e-12 V would make
    // the division meaningless, so the later point's current is taken instead.
    if (std::abs(v[lo] - v[hi]) >= 1e-12) return i[lo] + (i[hi] - i[lo]) * (v[lo] - voltage) / (v[lo] - v[hi]);
    return i[hi];
}

// Appends an already ordered list and merges it into the ordered values
// (each member's points are ordered, so merging beats sorting).
template <class Compare>
void mergeOrdered(std::vector<double>& values, const std::vector<double>& more, Compare order) {
    // Kept as an index, since the insert may reallocate and invalidate iterators.
    const auto middle = static_cast<std::ptrdiff_t>(values.size());
    values.insert(values.end(), more.begin(), more.end());
    std::inplace_merge(values.begin(), values.begin() + middle, values.end(), order);
}

// currentAt for voltages visited in falling order: cursor is the first
// index whose voltage is at most the previous query and only moves forward.
double currentAtFalling(const IvCurve& c, double voltage, bool preferHighCurrent, std::size_t& cursor) {
    const std::vector<double>& v = c.voltages;
    const std::size_t n = v.size();
    // Voltages outside the member's range leave the cursor where it is.
    if (voltage > v.front() || voltage < v.back()) return currentAt(c, voltage, preferHighCurrent);
    while (cursor < n && v[cursor] > voltage) ++cursor;
    // The cursor goes in by value, so walking along a flat stretch doesn't move it, and a second
    // query at the same voltage starts from the same point.
    return currentFromPoint(c, voltage, preferHighCurrent, cursor);
}

}  // namespace

IvCurve buildIvCurve(std::vector<double> currents, std::vector<double> voltages) {
    // The lengths are compared first because the loop indexes both lists by the size of one.
    requireCondition(currents.size() == voltages.size() && currents.size() >= 2,
                     "Kennlinie benötigt mindestens zwei Punkte.");
    for (std::size_t j = 0; j < currents.size(); ++j) {
        bool valid = std::isfinite(currents[j]) && std::isfinite(voltages[j]);
        // Currents have to rise strictly because segmentVoltage divides by their difference.
        // Voltages may rise by rounding: 40 V followed by 40.000000005 V passes, 40.0000001 V does
        // not.
        if (valid && j > 0) valid = currents[j] > currents[j - 1] && voltages[j] <= voltages[j - 1] + 1e-8;
        settings::require(valid, "Kennlinie muss endlich und monoton sein.");
    }
    return IvCurve{std::move(currents), std::move(voltages)};
}

double voltageAt(const IvCurve& c, double current) {
    const std::size_t n = c.currents.size();
    if (current <= c.currents.front()) return segmentVoltage(c, 0, current);
    if (current >= c.currents.back()) return segmentVoltage(c, n - 2, current);
    // Last point at or below the current.
    const auto above = std::upper_bound(c.currents.begin(), c.currents.end(), current);
    // The current lies strictly between the end points here, so the index is at least 0 and has a
    // successor. For currents 0, 2, 4 and a request of 3 A, the segment from 2 A to 4 A is used.
    return segmentVoltage(c, static_cast<std::size_t>(above - c.currents.begin()) - 1, current);
}

double currentAt(const IvCurve& c, double voltage, bool preferHighCurrent) {
    const std::vector<double>& v = c.voltages;
    const std::vector<double>& i = c.currents;
    const std::size_t n = v.size();
    if (voltage > v.front()) {
        // Looks for the first point with a different voltage, because a flat start would give a
        // zero divisor. From 0 A at 40 V and 2 A at 38 V, 41 V extrapolates to −1 A.
        for (std::size_t j = 1; j < n; ++j) {
            if (v[j] != v.front()) return i.front() + (i[j] - i.front()) * (voltage - v.front()) / (v[j] - v.front());
        }
        return i.front();
    }
    if (voltage < v.back()) return i.back();
    // First point at or below the voltage; voltages fall along the list.
    const auto atOrBelow = std::lower_bound(v.begin(), v.end(), voltage, std::greater<>());
    return currentFromPoint(c, voltage, preferHighCurrent, static_cast<std::size_t>(atOrBelow - v.begin()));
}

IvCurve ivCurveFromCell(const DiodeCellState& state) {
    // The floor keeps the sample currents distinct in darkness; with a photo current of 0 the
    // multiples below would collapse into one point.
    const double il = std::max(state.photoCurrent, 1e-8);
    const double vb = state.bypassVoltage;
    const double shuntConductance = std::isinf(state.shuntResistance) ? 0.0 : 1.0 / state.shuntResistance;
    std::array<double, 139> points{};
    std::size_t n = 0;
    // Negative currents cover voltages above open circuit, where a weaker member of a parallel
    // network can be pushed by the others.
    for (const double f : {-100.0, -10.0, -1.0, -0.1}) points[n++] = f * il;
    // A photo current of 12.8 A gives steps of 0.1 A.
    for (int k = 0; k <= 128; ++k) points[n++] = k * il / 128.0;
    points[n++] = 1.0001 * il;
    points[n++] = 1.01 * il;
    // Far points where the element sits on −Vb, which the bypass floor of
    // the series combination relies on.
    points[n++] = 2.0 * il + 1.0 + 2.0 * vb * shuntConductance;
    points[n++] = 100.0 * il + 100.0 + 4.0 * vb * shuntConductance;
    std::sort(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(n));
    // Repeated currents are dropped because buildIvCurve accepts only strictly ascending ones.
    std::vector<double> currents(points.begin(),
                                 std::unique(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(n)));
    std::vector<double> voltages(currents.size());
    for (std::size_t j = 0; j < currents.size(); ++j) voltages[j] = diodeVoltageAtCurrent(state, currents[j]);
    return buildIvCurve(std::move(currents), std::move(voltages));
}

IvCurvePtr combineSeries(std::span<const IvCurvePtr> members, double seriesResistance,
                         std::optional<double> bypassVoltage) {
    settings::require(!members.empty() && seriesResistance >= 0.0, "Seriennetz ungültig.");
    std::vector<WeightedMember> distinct;
    std::size_t gridSize = 0;
    for (const IvCurvePtr& member : members) {
        // Members are matched by object, not by content. Twenty cells, of which 18 share one curve
        // and 2 another, leave two entries with counts 18 and 2.
        const auto found = std::find_if(distinct.begin(), distinct.end(),
                                        [&](const WeightedMember& w) { return w.curve == member.get(); });
        if (found != distinct.end()) {
            found->count += 1.0;
        } else {
            distinct.push_back({member.get(), 1.0});
            gridSize += member->currents.size();
        }
    }
    std::vector<double> currents;
    // One extra place for the point where the curve meets the bypass floor.
    currents.reserve(gridSize + 1);
    // The grid is the union of the members' own currents. Each member is linear between its
    // points, so the summed curve is linear between grid points and loses no kink.
    for (const WeightedMember& w : distinct) mergeOrdered(currents, w.curve->currents, std::less<>());
    currents.erase(std::unique(currents.begin(), currents.end()), currents.end());

    // The grid ascends, so every member's segment only moves forward.
    std::vector<double> voltages(currents.size(), 0.0);
    for (const WeightedMember& w : distinct) {
        const IvCurve& c = *w.curve;
        // Index of the last segment. Stopping there makes grid currents beyond the member's range
        // extend its end segment.
        const std::size_t last = c.currents.size() - 2;
        std::size_t lo = 0;
        for (std::size_t g = 0; g < currents.size(); ++g) {
            const double current = currents[g];
            while (lo < last && c.currents[lo + 1] <= current) ++lo;
            voltages[g] += w.count * segmentVoltage(c, lo, current);
        }
    }
    // The resistance drop comes off before the bypass floor is applied, so the floor holds for the
    // element including its resistance: 10 A through 0.3 Ω takes 3 V.
    for (std::size_t g = 0; g < currents.size(); ++g) voltages[g] -= currents[g] * seriesResistance;

    if (bypassVoltage) {
        const double floor = -*bypassVoltage;
        for (std::size_t m = 1; m < voltages.size(); ++m) {
            // Looks for the segment that passes through the floor from above. Clamping alone would
            // move the bend to the next grid point and distort the line before it.
            if (!(voltages[m - 1] > floor && floor > voltages[m])) continue;
            const double i1 = currents[m - 1];
            const double i2 = currents[m];
            // From 5 A at 1 V to 6 A at −3 V with a floor of −1 V, the crossing is at 5.5 A.
            const double crossing = i1 + (i2 - i1) * (floor - voltages[m - 1]) / (voltages[m] - voltages[m - 1]);
            // Rounding may put the crossing onto an end point; inserting it there would repeat a
            // current, which buildIvCurve rejects.
            if (i1 < crossing && crossing < i2) {
                currents.insert(currents.begin() + static_cast<std::ptrdiff_t>(m), crossing);
                voltages.insert(voltages.begin() + static_cast<std::ptrdiff_t>(m), floor);
            }
            break;
        }
        // Everything past the crossing becomes a flat stretch at the floor, which currentAt reads
        // from either end.
        for (double& v : voltages) v = std::max(v, floor);
    }
    return std::make_shared<const IvCurve>(simplifyIvCurve(buildIvCurve(std::move(currents), std::move(voltages))));
}

IvCurvePtr combineParallel(std::span<const IvCurvePtr> members) {
    settings::require(!members.empty(), "Parallelnetz ist leer.");
    if (members.size() == 1) return members.front();
    // Voltage grid in falling order; a member's voltages fall along its list
    // (within the 1e-8 V tolerance, which a sort straightens out).
    std::vector<double> grid;
    for (const IvCurvePtr& m : members) {
        // Merging requires ordered input, so a member with a tolerated voltage rise takes the
        // slower full sort.
        const bool falling = std::is_sorted(m->voltages.begin(), m->voltages.end(), std::greater<>());
        if (falling) {
            mergeOrdered(grid, m->voltages, std::greater<>());
        } else {
            grid.insert(grid.end(), m->voltages.begin(), m->voltages.end());
            std::sort(grid.begin(), grid.end(), std::greater<>());
        }
    }
    grid.erase(std::unique(grid.begin(), grid.end()), grid.end());
    std::vector<double> currents;
    std::vector<double> voltages;
    currents.reserve(2 * grid.size());
    voltages.reserve(2 * grid.size());
    // One position per member, valid across the whole loop because the grid falls from start to
    // end.
    std::vector<std::size_t> cursors(members.size(), 0);
    for (const double v : grid) {
        // A flat stretch, such as a bypass floor from 5 A to 20 A, needs both of its ends in the
        // sum. With the low end alone, the jump in current would turn into a slope towards the
        // next voltage.
        for (const bool preferHigh : {false, true}) {
            double current = 0.0;
            for (std::size_t k = 0; k < members.size(); ++k)
                current += currentAtFalling(*members[k], v, preferHigh, cursors[k]);
            // Off a flat stretch both passes give the same current and the second is dropped here.
            // This also keeps the currents strictly ascending.
            if (currents.empty() || current > currents.back() + 1e-12) {
                currents.push_back(current);
                voltages.push_back(v);
            }
        }
    }
    return std::make_shared<const IvCurve>(simplifyIvCurve(buildIvCurve(std::move(currents), std::move(voltages))));
}

IvCurve simplifyIvCurve(const IvCurve& c) {
    const std::size_t n = c.currents.size();
    // An open-circuit voltage of 40 V allows a deviation of 0.0004 V; below 0.1 V the fixed
    // minimum takes over.
    const double tolerance = std::max(std::abs(voltageAt(c, 0.0)) * 1e-5, 1e-6);
    std::vector<char> kept(n, 0);
    kept.front() = 1;
    kept.back() = 1;
    // Index ranges still to be checked, held in a list instead of recursive calls.
    std::vector<std::pair<std::size_t, std::size_t>> stack{{0, n - 1}};
    while (!stack.empty()) {
        const auto [s, e] = stack.back();
        stack.pop_back();
        const double is = c.currents[s];
        const double vs = c.voltages[s];
        const double slope = (c.voltages[e] - vs) / (c.currents[e] - is);
        // Starting at the tolerance means only a point that exceeds it is recorded. Index 0 can
        // then mean that none did, since inner points start at 1.
        double worst = tolerance;
        std::size_t worstIndex = 0;
        for (std::size_t l = s + 1; l < e; ++l) {
            // Measured along the voltage axis at equal current, not at right angles to the chord.
            const double deviation = std::abs(vs + slope * (c.currents[l] - is) - c.voltages[l]);
            if (deviation > worst) {
                worst = deviation;
                worstIndex = l;
            }
        }
        if (worstIndex == 0) continue;
        kept[worstIndex] = 1;
        // Both parts share the kept point and are shorter than the range they came from, so the
        // loop ends.
        stack.emplace_back(s, worstIndex);
        stack.emplace_back(worstIndex, e);
    }
    std::vector<double> currents;
    std::vector<double> voltages;
    for (std::size_t j = 0; j < n; ++j) {
        if (!kept[j]) continue;
        currents.push_back(c.currents[j]);
        voltages.push_back(c.voltages[j]);
    }
    return buildIvCurve(std::move(currents), std::move(voltages));
}

MaximumPowerPoint findMaximumPowerPoint(const IvCurve& c, double minVoltage, double maxVoltage, double maxCurrent,
                                        double maxPower) {
    settings::require(minVoltage >= 0.0 && maxVoltage >= minVoltage && maxCurrent >= 0.0 && maxPower >= 0.0,
                      "MPP-Grenzen ungültig.");
    // The limits are widened slightly because a candidate computed to lie exactly on a limit may
    // land just past it through rounding.
    const double currentCeiling = maxCurrent + 1e-8;
    const double voltageFloor = minVoltage - 1e-8;
    const double voltageCeiling = maxVoltage + 1e-8;
    const double powerCeiling = maxPower + 1e-7;
    const bool powerLimited = std::isfinite(maxPower);
    MaximumPowerPoint best;

    for (std::size_t j = 1; j < c.currents.size(); ++j) {
        const double i1 = c.currents[j - 1];
        const double v1 = c.voltages[j - 1];
        const double i2 = c.currents[j];
        const double s = (c.voltages[j] - v1) / (i2 - i1);
        // The segment is written as V = b + s·I, so its power is the parabola b·I + s·I². From 5 A
        // at 35 V to 10 A at 20 V, s is −3 and b is 50.
        const double b = c.voltages[j] - s * i2;
        double lo = std::max(i1, 0.0);
        double hi = std::min(maxCurrent, i2);
        if (s < 0.0) {
            // The voltage limits become current limits and swap sides, as the voltage falls with
            // current. With s = −3 and b = 50, at most 32 V means at least 6 A and at least 23 V
            // means at most 9 A. An infinite maximum adds no bound.
            lo = std::max(lo, (maxVoltage - b) / s);
            hi = std::min(hi, (minVoltage - b) / s);
        } else if (b < minVoltage || b > maxVoltage) {
            continue;
        }
        if (hi < lo) continue;

        std::array<double, 5> candidates{};
        std::size_t count = 0;
        if (hi == lo) {
            // A range shrunk to one point needs one candidate, and at 0 A there is no power to
            // gain.
            if (lo > 0.0) candidates[count++] = lo;
        } else {
            candidates[count++] = lo;
            candidates[count++] = hi;
            // Top of the power parabola, clamped to the permitted range. With s = −3 and b = 50 it
            // is at 8.33 A and 25 V, about 208 W.
            if (s < 0.0) candidates[count++] = std::clamp(-b / (2.0 * s), lo, hi);
            if (powerLimited && s < 0.0) {
                // Solves b·I + s·I² = maxPower for the points on the limit, which matter when the
                // top of the parabola exceeds it. For 200 W with s = −3 and b = 50, r is 100 and
                // the roots are 10 A and 6.67 A. A negative r means the segment's line never
                // reaches the limit.
                const double r = b * b + 4.0 * s * maxPower;
                if (r >= 0.0) {
                    for (const double root : {(-std::sqrt(r) - b) / (2.0 * s), (std::sqrt(r) - b) / (2.0 * s)}) {
                        if (root >= lo && root <= hi) candidates[count++] = root;
                    }
                }
            }
            if (powerLimited && s == 0.0 && b > 0.0) {
                // On a flat segment the power grows linearly with current: 240 W at 30 V is
                // reached at 8 A.
                const double at = maxPower / b;
                if (at >= lo && at <= hi) candidates[count++] = at;
            }
        }
        for (std::size_t k = 0; k < count; ++k) {
            const double current = candidates[k];
            if (current < 0.0 || current > currentCeiling) continue;
            const double voltage = v1 + s * (current - i1);
            if (voltage < voltageFloor || voltage > voltageCeiling) continue;
            const double power = current * voltage;
            if (power > powerCeiling) continue;
            // Equal power goes to the higher voltage, so of 10 A at 20 V and 6.67 A at 30 V the
            // second wins.
            if (power > best.power + 1e-9 || (std::abs(power - best.power) < 1e-9 && voltage > best.voltage))
                best = {power, current, voltage};
        }
    }
    return best;
}

}  // namespace vantero
