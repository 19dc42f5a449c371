/*
 * Shares the energy available in a building among its units, interval by interval, and sums the
 * result over the year. splitGgvInterval holds the rule for a single interval; the vector version
 * and the yearly loop both rest on it. What the units cannot take becomes extra feed-in up to the
 * cap and curtailment beyond it. allocateGgvEnergy connects this to the project and the dispatch
 * series, where units, weights and unit series must stand in the same order.
 */
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "engine/energy/ggv_calculation.hpp"
#include "engine/energy/ggv_split.hpp"

namespace vantero {

// The three arrays must hold count entries. The inputs must be finite and not negative, otherwise
// the split is refused.
void splitGgvInterval(const double* demands, const double* weights, std::size_t count, bool dynamicKey,
                      double available, double* shares) {
    if (count == 0 || !std::isfinite(available) || available < 0.0) throw FormatError("GGV-Zuteilung ungültig.");
    double demandSum = 0.0, weightSum = 0.0;
    for (std::size_t j = 0; j < count; ++j) {
        if (!std::isfinite(demands[j]) || demands[j] < 0.0 || !std::isfinite(weights[j]) || weights[j] < 0.0) {
            throw FormatError("GGV-Zuteilung ungültig.");
        }
        demandSum += demands[j];
        weightSum += weights[j];
    }
    // No more than the total demand can be handed out.
    const double x = std::min(available, demandSum);
    const double* key = dynamicKey ? demands : weights;
    const double keySum = dynamicKey ? demandSum : weightSum;
    // With demands 4 and 1, equal weights and 4 available, the static key offers 2 to both; the
    // second unit takes 1, and the remaining 1 is not passed on to the first. The dynamic key
    // gives 3.2 and 0.8. A key sum of 0 gives zero shares.
    for (std::size_t j = 0; j < count; ++j) shares[j] = keySum > 0.0 ? std::min(demands[j], key[j] * x / keySum) : 0.0;
}

bool isDynamicGgvKey(std::string_view allocation) {
    if (allocation == "dynamic") return true;
    if (allocation == "static") return false;
    // An unknown key is refused rather than treated as one of the two.
    throw FormatError("GGV-Aufteilung ungültig.");
}

std::vector<double> splitGgvIntervalEnergy(const std::vector<double>& demands, const std::vector<double>& weights,
                                           std::string_view allocation, double available) {
    if (demands.size() != weights.size() || demands.empty()) throw FormatError("GGV-Zuteilung ungültig.");
    // The data checks come before the key, as a broken interval is the first fault.
    std::vector<double> shares(demands.size());
    // This pass checks the data and is already the result for the static key; the dynamic key
    // overwrites it.
    splitGgvInterval(demands.data(), weights.data(), demands.size(), false, available, shares.data());
    if (isDynamicGgvKey(allocation)) {
        splitGgvInterval(demands.data(), weights.data(), demands.size(), true, available, shares.data());
    }
    return shares;
}

std::vector<double> ggvUnitWeights(const Json& units) {
    std::vector<double> weights;
    if (!units.is_array()) return weights;
    for (const Json& unit : units) {
        const Json& weight = jsonAt(unit, "weight");
        // A missing weight still adds an entry, so positions keep matching the units.
        weights.push_back(weight.is_number() ? weight.get<double>() : 0.0);
    }
    return weights;
}

GgvYearAllocation allocateGgvYear(const GgvIntervalFlows& flows, const std::vector<std::vector<double>>& unitSeries,
                                  const std::vector<double>& weights, std::string_view allocation,
                                  double feedCapKwh) {
    const std::size_t units = unitSeries.size();
    if (units != weights.size() || units == 0) throw FormatError("GGV-Zuteilung ungültig.");
    // Read once before the loop, so a wrong key is refused even when there are no intervals.
    const bool dynamicKey = isDynamicGgvKey(allocation);
    GgvYearAllocation out;
    out.allocated.assign(units, 0.0);
    out.demand.assign(units, 0.0);
    std::vector<double> demands(units), shares(units);
    // The direct series sets the interval count, and the other flows are read at the same
    // positions.
    const std::size_t n = flows.direct.size();
    for (const std::vector<double>& series : unitSeries) {
        if (series.size() < n) throw FormatError("GGV-Zuteilung ungültig.");
    }
    for (std::size_t i = 0; i < n; ++i) {
        // Discharge that came from the grid is not shared out; an empty series counts as none.
        const double available =
            flows.direct[i] + flows.discharge[i] - (flows.gridDischarge.empty() ? 0.0 : flows.gridDischarge[i]);
        for (std::size_t j = 0; j < units; ++j) demands[j] = unitSeries[j][i];
        splitGgvInterval(demands.data(), weights.data(), units, dynamicKey, available, shares.data());
        double shared = 0.0;
        for (std::size_t j = 0; j < units; ++j) {
            out.allocated[j] += shares[j];
            shared += shares[j];
        }
        double surplus = available - shared;
        // Rounding can push the shares slightly above the available energy, and this keeps a tiny
        // negative surplus out of the totals.
        if (!(surplus > 0.0)) surplus = 0.0;
        // With a cap of 5 kWh, feed-in of 4.5 and a surplus of 1, 0.5 is fed in and 0.5 curtailed.
        // A cap of 0 or less means no limit.
        const double extraFeed =
            feedCapKwh > 0.0 ? std::min(surplus, std::max(0.0, feedCapKwh - flows.feed[i])) : surplus;
        out.extraFeed += extraFeed;
        out.extraCurtail += surplus - extraFeed;
        // Differs from zero by more than rounding only if the clamp above has changed the surplus.
        out.maxResidualKwh = std::max(out.maxResidualKwh, std::abs(available - shared - surplus));
    }
    for (std::size_t j = 0; j < units; ++j) {
        double sum = 0.0;
        for (double value : unitSeries[j]) sum += value;
        out.demand[j] = sum;
    }
    return out;
}

Json allocateGgvEnergy(const Json& project, const SeriesMap& dispatch,
                       const std::vector<std::vector<double>>& unitSeries, double feedCapKw, double stepHours) {
    const Json units = listParticipatingGgvUnits(project);
    GgvIntervalFlows flows{dispatch.at("direct"), dispatch.at("discharge"), dispatch.at("feed"), {}};
    if (const std::vector<double>* gridDischarge = dispatch.find("gridDischarge")) flows.gridDischarge = *gridDischarge;
    const Json& allocation = jsonAt(jsonAt(project, "ggv"), "allocation");
    // The cap turns from power into energy per interval: 10 kW at 0.25 h is 2.5 kWh.
    const GgvYearAllocation year =
        allocateGgvYear(flows, unitSeries, ggvUnitWeights(units),
                        allocation.is_string() ? allocation.get_ref<const std::string&>() : std::string_view(),
                        feedCapKw * stepHours);
    Json record = Json::object();
    record["allocated"] = year.allocated;
    record["demand"] = year.demand;
    record["extraFeed"] = year.extraFeed;
    record["extraCurtail"] = year.extraCurtail;
    record["intervals"] = dispatch.at("pv").size();
    record["maxAllocationResidualKwh"] = year.maxResidualKwh;
    return record;
}

}  // namespace vantero
