/*
 * Holds the rules of two studies as functions that work on JSON records and keep no state. For the
 * storage comparison they scale the project's battery to a set of starting sizes, freeze these
 * with a copy of the project, and later decide whether the tested sizes may be compared. For the
 * combination search they resolve an inverter in the catalog, explain an empty outcome and choose
 * the suggestions from the finished rows. Broken rules are reported through requireCondition, and
 * the order of the checks decides which message the user sees.
 */
#include "results/storage_study_rules.hpp"

#include <cmath>
#include <set>

#include "engine/energy/price_status.hpp"

namespace vantero {

namespace {

// Whole euros, halves away from zero (std::round).
Json scaledCost(double total, double usable, double capacity) { return std::round(total / usable * capacity); }

}  // namespace

Json defaultStorageSizeOptions(const Json& project) {
    const Json& battery = jsonAt(project, "battery");
    const Json& economics = jsonAt(project, "economics");
    const double usable = readNumber(jsonAt(battery, "usableKwh"));
    const double powerKw = readNumber(jsonAt(battery, "powerKw"));
    const double invest = readNumber(jsonAt(economics, "investBattery"));
    // Prices count only when the battery is switched on and has both a size and a cost. The test
    // for usable > 0 also protects the division in scaledCost.
    const bool priced = jsonAt(battery, "enabled") == Json(true) && usable > 0 && invest > 0;
    // The options keep the project's ratio of power to capacity: 6 kW at 10 kWh gives 0.6, so the
    // 8 kWh option gets 4.8 kW. Without usable figures the ratio is 0.5.
    const double ratio = usable > 0 && powerKw > 0 ? powerKw / usable : 0.5;
    const double replaceYear = readNumber(jsonAt(economics, "batteryReplaceYear"));
    const double replaceCost = readNumber(jsonAt(economics, "batteryReplaceCost"));

    Json options = Json::array();
    for (double capacity : {0.0, 4.0, 8.0, 12.0}) {
        Json option = Json::object();
        option["capacity"] = capacity;
        option["power"] = ratio * capacity;
        // The size 0 is the reference that requireAcceptableStorageOptions demands. Its costs are
        // a known 0 even when the battery has no price.
        if (capacity == 0) {
            option["cost"] = 0;
            option["replacementCost"] = 0;
        } else {
            // An investment of 9000 for 10 kWh gives 3600 for 4 kWh. Null marks an unknown price
            // and must not be confused with 0, which would mean free of charge.
            option["cost"] = priced ? scaledCost(invest, usable, capacity) : Json();
            // The replacement year is tested before the price: with year 0 the cost is 0 even if
            // the battery is unpriced.
            option["replacementCost"] = replaceYear == 0 ? Json(0)
                                        : priced         ? scaledCost(replaceCost, usable, capacity)
                                                         : Json();
        }
        options.push_back(std::move(option));
    }
    return options;
}

StorageComparisonSnapshot openStorageComparison(const Json& project, std::int64_t editRevision,
                                                const std::string& projectId) {
    StorageComparisonSnapshot snapshot;
    snapshot.project = deepCopyJson(project);
    snapshot.editRevision = editRevision;
    snapshot.projectId = projectId;
    // Derived from the copy, so the sizes and the stored project describe the same state even if
    // the original is edited later.
    snapshot.options = defaultStorageSizeOptions(snapshot.project);
    return snapshot;
}

void requireAcceptableStorageOptions(const Json& project, const Json& options) {
    // Anything but an array counts as 0 options and fails the size rule before the loop over the
    // options is reached.
    const std::size_t count = options.is_array() ? options.size() : 0;
    // With ggv enabled the prices are checked before the number of sizes, so incomplete prices are
    // reported first. Both costs have to be present in each option, the reference included.
    if (jsonAt(jsonAt(project, "ggv"), "enabled") == Json(true)) {
        bool complete = arePricesConfirmed(project);
        for (std::size_t i = 0; complete && i < count; ++i) {
            complete = isPresent(options[i], "cost") && isPresent(options[i], "replacementCost");
        }
        requireCondition(complete, "GGV-Speichervergleich benötigt vollständige Preisannahmen.");
    }
    requireCondition(count >= 2 && count <= 8, "Zwei bis acht Speichergrößen vergleichen.");
    std::size_t references = 0;
    std::set<double> capacities;
    bool distinct = true;
    for (const Json& option : options) {
        const double capacity = readNumber(jsonAt(option, "capacity"));
        if (capacity == 0) ++references;
        distinct = capacities.insert(capacity).second && distinct;
    }
    // Two options of capacity 0 break this rule and the next one; tested first, this one gives the
    // clearer message.
    requireCondition(references == 1, "Genau eine Referenz ohne Speicher erforderlich.");
    requireCondition(distinct, "Jede Speichergröße nur einmal eingeben.");
}

// The result refers into the catalog, which therefore has to outlive it.
const Json& requireCatalogInverter(const Json& catalog, const Json& id) {
    const Json* found = nullptr;
    std::size_t matches = 0;
    const Json& products = jsonAt(catalog, "products");
    // A null id is kept out of the search because it would match a product without an id.
    if (products.is_array() && !id.is_null()) {
        for (const Json& product : products) {
            if (!jsonEquals(jsonAt(product, "id"), id)) continue;
            found = &product;
            // The search goes on after a hit so that a second product with the same id is noticed.
            // found is dereferenced only after exactly one match.
            ++matches;
        }
    }
    requireCondition(matches == 1, "Wechselrichter im Katalog nicht gefunden.");
    return *found;
}

std::string describeNoAdmissibleCombination(const Json& rejected) {
    std::string text = "Keine zulässige Kombination. ";
    // A value that is not an array counts as no entries and leaves just the opening sentence.
    const std::size_t count = rejected.is_array() ? std::min<std::size_t>(rejected.size(), 3) : 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) text += " · ";
        const Json& name = jsonAt(rejected[i], "name");
        const Json& reason = jsonAt(rejected[i], "reason");
        text += name.is_string() ? name.get<std::string>() : std::string();
        text += ": ";
        text += reason.is_string() ? reason.get<std::string>() : std::string();
    }
    return text;
}

