#pragma once
// The economics summary of a result while prices are open.
#include "document/json.hpp"

namespace vantero {

// {available false, basis "Preise offen", rows []} and the 23 result keys,
// each null.
Json emptyEconomicsSummary();

}  // namespace vantero
