#pragma once
// The multi-year cash flow of one scenario and its returns: net present
// value, internal rate of return, payback and levelised cost.
#include <optional>
#include <span>

#include "document/json.hpp"

namespace vantero {

// The econ record (26 keys, money in €, prices in ct/kWh, rates as fractions)
// from the yearly energy records (kWh, year 1 first) and the economics record;
// the empty economics summary when the prices are not confirmed.
Json computeCashFlow(const Json& energyByYear, const Json& economics, bool pricesConfirmed);

// Rate per year (fraction) at which the flows (€, the first at the start,
// flow i at the end of year i) have a present value of 0; none unless the
// first flow is negative and the signs change exactly once.
std::optional<double> internalRateOfReturn(std::span<const double> flows);

}  // namespace vantero
