#pragma once
// The installed inverter power of a ground park.
#include "document/json.hpp"

namespace vantero {

// Sum over the park's blocks of units × unitAcKw in kW AC; values that are
// not numbers count as 0.
double sumParkInverterAcKw(const Json& groundPark);

}  // namespace vantero
