#pragma once
// The evidence behind the figures: the mounting exchange, the loss
// waterfall, the weather-year range and provenance and the module and
// mounting parameters per surface.
#include <string>
#include <vector>

#include "reports/page_frame.hpp"

namespace vantero {

// One waterfall line for paper: label and value, then the bar on its track
// across width (the report's text width when not given).
BlockPtr buildWaterfallRow(const std::string& label, double before, double after, double scale, bool total = false,
                           double width = 0);

// Empty without `mountingExchange` in the project.
std::vector<BlockPtr> mountingExchangeBlocks(ReportContext& context);
// The page groups in their order, each only when its data exist.
std::vector<std::vector<BlockPtr>> yieldAuditPageGroups(ReportContext& context);

void addMountingExchangeSection(ReportBuild& build);
void addYieldAuditSections(ReportBuild& build);

}  // namespace vantero
