#pragma once
// The marketing of a ground park under a market contract: price-driven
// curtailment and the park storage behind the grid connection point.
#include "document/json.hpp"
#include "engine/energy/series_map.hpp"

namespace vantero {

// The marketing series (marketRevenue, parkMarketCurtail, the park storage
// series, soc, parkPriceCt …) of operating year `year` (from 1); raises the
// chain's parkAuxImport in place. previousStorageKwh: park storage content
// carried from the last year; stepHours 1.0 or 0.25.
SeriesMap simulateParkMarketing(const Json& groundPark, SeriesMap& chain, int year, double exportLimitKw,
                                double previousStorageKwh, double stepHours);

}  // namespace vantero
