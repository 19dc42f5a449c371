/*
 * Settles the storage side of an all-in-one inverter. One function picks the single device out of
 * a list of positions and throws on combinations it refuses, another reduces separate charge and
 * discharge limits to one power, and the third checks confirmed figures against the device record
 * before writing them into a copy of the project. Nothing here changes its arguments, so a refusal
 * leaves the caller's project as it was.
 */
#include "catalog/integrated_storage.hpp"

#include "catalog/catalog_texts.hpp"

#include <algorithm>
#include <vector>

#include "document/format_error.hpp"

namespace vantero {

namespace {

double numberOr(const Json& value, double fallback) { return value.is_number() ? readNumber(value) : fallback; }

}  // namespace

Json sharedStoragePowerKw(const Json& limits) {
    const Json& charge = jsonAt(limits, "maxChargeKw");
    const Json& discharge = jsonAt(limits, "maxDischargeKw");
    // With one limit missing the other one counts alone; with both missing the result is null. For
    // 5 and 4 the result is 4.
    if (!charge.is_number()) return discharge.is_number() ? discharge : Json();
    if (!discharge.is_number()) return charge;
    return readNumber(charge) < readNumber(discharge) ? charge : discharge;
}

Json acceptIntegratedStorage(const Json& project, const Json& deviceItem, const Json& usableKwh,
                             const Json& powerKw) {
    const Json& record = jsonAt(jsonAt(deviceItem, "manufacturerSpec"), "integratedBattery");
    // Nominal capacity bounds the usable value when the record gives it, then the usable figure,
    // and 10000 when it gives neither.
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
    // Stores the confirmed capacity a second time, tied to the device's id, beside the value in
    // battery.
    copy["integratedStorage"] = Json{{"productId", jsonAt(deviceItem, "id")}, {"confirmedUsableKwh", usableKwh}};
    return copy;
}

const Json* findIntegratedStorageDevice(const Json& positions) {
    std::vector<const Json*> devices;
    bool battery = false;
    for (const Json& position : listOrEmpty(positions)) {
        // A device with a built-in battery is counted here whatever its category, so it never
        // counts as a separate battery too.
        if (isPresent(jsonAt(position, "manufacturerSpec"), "integratedBattery")) {
            devices.push_back(&position);
        } else if (textIs(jsonAt(position, "category"), "battery")) {
            battery = true;
        }
    }
    // Without such a device, separate battery positions are no concern of this check, so this
    // return comes before the refusals.
    if (devices.empty()) return nullptr;
    if (devices.size() != 1 || readNumber(jsonAt(*devices.front(), "quantity")) != 1.0) {
        throw FormatError(
            "All-in-One-Systeme zunächst einzeln planen. Kaskaden und Gerätegeneration mit dem Hersteller abstimmen.");
    }
    if (battery) {
        throw FormatError(
            "Der Speicher ist im All-in-One-System enthalten. Eine weitere Speicherposition vor der Übernahme prüfen "
            "und entfernen.");
    }
    return devices.front();
}

}  // namespace vantero
