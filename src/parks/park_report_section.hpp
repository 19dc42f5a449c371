#pragma once
// The park section "Elektrische Infrastruktur & Vermarktung" of the
// detailed customer report, for ground parks only.
#include <vector>

#include "document/json.hpp"
#include "reports/page_model.hpp"
#include "reports/report_context.hpp"

namespace vantero {

// The blocks of the section, its heading first.
std::vector<BlockPtr> buildParkInfrastructureReportSection(const Json& project, ReportContext& context,
                                                           const Json& mainEconomics, const Json& firstYearTotals);

}  // namespace vantero
