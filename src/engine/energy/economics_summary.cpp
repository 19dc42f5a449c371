/*
 * Builds the fixed economics record for the case that no figures can be worked out: one flag says
 * so, and the result keys still exist for readers.
 */
#include "engine/energy/economics_summary.hpp"

namespace vantero {

Json emptyEconomicsSummary() {
    Json summary = Json::object();
    summary["available"] = false;
    summary["basis"] = "Preise offen";
    summary["rows"] = Json::array();
    for (const char* key :
         {"investTotal", "equity", "loan", "annuity", "paybackYear", "paybackYearProject", "npv", "npvProject", "irr",
          "irrProject", "irrEquity", "lcoe", "totalBenefit", "totalCost", "netBenefit", "netBenefitProject",
          "remainingDebt", "costWithout", "costWith", "costSaving", "avgAnnualBenefit", "co2Total", "annualReturn"}) {
        // Assigning null creates the key.
        summary[key] = nullptr;
    }
    return summary;
}

}  // namespace vantero
