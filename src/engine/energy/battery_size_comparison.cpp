/*
 * Calculates a project once per candidate storage size and reports how each size differs from the
 * one without storage. compareBatterySizes first settles whether the run is priced, then checks
 * the options, builds a variant for each and validates them all. The sizes are then computed side
 * by side, and each result is reduced to a row: a summary with economics when all prices are
 * there, an energy-only row otherwise. Sorting by size comes before the differences and the best
 * picks, because the picks settle ties by row order.
 */
#include "engine/energy/battery_size_comparison.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/project_document.hpp"
#include "engine/energy/battery_size_variant.hpp"
#include "engine/energy/calculation_engine.hpp"
#include "engine/energy/calculation_pipeline.hpp"
#include "engine/energy/energy_balance.hpp"
#include "engine/energy/price_status.hpp"
#include "engine/energy/variant_summary.hpp"
#include "engine/parallel/study_loop.hpp"
#include "workspace/workspace_variants.hpp"  // projectVariantName

namespace vantero {

namespace {

bool isTrue(const Json& value) { return value == Json(true); }

// The money value of the first year's energy flows: the building's savings
// and feed revenue with a shared supply, else the avoided import against
// the remunerated feed-in.
double energyValueOf(const Json& result, const Json& variant) {
    const Json& rows = jsonAt(jsonAt(jsonAt(result, "ggv"), "financial"), "rows");
    if (rows.is_array() && !rows.empty()) {
        return readNumber(jsonAt(rows[0], "savings")) + readNumber(jsonAt(rows[0], "feedRevenue"));
    }
    const Json& totals = jsonAt(jsonAt(result, "year1"), "totals");
    const double price = readNumber(jsonAt(jsonAt(variant, "economics"), "electricityPrice"));
    const double tariff = readNumber(jsonAt(result, "feedInTariff"));
    const Json main = mainScenarioOnly(jsonAt(variant, "scenarios"));
    const double negativeShare = main.empty() ? 0.0 : readNumber(jsonAt(main[0], "negPriceShare"));
    // Import counts as a cost, so the result can be negative and gains its meaning against another
    // size. With 2000 imported at price 30, 5000 fed in at tariff 8 and a negative share of 0.1,
    // it is -600 + 400 · 0.9 = -240.
    return -readNumber(jsonAt(totals, "imp")) * price / 100.0 +
           readNumber(jsonAt(totals, "feed")) * tariff / 100.0 * (1.0 - negativeShare);
}

// The row of an energy-only calculation: no economics.
Json unpricedRow(const std::string& id, const Json& variant, const Json& option, const Json& result) {
    const Json& totals = jsonAt(jsonAt(result, "year1"), "totals");
    Json row = Json::object();
    row["id"] = id;
    row["name"] = projectVariantName(variant);
    // Sorting and the search for the reference read this key, so both work without economics too.
    row["batteryKwh"] = jsonAt(option, "capacity");
    row["autarky"] = jsonAt(totals, "autarky");
    row["gridImport"] = jsonAt(totals, "imp");
    row["feed"] = jsonAt(totals, "feed");
    row["pv"] = jsonAt(totals, "pv");
    row["invest"] = nullptr;
    row["npv"] = nullptr;
    row["payback"] = nullptr;
    return row;
}

void checkOptions(const Json& options) {
    const std::size_t count = options.is_array() ? options.size() : 0;
    // Anything but an array counts as zero options and is refused here, so the loops below only
    // walk a real list.
    requireCondition(count >= 2 && count <= 8, kStorageSizeCount);
    std::size_t references = 0;
    for (const Json& option : options) {
        if (jsonEquals(jsonAt(option, "capacity"), Json(0))) ++references;
    }
    // compareBatterySizes dereferences the row with capacity 0 without a further test and relies
    // on this.
    requireCondition(references == 1, kOneStorageFreeReference);
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t j = i + 1; j < count; ++j) {
            requireCondition(!jsonEquals(jsonAt(options[i], "capacity"), jsonAt(options[j], "capacity")),
                             kStorageSizeTwice);
        }
    }
}

void checkVariant(const ProjectDocumentService& documents, const Json& variant) {
    documents.validateProjectDocument(variant, true);
    const Json& roofs = jsonAt(jsonAt(variant, "planner"), "roofs");
    requireCondition(!(roofs.is_array() && !roofs.empty()) || isPresent(variant, "roof"), kAdoptRoofLayoutFirst);
}

// The first highest value by key, walking the sorted rows: on equal values
// the smaller storage stays.
Json bestBy(const Json& rows, const char* key) {
    const Json* best = nullptr;
    for (const Json& row : rows) {
        if (best == nullptr || readNumber(jsonAt(row, key)) > readNumber(jsonAt(*best, key))) best = &row;
    }
    return best != nullptr ? jsonAt(*best, "id") : Json();
}

}  // namespace

