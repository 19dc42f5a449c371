/*
 * Tells from a calculation result which variant the detailed report will take, testing shared
 * supply before prices.
 */
#include "reports/detailed_report_contents.hpp"

#include "engine/energy/price_status.hpp"

namespace vantero {

DetailedReportContents detailedReportContentsOf(const Json& result) {
    if (isPresent(result, "ggv")) return DetailedReportContents::SharedSupply;
    const Json& available = jsonAt(jsonAt(jsonAt(jsonAt(result, "results"), "mittel"), "econ"), "available");
    // Only a JSON true counts as available; a null or the number 1 gives NoPaymentPlan.
    const bool prices = arePricesConfirmed(jsonAt(result, "project")) && available == Json(true);
    return prices ? DetailedReportContents::PaymentPlan : DetailedReportContents::NoPaymentPlan;
}

}  // namespace vantero
