/*
 * Applies the draft to a deep copy in two stages: first the investment sums, price basis and
 * positions, then the storage values that follow from the articles. An article with an integrated
 * battery takes a strict branch that needs an earlier confirmation in integratedStorage; without
 * one, the articles of category battery decide. Conditions are checked between the writes, so a
 * refusal abandons a half-changed copy.
 */
#include "forms/catalog_draft_application.hpp"

#include <vector>

#include "engine/energy/invest_sums.hpp"

namespace vantero {

namespace {

bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

void removeKey(Json& object, const char* key) {
    if (object.is_object()) object.erase(key);
}

// A missing or non-object value is replaced by an empty object so that keys can be written into
// it; whatever stood there is lost.
Json& objectAt(Json& project, const char* key) {
    Json& section = project[key];
    if (!section.is_object()) section = Json::object();
    return section;
}

const Json& integratedBattery(const Json& item) {
    return jsonAt(jsonAt(item, "manufacturerSpec"), "integratedBattery");
}

bool isBatteryItem(const Json& item) { return textIs(jsonAt(item, "category"), "battery"); }

}  // namespace

Json applyCatalogDraftToProject(const Json& project, const Json& items, const std::string& priceBasis) {
    requireCondition(priceBasis == "gross" || priceBasis == "net", "Preisbasis ungültig.");
    Json copy = deepCopyJson(project);
    removeKey(copy, "catalogDraft");

    const Json sums = sumItemsByInvestCategory(items);
    Json& economics = objectAt(copy, "economics");
    for (const char* key : {"invest", "investBattery", "investOther"}) economics[key] = jsonAt(sums, key);
    economics["priceBasis"] = priceBasis;
    copy["offerItems"] = items.is_array() ? items : Json::array();

    // Without positions the storage stays as the project had it; only the steps above take effect.
    if (!items.is_array() || items.empty()) return copy;

    std::vector<const Json*> allInOne;
    int batteryItems = 0;
    for (const auto& item : items) {
        if (integratedBattery(item).is_object()) allInOne.push_back(&item);
        if (isBatteryItem(item)) ++batteryItems;
    }
    Json& battery = objectAt(copy, "battery");
    if (allInOne.empty()) {
        removeKey(copy, "integratedStorage");
        // With no battery article this switches off a storage the project had enabled.
        battery["enabled"] = batteryItems > 0;
    } else {
        const Json& device = *allInOne.front();
        // One device with quantity 2 is refused, and so is one device next to a separate battery
        // article.
        requireCondition(allInOne.size() == 1 && numberIs(jsonAt(device, "quantity"), 1) && batteryItems == 0,
                         "Integrierte Speicher nicht doppelt oder als ungeprüfte Kaskade übernehmen.");
        const Json& confirmed = jsonAt(copy, "integratedStorage");
        // The null test keeps a confirmation without an id from matching a device without one.
        requireCondition(jsonEquals(jsonAt(confirmed, "productId"), jsonAt(device, "id")) &&
                             !jsonAt(confirmed, "productId").is_null() &&
                             readNumber(jsonAt(confirmed, "confirmedUsableKwh")) > 0.0,
                         "Nutzkapazität des integrierten Speichers zuerst bestätigen.");
        battery["enabled"] = true;
        removeKey(copy, "batterySelection");
        removeKey(copy, "compatibilityStatus");
        copy["electrical"] = nullptr;
        const Json& electrical = jsonAt(device, "electrical");
        Json& system = objectAt(copy, "system");
        // Device values replace the project's only when usable: power above 0, phases exactly 1 or
        // 3.
        if (readNumber(jsonAt(electrical, "acKw")) > 0.0) system["inverterKw"] = electrical["acKw"];
        const Json& phases = jsonAt(electrical, "phases");
        if (numberIs(phases, 1) || numberIs(phases, 3)) system["phases"] = phases;
    }

    const Json* single = nullptr;
    for (const auto& item : items) {
        if (!isBatteryItem(item)) continue;
        const Json& spec = jsonAt(item, "batterySpec");
        // An article without batterySpec passes; one with a spec must state a usable capacity
        // above 0.
        requireCondition(spec.is_null() || readNumber(jsonAt(spec, "usableKwh")) > 0.0,
                         "Nutzbare Speicherkapazität vor der Übernahme im Artikel bestätigen. Nennenergie ist keine "
                         "bestätigte Nutzenergie.");
        single = &item;
    }
    // The count is tested first because single is null without a battery article. Quantity 2 or
    // two articles leave the project's capacity unchanged.
    if (batteryItems == 1 && isPresent(*single, "batterySpec") && numberIs(jsonAt(*single, "quantity"), 1)) {
        const Json& spec = (*single)["batterySpec"];
        battery["usableKwh"] = jsonAt(spec, "usableKwh");
        const Json& coupling = jsonAt(spec, "coupling");
        // Only a real change of coupling drops the selection and its compatibility status.
        if ((textIs(coupling, "ac") || textIs(coupling, "dc")) && !jsonEquals(coupling, jsonAt(battery, "coupling"))) {
            battery["coupling"] = coupling;
            removeKey(copy, "batterySelection");
            removeKey(copy, "compatibilityStatus");
        }
    }
    // Two battery articles in a project whose capacity was 0 end up here with 8.
    if (isTrue(jsonAt(battery, "enabled")) && readNumber(jsonAt(battery, "usableKwh")) == 0.0) {
        battery["usableKwh"] = 8;
    }
    return copy;
}

}  // namespace vantero
