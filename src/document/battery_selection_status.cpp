/*
 * Works out whether the storage planned in a project fits its inverter. A project without storage
 * or without a selection record gets its answer early; otherwise inverter, battery and unit count
 * go to evaluateInverterBatteryCompatibility. Only a "compatible" answer is then held against the
 * planned power and capacity, which can turn it to "blocked"; other answers are passed on
 * unchanged.
 */
#include "document/battery_selection_status.hpp"

#include <cmath>
#include <string>

#include "design/battery_compatibility.hpp"
#include "document/trim_text.hpp"

namespace vantero {

namespace {

const Json* findProduct(const Json& catalog, const std::string& id) {
    const Json& products = jsonAt(catalog, "products");
    if (!products.is_array()) return nullptr;
    for (const Json& product : products) {
        if (textIs(jsonAt(product, "id"), id)) return &product;
    }
    return nullptr;
}

// Inverter count as the evaluation takes it; anything but a whole number
// becomes a count that is not 1, so it is never mistaken for one inverter.
int unitCount(const Json& value) {
    const double n = readNumber(value, 0.0);
    // The range test comes before the cast because converting a double outside the range of int is
    // undefined. 3.0 gives 3; 2.5 and a text give 0.
    if (!value.is_number() || std::floor(n) != n || n < -1e6 || n > 1e6) return 0;
    return static_cast<int>(n);
}

Json blockedCopy(Json result, const char* reason) {
    result["status"] = "blocked";
    result["reason"] = reason;
    return result;
}

}  // namespace

Json batterySelectionStatus(const Json& project, const Json& catalog) {
    Json status = Json::object();
    if (jsonAt(jsonAt(project, "battery"), "enabled") != Json(true)) {
        status["status"] = "none";
        status["reason"] = "Kein Speicher geplant.";
        return status;
    }
    const Json& selection = jsonAt(project, "batterySelection");
    if (!selection.is_object()) {
        status["status"] = "unknown";
        status["reason"] = "Speicher als allgemeine Annahme; keine Gerätekombination geprüft.";
        return status;
    }
    const Json& selected = jsonAt(jsonAt(project, "electrical"), "selected");
    const Json& adoptedInverter = jsonAt(jsonAt(selected, "inverter"), "id");
    // The adopted inverter comes before the one noted in the selection, which counts only when the
    // adopted id is null.
    const std::string inverterId =
        valueText(adoptedInverter.is_null() ? jsonAt(selection, "inverterId") : adoptedInverter);
    const Json& adoptedUnits = jsonAt(selected, "units");
    const Json& selectionUnits = jsonAt(selection, "units");
    // An adopted count that is no whole number gives 0 and does not fall back to the selection's
    // count; 1 is used only when both are null.
    const int units = !adoptedUnits.is_null()    ? unitCount(adoptedUnits)
                      : !selectionUnits.is_null() ? unitCount(selectionUnits)
                                                  : 1;
    const std::string batteryId = valueText(jsonAt(selection, "batteryId"));
    Json result = evaluateInverterBatteryCompatibility(catalog, inverterId, batteryId, units, selection);
    if (!textIs(jsonAt(result, "status"), "compatible")) return result;

    const Json* inverter = findProduct(catalog, inverterId);
    const Json* battery = findProduct(catalog, batteryId);
    const double inverterKw = readNumber(jsonAt(jsonAt(project, "system"), "inverterKw"));
    const double acKw = readNumber(jsonAt(jsonAt(*inverter, "electrical"), "acKw"));
    // The tolerance absorbs rounding: 10.0005 kW against 10 kW passes, 10.002 kW is blocked.
    if (std::fabs(inverterKw - acKw) > 0.001) {
        return blockedCopy(std::move(result), "AC-Leistung passt nicht zum geprüften Wechselrichter.");
    }
    const Json& plannedBattery = jsonAt(project, "battery");
    const double usableKwh = readNumber(jsonAt(plannedBattery, "usableKwh"));
    const double checkedKwh = readNumber(jsonAt(jsonAt(*battery, "batterySpec"), "usableKwh"));
    const double powerKw = readNumber(jsonAt(plannedBattery, "powerKw"));
    const Json& rule = jsonAt(result, "rule");
    // Capacity may differ by 0.001 either way, while power has to stay at or below both limits:
    // with 5 kW charge and 4.6 kW discharge, 4.6 passes and 5 is blocked. rule refers into result,
    // so result is moved only after rule has been read.
    if (std::fabs(usableKwh - checkedKwh) > 0.001 || powerKw > readNumber(jsonAt(rule, "maxChargeKw")) ||
        powerKw > readNumber(jsonAt(rule, "maxDischargeKw"))) {
        return blockedCopy(std::move(result), "Kapazität oder Leistung weicht von der geprüften Kombination ab.");
    }
    return result;
}

}  // namespace vantero
