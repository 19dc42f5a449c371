#pragma once
// The marketing of a ground park under a market contract: price-driven
// curtailment and the park storage behind the grid connection point.
#include <string>
#include <utility>
#include <vector>

#include "document/json.hpp"
#include "engine/energy/series_map.hpp"

namespace vantero {

// The series feed, curtail, charge, discharge (kWh per interval), soc (kWh
// at the end of the interval), marketRevenue (€), parkPriceCt (ct/kWh),
// parkMarketCurtail, parkStorageCharge, parkStorageDischarge,
// parkStorageLoss, parkStorageAuxLoad and parkStorageDelta (kWh) of
// operating year `year` (from 1), in this order. chain: the park chain
// series on the balance axis (pv, parkAuxImport); the storage's standby
// draw that PV cannot cover is added to its parkAuxImport. exportLimitKw:
// the grid connection's export limit; previousStorageKwh: the park storage
// content at the end of the last year (0 in year 1); stepHours 1.0 or 0.25.
// The market profile is hourly: the quarters of an hour share its price and
// export limit.
SeriesMap simulateParkMarketing(const Json& groundPark, SeriesMap& chain, int year, double exportLimitKw,
                                double previousStorageKwh, double stepHours);

// The display labels of the six park storage and marketing series by key.
const std::vector<std::pair<std::string, std::string>>& parkMarketingLabels();

}  // namespace vantero
