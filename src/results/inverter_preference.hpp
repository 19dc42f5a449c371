#pragma once
// The customer's inverter wish in one sentence, and which catalog draft
// item is the planned inverter; the backup power statement and the
// inverter sizing section of the detailed report both use them.
#include <string>

#include "document/json.hpp"

namespace vantero {

// "Wechselrichter-Marke: <brand or alle>. <mode text>" + "." for no backup
// supply, else ": <load> kW gleichzeitige Dauerlast, <phases>-phasig.".
std::string describeInverterPreference(const Json& project);

// True when the draft item is an inverter with the planned id.
bool isPlannedInverterArticle(const Json& item, const Json& plannedInverterId);

}  // namespace vantero
