#pragma once
// The detailed report's money pages: economics or open prices, the three
// scenarios with the storage comparison, the payment overview and the
// product and cost list.
#include <vector>

#include "reports/page_frame.hpp"

namespace vantero {

std::vector<BlockPtr> economicsBlocks(ReportContext& context);
std::vector<BlockPtr> openPricesBlocks(ReportContext& context);
// weatherSource: the report's weather source text for the model block.
std::vector<BlockPtr> scenarioComparisonBlocks(ReportContext& context, const std::string& weatherSource);
std::vector<BlockPtr> paymentOverviewBlocks(ReportContext& context);
// Empty when the project has no offer items.
std::vector<BlockPtr> productsAndCostsBlocks(ReportContext& context);

// Price × quantity rounded to whole cents, halves away from zero.
double offerLineTotal(const Json& item);

void addEconomicsSection(ReportBuild& build);
void addOpenPricesSection(ReportBuild& build);
void addScenarioComparisonSection(ReportBuild& build, const std::string& weatherSource);
void addPaymentOverviewSection(ReportBuild& build);
void addProductsAndCostsSection(ReportBuild& build);

}  // namespace vantero
