#pragma once
// What the detailed customer report of a calculation result holds besides
// its technical pages, as the report chooser promises it.
#include "document/json.hpp"

namespace vantero {

// The shared building supply pages instead of the economics, or the
// economics with or without the payment overview (which needs confirmed and
// available prices of the middle scenario), as the report builds them.
enum class DetailedReportContents { PaymentPlan, NoPaymentPlan, SharedSupply };
DetailedReportContents detailedReportContentsOf(const Json& result);

}  // namespace vantero
