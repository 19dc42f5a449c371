#pragma once
// The statutory feed-in remuneration of a rooftop plant from the reference
// data's remuneration periods and size classes.
#include <string_view>

#include "document/json.hpp"
#include "engine/energy/calculation_engine.hpp"

namespace vantero {

// {rate (ct/kWh, three decimals, null above the largest class), estimated
// (no period covers the date), period (copy or null), rates (class rates in
// ct/kWh or [])} for an ISO commissioning date, full or surplus feed-in and
// the plant size in kWp. Throws when the reference data's rate lists are
// shorter than eegClasses.
Json lookupFeedInRate(const CalculationEngine& engine, std::string_view commissioningDate, bool fullFeedIn,
                      double plantKwp);

}  // namespace vantero
