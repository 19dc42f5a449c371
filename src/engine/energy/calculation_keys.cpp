/*
 * Builds the keys that tell whether stored energy results still fit a project. energyKeyRecord
 * picks the parts of the project that count as energy inputs, and computeEnergyKey hashes that
 * record; what is left out, such as investments, can change without making stored results invalid.
 * Keys of reference data are remembered in a list shared by all threads and guarded by a mutex, so
 * equal data need not be hashed again while an earlier copy is alive.
 */
#include "engine/energy/calculation_keys.hpp"

#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "consumption/ggv_section.hpp"

namespace vantero {

namespace {

bool enabled(const Json& section) { return jsonAt(section, "enabled") == Json(true); }

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// An empty list counts as no list, so the flat price stays in the key.
bool hasIntervalPriceList(const Json& management) {
    const Json& prices = jsonAt(management, "pricesCt");
    return prices.is_array() && !prices.empty();
}

}  // namespace

// Every input the energy balance reads has to show up in this record. If one is missing, a change
// to it leaves the key as it was and outdated results are reused.
Json energyKeyRecord(const Json& project) {
    const Json& consumption = jsonAt(project, "consumption");
    const Json& management = jsonAt(consumption, "management");
    const Json& ggv = jsonAt(project, "ggv");
    const bool rulesOn = enabled(management);

    Json record = Json::object();
    record["calculationVersion"] = kCalculationVersion;
    // The electrical section counts only while the model is on; edits to it with the model off
    // keep the key.
    if (enabled(jsonAt(jsonAt(project, "system"), "electricalYield"))) record["electrical"] = jsonAt(project, "electrical");
    // The interval prices fall back to the flat price unless enabled rules
    // bring their own list; disabled rules holding a list still use the flat price.
    const bool pricesRead = enabled(jsonAt(consumption, "timeline")) || enabled(ggv) || rulesOn;
    // With the rules on and pricesCt filled, a change of the flat price from 32 to 35 ct keeps the
    // key. With the rules on and an empty list the same change gives a new key.
    if (pricesRead && !(rulesOn && hasIntervalPriceList(management))) {
        record["dispatchElectricityPrice"] = jsonAt(jsonAt(project, "economics"), "electricityPrice");
    }
    // These sections go in whole, so any changed value inside them gives a new key.
    for (const char* key : {"location", "system", "consumption", "battery", "planner", "roof", "integratedStorage",
                            "groundPark", "electricalDesign"}) {
        record[key] = jsonAt(project, key);
    }
    const Json& economics = jsonAt(project, "economics");
    Json economicsKey = Json::object();
    // Other economics fields stay out because they act through the cash flows, which are computed
    // anew for reused results.
    for (const char* key : {"horizon", "fullFeedIn", "batteryReplaceYear", "batteryIncludedInPvPrice"}) {
        economicsKey[key] = jsonAt(economics, key);
    }
    record["economics"] = std::move(economicsKey);

    const Json& comparison = jsonAt(project, "phaseComparison");
    if (comparison.is_object()) {
        Json phases = Json::object();
        auto& kept = objectEntries(phases);
        // Appended in place: the keys of one object are distinct.
        for (const auto& entry : objectEntries(comparison)) {
            // Drops singlePhaseInvest and threePhaseInvest, which only feed the cash flows of the
            // phase comparison.
            if (!endsWith(entry.first, "Invest")) kept.push_back(entry);
        }
        record["phaseComparison"] = std::move(phases);
    } else {
        record["phaseComparison"] = nullptr;
    }

    Json scenarios = Json::array();
    const Json& list = jsonAt(project, "scenarios");
    if (list.is_array()) {
        for (const Json& scenario : list) {
            // Price increase and negative-price share are left out, as the cash flow reads them
            // afresh. The array keeps its order, so reordering the scenarios changes the key.
            Json entry = Json::object();
            entry["key"] = jsonAt(scenario, "key");
            entry["yieldFactor"] = jsonAt(scenario, "yieldFactor");
            scenarios.push_back(std::move(entry));
        }
    }
    record["scenarios"] = std::move(scenarios);

    if (enabled(ggv)) {
        Json storage;
        const Json& units = listGgvUnits(ggv, project, storage);
        Json loads = Json::array();
        if (units.is_array()) {
            for (const Json& unit : units) {
                if (jsonAt(unit, "participating") != Json(true)) continue;
                Json entry = Json::object();
                entry["id"] = jsonAt(unit, "id");
                entry["weight"] = jsonAt(unit, "weight");
                // The allocation is a setting of the whole section and is repeated in each unit's
                // entry.
                entry["allocation"] = jsonAt(ggv, "allocation");
                for (const char* key : {"annualKwh", "ev", "vehicle", "measured"}) entry[key] = jsonAt(unit, key);
                loads.push_back(std::move(entry));
            }
        }
        record["ggvLoads"] = std::move(loads);
    }
    return record;
}

std::string computeEnergyKey(const Json& project) { return fingerprint(energyKeyRecord(project)); }

std::string computeReferenceKey(const Json& referenceData) { return fingerprint(referenceData); }

// Looks for the same object first, then for equal content, and hashes only if both fail. The hash
// runs outside the lock, so two threads may compute it for the same data at once; that merely
// leaves two entries with the same key.
std::string referenceKeyOf(const std::shared_ptr<const Json>& referenceData) {
    if (!referenceData) return computeReferenceKey(Json());
    struct Entry {
        // Weak, so that the list does not keep reference data alive that nobody else uses.
        std::weak_ptr<const Json> data;
        std::string key;
    };
    static std::mutex mutex;
    static std::vector<Entry> entries;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        for (const Entry& entry : entries) {
            // Comparing owners, not addresses: a new object at the address
            // of a freed one gets its own key.
            if (!entry.data.owner_before(referenceData) && !referenceData.owner_before(entry.data) &&
                !entry.data.expired()) {
                return entry.key;
            }
        }
    }
    // A worker gets its own copy of the program's reference data with every
    // study: equal data have the key already, and comparing is cheaper than
    // hashing their canonical text again.
    std::optional<std::string> known;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        for (const Entry& entry : entries) {
            // The locked pointer keeps the data alive during the comparison, even if the last
            // other owner lets go meanwhile.
            const std::shared_ptr<const Json> held = entry.data.lock();
            if (held && *held == *referenceData) {
                known = entry.key;
                break;
            }
        }
    }
    std::string key = known ? *known : computeReferenceKey(*referenceData);
    const std::lock_guard<std::mutex> lock(mutex);
    // Clearing expired entries at each insertion keeps the list from growing with every copy that
    // has come and gone.
    std::erase_if(entries, [](const Entry& entry) { return entry.data.expired(); });
    entries.push_back({referenceData, key});
    return key;
}

}  // namespace vantero
