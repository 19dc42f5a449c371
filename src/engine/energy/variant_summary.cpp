/*
 * Flattens one calculation result into the row that variants are compared by. Whether the result
 * carries a ggv object decides the source of the economics and of the energy shares, so both
 * describe the same supply case. A result without economics is refused before any figure is read.
 */
#include "engine/energy/variant_summary.hpp"

#include "document/format_error.hpp"
#include "engine/energy/ggv_open_items.hpp"
#include "engine/energy/price_status.hpp"
#include "workspace/workspace_variants.hpp"  // projectVariantName

namespace vantero {

namespace {

// a / b, 0 while b is not above 0, so a building without demand gives a
// finite row.
double shareOf(double a, double b) { return b > 0.0 ? a / b : 0.0; }

}  // namespace

Json summarizeVariantForComparison(const std::string& id, const Json& result) {
    const Json& ggv = jsonAt(result, "ggv");
    const bool shared = ggv.is_object();
    const Json& economics =
        shared ? jsonAt(ggv, "financial") : jsonAt(jsonAt(jsonAt(result, "results"), "mittel"), "econ");
    if (!economics.is_object()) {
        // The shared case asks for the reason that fits the project; otherwise the fixed sentence
        // is used.
        throw FormatError(shared ? ggvComparisonRefusal(jsonAt(result, "project")) : kGgvComparisonPricesMissing);
    }

    const Json& project = jsonAt(result, "project");
    const Json& year1 = jsonAt(result, "year1");
    const Json& totals = jsonAt(year1, "totals");
    const Json& battery = jsonAt(project, "battery");
    const double allocated = readNumber(jsonAt(ggv, "allocated"));
    const double demand = readNumber(jsonAt(ggv, "participantDemand"));

    Json row = Json::object();
    row["id"] = id;
    // Needs both: economics marked as available and prices confirmed in the project.
    row["pricesComplete"] = jsonAt(economics, "available") == Json(true) && arePricesConfirmed(project);
    row["name"] = projectVariantName(project);
    row["project"] = project;
    row["kwp"] = jsonAt(result, "kwp");
    // A battery that is switched off counts as 0, even if a size is still stored.
    row["batteryKwh"] = jsonAt(battery, "enabled") == Json(true) ? jsonAt(battery, "usableKwh") : Json(0);
    row["inverterKw"] = jsonAt(jsonAt(project, "system"), "inverterKw");
    row["invest"] = jsonAt(economics, "investTotal");
    row["pv"] = jsonAt(totals, "pv");
    if (shared) {
        // With 30 allocated, a demand of 50 and a yield of 60, autarky is 30 / 50 = 0.6,
        // self-consumption 30 / 60 = 0.5 and the grid import 50 - 30 = 20.
        row["autarky"] = shareOf(allocated, demand);
        row["selfConsumption"] = shareOf(allocated, readNumber(jsonAt(totals, "pv")));
        row["gridImport"] = demand - allocated;
        row["feed"] = jsonAt(ggv, "feed");
    } else {
        row["autarky"] = jsonAt(totals, "autarky");
        row["selfConsumption"] = jsonAt(totals, "selfConsumptionRate");
        row["gridImport"] = jsonAt(totals, "imp");
        row["feed"] = jsonAt(totals, "feed");
    }
    row["npv"] = jsonAt(economics, "npv");
    row["payback"] = jsonAt(economics, "paybackYear");
    row["horizon"] = jsonAt(result, "horizon");
    row["priceBasis"] = jsonAt(jsonAt(project, "economics"), "priceBasis");
    row["monthlyPv"] = jsonAt(jsonAt(year1, "monthly"), "pv");
    row["source"] = jsonAt(jsonAt(project, "location"), "source");
    row["shading"] = jsonAt(result, "shading");
    return row;
}

}  // namespace vantero