Json pickCombinationSuggestions(const Json& rows) {
    // firstBest starts from row 0, so empty input has to leave here.
    if (!rows.is_array() || rows.empty()) return Json::array();
    const auto firstBest = [&](const char* key, bool highest) {
        std::size_t best = 0;
        for (std::size_t i = 1; i < rows.size(); ++i) {
            const double value = readNumber(jsonAt(rows[i], key));
            const double current = readNumber(jsonAt(rows[best], key));
            // The strict comparison keeps the earlier row on a tie: npv values 5, 9, 9 pick the
            // second row.
            if (highest ? value > current : value < current) best = i;
        }
        return rows[best];
    };
    // One row with self-use is enough to rank by selfUse; with none, that ranking would simply
    // return the first row, so pv is used instead.
    bool anySelfUse = false;
    for (const Json& row : rows) anySelfUse = anySelfUse || readNumber(jsonAt(row, "selfUse")) != 0;
    const auto suggestion = [](const char* goal, const Json& row, const char* reason) {
        return Json::object({{"goal", goal}, {"id", jsonAt(row, "id")}, {"reason", reason}});
    };
    Json suggestions = Json::array();
    // The goals are judged separately, so the same row may be suggested more than once.
    suggestions.push_back(suggestion("Höchster Projektkapitalwert", firstBest("npv", true),
                                     "Größter Kapitalwert vor Finanzierung im geprüften Suchraum."));
    suggestions.push_back(suggestion("Niedrigste Investition", firstBest("invest", false),
                                     "Kleinster vollständiger Anschaffungspreis unter den gewählten Grenzen."));
    suggestions.push_back(suggestion("Höchste Eigenversorgung / Erzeugung",
                                     firstBest(anySelfUse ? "selfUse" : "pv", true),
                                     "Höchste nutzbare Eigenversorgung, bei Volleinspeisung höchste AC-Erzeugung."));
    return suggestions;
}

}  // namespace vantero
