#pragma once
// The short customer report: the plant at a glance, the layout and the next
// step, three page groups a customer reads in a few minutes.
#include <string>
#include <vector>

#include "reports/page_frame.hpp"

namespace vantero {

// The open points in their order, each text once at its first place.
std::vector<std::string> shortReportOpenChecks(ReportContext& context);

std::vector<BlockPtr> shortReportGlanceBlocks(ReportContext& context, BlockPtr logo);
// Empty without an adopted layout and without a roof plan.
std::vector<BlockPtr> shortReportLayoutBlocks(ReportContext& context);
std::vector<BlockPtr> shortReportNextStepBlocks(ReportContext& context);

// The solar share bar across the text width: teal for the share s (0 … 1),
// grey for the rest, each part weighted in whole ten-thousandths (at least 1).
BlockPtr solarShareBar(double share);

// Two or three page groups into the build; logo may be null.
void addShortCustomerReport(ReportBuild& build, BlockPtr logo);

}  // namespace vantero
