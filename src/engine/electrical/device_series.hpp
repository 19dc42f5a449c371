#pragma once
// The devices of an electrical yield result read once into flat hourly
// series, so that the conversions and the device dispatch loop over doubles.
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

struct DeviceSeries {
    std::vector<double> dcKw;      // 8760 hourly DC powers at the inverter input
    std::vector<double> voltageV;  // 8760 hourly DC voltages
    double acKw = 0.0;             // AC power limit
    const Json* profile = nullptr;  // its own InverterCurveProfile, null for the default
    std::string blockId;
};

// Lenient like readNumber: a value that is not a number, or an hour the
// list does not reach, reads 0.
std::vector<DeviceSeries> readDeviceSeries(const Json& electricalResult);

}  // namespace vantero
