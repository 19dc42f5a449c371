#pragma once
// "Ihr vorhandener Zählerschrank": what the planned plant means for the
// existing meter cabinet, for the detailed report and the electrician plan.
#include <string>
#include <vector>

#include "document/json.hpp"
#include "reports/page_frame.hpp"

namespace vantero {

// The explanatory paragraphs of the cabinet assessment; independent of any
// report state, so other documents print the same list.
std::vector<std::string> meterCabinetReportParagraphs(const Json& project);
std::vector<BlockPtr> meterCabinetBlocks(ReportContext& context);
// One page group, or nothing when the electrician plan is out of scope.
void addMeterCabinetSection(ReportBuild& build);

}  // namespace vantero
