/*
 * Turns one storage option into a variant of a project. The project and the figures of the option
 * are checked first, so a refusal comes before anything is derived. Only then is the variant
 * created, stripped of its former battery choice and given the new storage and cost values. A
 * capacity of exactly 0 is the reference without storage; it takes the same path under stricter
 * rules for power and costs.
 */
#include "engine/energy/battery_size_variant.hpp"

#include <string>

#include "document/figure_text.hpp"
#include "engine/energy/price_status.hpp"
#include "workspace/workspace_variants.hpp"  // deriveVariant, variantGroupId

namespace vantero {

namespace {

bool isTrue(const Json& value) { return value == Json(true); }

// The zero is static because a reference is returned; a temporary would be gone when the caller
// reads it.
const Json& valueOrZero(const Json& value) {
    static const Json kZero = 0;
    return value.is_null() ? kZero : value;
}

// A null cost passes only when wanted is false. A cost that is given has to lie in the range in
// both cases.
void checkCost(const Json& option, const char* key, const std::string& label, bool wanted) {
    const Json& value = jsonAt(option, key);
    if (wanted || !value.is_null()) requireNumberInRange(value, label, Json(0.0), Json(10000000.0));
}

// "Ohne Speicher", or "Speicher <capacity> kWh" as a person reads the
// capacity: "Speicher 7,5 kWh", "Speicher 2.000 kWh".
std::string batterySizeVariantName(const Json& capacity) {
    if (readNumber(capacity) == 0.0) return "Ohne Speicher";
    return "Speicher " + figureWithUnit(capacity, Figure::CapacityKwh);
}

}  // namespace

Json buildBatterySizeVariant(const Json& project, const Json& option, bool withoutCosts) {
    const Json& economics = jsonAt(project, "economics");
    requireCondition(!isPresent(project, "integratedStorage") && !isTrue(jsonAt(economics, "batteryIncludedInPvPrice")),
                     kStoragePackageNotSeparable);
    requireCondition(!isTrue(jsonAt(economics, "fullFeedIn")), kStorageComparisonFullFeedIn);

    const Json& capacity = jsonAt(option, "capacity");
    requireNumberInRange(capacity, "Nutzbare Kapazität", Json(0.0), Json(10000.0));
    const double kwh = capacity.get<double>();
    const bool reference = kwh == 0.0;
    // Sizes between 0 and 0.1 kWh are refused: 0.05 fails, while 0 and 0.1 pass.
    requireCondition(reference || kwh >= 0.1, kStorageSizeTooSmall);

    const Json& power = jsonAt(option, "power");
    if (reference) {
        requireNumberInRange(power, "Lade-/Entladeleistung", Json(0), Json(10000.0));
    } else {
        requireNumberInRange(power, "Lade-/Entladeleistung", Json(0.01), Json(10000.0));
    }
    checkCost(option, "cost", "Speicherinvestition", !withoutCosts);
    checkCost(option, "replacementCost", "Austauschkosten", !withoutCosts);
    const Json& cost = valueOrZero(jsonAt(option, "cost"));
    const Json& replacementCost = valueOrZero(jsonAt(option, "replacementCost"));
    if (reference) {
        // The range checks above still let a reference carry power or costs, so all three are held
        // to 0 here.
        requireCondition(readNumber(power) == 0.0 && readNumber(cost) == 0.0 && readNumber(replacementCost) == 0.0,
                         kReferenceWithStorageValues);
    }

    const std::string group = variantGroupId(project, kBatterySizingGroup);
    Json variant = deriveVariant(project, group, batterySizeVariantName(capacity), reference);
    variant.erase("batterySelection");
    variant.erase("compatibilityStatus");
    variant.erase("catalogDraft");

    Json& battery = variant["battery"];
    // A section that is missing or no object is replaced, so the writes below have an object to go
    // into.
    if (!battery.is_object()) battery = Json::object();
    battery["enabled"] = !reference;
    battery["usableKwh"] = capacity;
    battery["powerKw"] = valueOrZero(power);

    Json& variantEconomics = variant["economics"];
    if (!variantEconomics.is_object()) variantEconomics = Json::object();
    variantEconomics["investBattery"] = cost;
    // The replacement cost is kept only if the project plans a replacement year above 0 and the
    // variant has a storage. Otherwise 0 is written, so that no cost taken over from the project
    // remains.
    const bool replaced = readNumber(jsonAt(economics, "batteryReplaceYear")) > 0.0 && !reference;
    variantEconomics["batteryReplaceCost"] = replaced ? replacementCost : Json(0);
    // The whole list is emptied, not only its storage entries.
    variant["offerItems"] = Json::array();

    if (withoutCosts) {
        variantEconomics["priceReview"] = "";
    } else {
        refreshPriceReview(project, variant);
    }
    return variant;
}

}  // namespace vantero
