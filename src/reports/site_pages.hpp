#pragma once
// The ground site and terrain pages of the detailed report, and the order
// in which the site and layout pages are added.
#include <string>
#include <utility>
#include <vector>

#include "document/json.hpp"
#include "reports/page_frame.hpp"

namespace vantero {

// Label/value rows of the `terrain` of record (a planner section or any
// object with that key).
std::vector<std::pair<std::string, std::string>> terrainReportRows(const Json& record);
std::vector<BlockPtr> groundSitePageBlocks(ReportContext& context);
std::vector<BlockPtr> terrainPageBlocks(ReportContext& context);
// Ground site page (ground projects), terrain page (a planner terrain),
// then the layout overview and detail pages (an adopted layout).
void addSiteAndLayoutPages(ReportBuild& build);

}  // namespace vantero
