#pragma once
// The interval split of the shared building supply on flat arrays, shared
// by the yearly allocation and the first-year fallback of the ggv record.
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "document/json.hpp"

namespace vantero {

// shares[j] of available by the dynamic key (demands) or the static key
// (weights); throws "GGV-Zuteilung ungültig." on broken input.
void splitGgvInterval(const double* demands, const double* weights, std::size_t count, bool dynamicKey,
                      double available, double* shares);
// True for "dynamic", false for "static"; throws "GGV-Aufteilung ungültig.".
bool isDynamicGgvKey(std::string_view allocation);
// Each unit's weight when it is a number, else 0.
std::vector<double> ggvUnitWeights(const Json& units);

// The flows of one year the allocation reads (kWh per interval);
// gridDischarge empty when the storage takes nothing from the grid.
struct GgvIntervalFlows {
    std::span<const double> direct;
    std::span<const double> discharge;
    std::span<const double> feed;
    std::span<const double> gridDischarge;
};

struct GgvYearAllocation {
    std::vector<double> allocated;
    std::vector<double> demand;
    double extraFeed = 0.0;
    double extraCurtail = 0.0;
    double maxResidualKwh = 0.0;
};

// feedCapKwh: the cap per interval (kW × interval hours), 0 for none.
GgvYearAllocation allocateGgvYear(const GgvIntervalFlows& flows, const std::vector<std::vector<double>>& unitSeries,
                                  const std::vector<double>& weights, std::string_view allocation, double feedCapKwh);

}  // namespace vantero
