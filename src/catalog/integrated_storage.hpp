#pragma once
// The storage values of an all-in-one device (inverter with built-in
// battery) that the user confirms before its draft is applied.
#include "document/json.hpp"

namespace vantero {

// The storage power a project takes from a device's limits (a battery
// article's batterySpec or an inverter's integratedBattery): the project
// keeps one power for charging and discharging, so the smaller of
// maxChargeKw and maxDischargeKw (maxDischargeKw on equal values), the one
// given, or null.
Json sharedStoragePowerKw(const Json& limits);

// Checks both values against the device record and returns a copy of the
// project with battery {usableKwh, powerKw, enabled, coupling "dc"} and
// integratedStorage {productId, confirmedUsableKwh}.
Json acceptIntegratedStorage(const Json& project, const Json& deviceItem, const Json& usableKwh,
                             const Json& powerKw);

// The one all-in-one device among draft positions, or null when there is
// none. Refuses more than one such device, one with a quantity other than
// 1, and a battery article beside it.
const Json* findIntegratedStorageDevice(const Json& positions);

}  // namespace vantero