Json compareBatterySizes(Json input, const PlanningProgress& progress, const CancelCheck& checkCancelled) {
    // Taken out first: inserting a missing key would move the other entries.
    const auto data = std::make_shared<const Json>(input.is_object() && input.contains("data") ? std::move(input["data"])
                                                                                                : Json());
    // Both references point into input, so it must not be changed from here on.
    const Json& project = jsonAt(input, "project");
    const Json& options = jsonAt(input, "options");
    const bool ggv = isTrue(jsonAt(jsonAt(project, "ggv"), "enabled"));

    // One missing cost or replacement cost makes the entire comparison energy-only, so priced and
    // unpriced rows are not mixed. From here the flag can only fall, and it is final before the
    // loop starts.
    bool hasCosts = arePricesConfirmed(project);
    if (options.is_array()) {
        for (const Json& option : options) {
            hasCosts = hasCosts && !jsonAt(option, "cost").is_null() && !jsonAt(option, "replacementCost").is_null();
        }
    }
    requireCondition(!ggv || hasCosts, kGgvStorageComparisonPrices);
    checkOptions(options);

    std::vector<Json> variants;
    variants.reserve(options.size());
    // All variants are built with the same flag; the next line may still lower it when a finished
    // variant lacks confirmed prices.
    for (const Json& option : options) variants.push_back(buildBatterySizeVariant(project, option, !hasCosts));
    for (const Json& variant : variants) hasCosts = hasCosts && arePricesConfirmed(variant);
    requireCondition(!ggv || hasCosts, kGgvStorageComparisonVariantPrices);

    const Json& installer = jsonAt(project, "installer");
    const ProjectDocumentService documents(data, installer.is_object() ? installer : Json::object());
    for (const Json& variant : variants) checkVariant(documents, variant);

    const CalculationEngine engine(data);
    EnergyBalanceOptions energyOnly;
    energyOnly.energyOnly = true;
    // The sizes are calculated side by side, each into its own row; the
    // progress counts them in input order.
    std::vector<Json> computed(variants.size());
    StudyLoop loop(checkCancelled);
    loop.run(
        variants.size(),
        [&](std::size_t i) {
            // The id is the input position and lets a row be traced back after sorting: capacities
            // 10, 0 and 5 get ids 0, 1 and 2 and end up in the order 1, 2, 0.
            const std::string id = std::to_string(i);
            const Json& option = options[i];
            const Json result = hasCosts ? calculateProject(data, variants[i], nullptr, loop.check())
                                         : calculateEnergyBalance(engine, variants[i], energyOnly);
            Json row = hasCosts ? summarizeVariantForComparison(id, result) : unpricedRow(id, variants[i], option, result);
            row["option"] = option;
            row["energyValue"] = energyValueOf(result, variants[i]);
            // Filled once the reference is known; set now for the key order.
            row["deltaNpv"] = nullptr;
            row["deltaImport"] = nullptr;
            row["deltaEnergyValue"] = nullptr;
            // The cost entered for this option, not a difference worked out against the reference;
            // null when none was entered.
            row["deltaCost"] = jsonAt(option, "cost");
            // Each run writes only its own element of a vector sized beforehand, so the parallel
            // runs need no lock for it.
            computed[i] = std::move(row);
        },
        [&](std::size_t i) {
            if (progress) progress(Json{{"tested", i + 1}, {"total", variants.size()}});
        });
    Json rows = Json::array();
    for (Json& row : computed) rows.push_back(std::move(row));

    std::stable_sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) {
        return readNumber(jsonAt(a, "batteryKwh")) < readNumber(jsonAt(b, "batteryKwh"));
    });
    const Json* reference = nullptr;
    for (const Json& row : rows) {
        if (readNumber(jsonAt(row, "batteryKwh")) == 0.0) {
            reference = &row;
            break;
        }
    }
    // One row has capacity 0 (checked above); its figures are read before
    // any row is changed.
    const double referenceNpv = readNumber(jsonAt(*reference, "npv"));
    const double referenceImport = readNumber(jsonAt(*reference, "gridImport"));
    const double referenceValue = readNumber(jsonAt(*reference, "energyValue"));
    for (Json& row : rows) {
        // Without prices the null set in the loop stays.
        if (hasCosts) row["deltaNpv"] = readNumber(jsonAt(row, "npv")) - referenceNpv;
        // Subtracted the other way round from the other two, so that an improvement is positive in
        // all of them: imports of 3000 for the reference and 1800 for the row give 1200, and
        // energy values of -500 and -240 give 260.
        row["deltaImport"] = referenceImport - readNumber(jsonAt(row, "gridImport"));
        row["deltaEnergyValue"] = readNumber(jsonAt(row, "energyValue")) - referenceValue;
    }

    // Both picks are ids and have to be taken before rows is moved into the result; an unpriced
    // run reports null as its best value.
    Json bestValue = hasCosts ? bestBy(rows, "npv") : Json();
    Json bestAutarky = bestBy(rows, "autarky");
    Json result = Json::object();
    result["rows"] = std::move(rows);
    result["hasCosts"] = hasCosts;
    result["bestValue"] = std::move(bestValue);
    result["bestAutarky"] = std::move(bestAutarky);
    return result;
}

}  // namespace vantero
