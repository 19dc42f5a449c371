#include "catalog/integrated_storage.hpp"

#include <algorithm>

namespace vantero {

namespace {

double numberOr(const Json& value, double fallback) { return value.is_number() ? readNumber(value) : fallback; }

}  // namespace

Json integratedStoragePowerStart(const Json& integratedBattery) {
    const Json& charge = jsonAt(integratedBattery, "maxChargeKw");
    const Json& discharge = jsonAt(integratedBattery, "maxDischargeKw");
    if (!charge.is_number()) return discharge.is_number() ? discharge : Json();
    if (!discharge.is_number()) return charge;
    return readNumber(charge) < readNumber(discharge) ? charge : discharge;
}

Json acceptIntegratedStorage(const Json& project, const Json& deviceItem, const Json& usableKwh,
                             const Json& powerKw) {
    const Json& record = jsonAt(jsonAt(deviceItem, "manufacturerSpec"), "integratedBattery");
    const double capacityMax =
        numberOr(jsonAt(record, "nominalKwh"), numberOr(jsonAt(record, "usableKwh"), 10000.0));
    requireNumberInRange(usableKwh, "Nutzkapazität", Json(0.1), Json(capacityMax));
    const double powerMax =
        std::min(numberOr(jsonAt(record, "maxChargeKw"), 10000.0), numberOr(jsonAt(record, "maxDischargeKw"), 10000.0));
    requireNumberInRange(powerKw, "Gemeinsame Speicherleistung", Json(0.01), Json(powerMax));
    Json copy = deepCopyJson(project);
    Json& battery = copy["battery"];
    if (!battery.is_object()) battery = Json::object();
    battery["usableKwh"] = usableKwh;
    battery["powerKw"] = powerKw;
    battery["enabled"] = true;
    battery["coupling"] = "dc";
    copy["integratedStorage"] = Json{{"productId", jsonAt(deviceItem, "id")}, {"confirmedUsableKwh", usableKwh}};
    return copy;
}

}  // namespace vantero
