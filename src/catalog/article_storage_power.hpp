#pragma once
// The storage power a battery article gives the project. The project keeps
// one power for charging and discharging, so it takes the smaller of the
// article's two limits; the compatibility check refuses anything above
// either of them.
#include "document/json.hpp"

namespace vantero {

// kW from batterySpec's maxChargeKw and maxDischargeKw (the smaller of the
// two, or the one given), as the article writes it; null when neither is a
// number above 0.
Json articleStoragePowerKw(const Json& batterySpec);

}  // namespace vantero
