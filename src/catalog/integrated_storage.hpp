#pragma once
// The storage values of an all-in-one device (inverter with built-in
// battery) that the user confirms before its draft is applied.
#include "document/json.hpp"

namespace vantero {

// The start value of the shared charge/discharge limit: the smaller of
// maxChargeKw and maxDischargeKw (maxDischargeKw on equal values).
Json integratedStoragePowerStart(const Json& integratedBattery);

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
