#pragma once
// Small lenient readers shared by the consumption inputs, the shared
// building supply and the calculation. None of them throws.
#include <string_view>

#include "document/json.hpp"

namespace vantero {

// A new, switched-off heat pump with water buffer (the timeline's thermal
// block). Every call returns a fresh object.
Json defaultThermalBlock();

// Yearly energy a flat vehicle block (record.ev) adds at home, kWh; 0 unless
// its enabled is exactly true.
double evHomeChargingKwh(const Json& record);

// Yearly demand of a shared-supply unit: base demand, home charging and a
// time-resolved vehicle, kWh.
double unitAnnualDemandKwh(const Json& unit);

bool isParticipatingUnit(const Json& unit);
bool unitHasDemand(const Json& unit);
bool unitHasWeight(const Json& unit);
// True when checks[key] is a boolean (true or false).
bool isChecklistAnswer(const Json& checks, std::string_view key);

}  // namespace vantero
