#pragma once
// Small report pieces several pages share: the project with the current
// installer, the price test, the park storage, the installation type, the
// offer basis line and the monthly energy chart.
#include <optional>
#include <string>
#include <vector>

#include "document/json.hpp"
#include "reports/page_model.hpp"
#include "reports/report_context.hpp"

namespace vantero {

// A new top-level copy of the project whose `installer` is the profile.
Json withCurrentInstaller(const Json& project, const Json& companyProfile);
bool areReportPricesAvailable(ReportContext& context);
std::optional<Json> parkMarketStorage(ReportContext& context);
std::string installationTypeLabel(const Json& project);
// Empty, or one paragraph naming the active quote the figures rest on.
std::vector<BlockPtr> offerBasisLines(ReportContext& context);
// The monthly energy chart as a vector drawing across the text width with
// its legend. Throws the chart's FormatError for unusable monthly values.
BlockPtr monthlyEnergyChartBlock(ReportContext& context);

}  // namespace vantero
