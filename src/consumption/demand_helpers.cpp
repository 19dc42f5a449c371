/*
 * Presets the heat pump block and turns possibly incomplete units into yearly demand figures,
 * summing base demand, flat home charging and a time-resolved vehicle.
 */
#include "consumption/demand_helpers.hpp"

#include "consumption/range_check.hpp"

namespace vantero {

using consumption_detail::isTrue;

Json defaultThermalBlock() {
    Json block = Json::object();
    block["enabled"] = false;
    block["source"] = "";
    block["annualSpaceKwh"] = nullptr;
    block["annualDhwKwh"] = nullptr;
    block["heatingLimitC"] = 15.0;
    block["volumeL"] = nullptr;
    // These five temperatures already satisfy the order that validateThermalComplete demands.
    block["minimumC"] = 30.0;
    block["comfortC"] = 45.0;
    block["maximumC"] = 60.0;
    block["initialC"] = 30.0;
    block["roomC"] = 20.0;
    block["lossWK"] = nullptr;
    block["electricMaxKw"] = nullptr;
    block["backupKw"] = nullptr;
    block["mode"] = "pv";
    block["cop"] = Json::array();
    return block;
}

double evHomeChargingKwh(const Json& record) {
    const Json& ev = jsonAt(record, "ev");
    if (!isTrue(jsonAt(ev, "enabled"))) return 0.0;
    // 12000 km at 18 kWh per 100 km with a home share of 0.8 give 1728 kWh.
    return readNumber(jsonAt(ev, "kmPerYear")) * readNumber(jsonAt(ev, "kwhPer100km")) / 100.0 *
           readNumber(jsonAt(ev, "homeShare"));
}

double unitAnnualDemandKwh(const Json& unit) {
    double vehicleKwh = 0.0;
    const Json& vehicle = jsonAt(unit, "vehicle");
    if (!vehicle.is_null()) {
        // Dividing by the efficiency turns the energy driven into the energy charged: 9 kWh a day
        // at 0.9 make 3650 kWh a year. The fallback of 1.0 adds no charging loss.
        vehicleKwh = readNumber(jsonAt(vehicle, "dailyDriveKwh")) * 365.0 / readNumber(jsonAt(vehicle, "efficiency"), 1.0);
    }
    return readNumber(jsonAt(unit, "annualKwh")) + evHomeChargingKwh(unit) + vehicleKwh;
}

bool isParticipatingUnit(const Json& unit) { return isTrue(jsonAt(unit, "participating")); }

bool unitHasDemand(const Json& unit) { return unitAnnualDemandKwh(unit) > 0.0; }

bool unitHasWeight(const Json& unit) { return readNumber(jsonAt(unit, "weight")) > 0.0; }

bool isChecklistAnswer(const Json& checks, std::string_view key) { return jsonAt(checks, key).is_boolean(); }

}  // namespace vantero
