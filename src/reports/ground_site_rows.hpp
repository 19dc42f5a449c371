#pragma once
// The label/value rows every document writes for a ground-mounted site.
#include <string>
#include <utility>
#include <vector>

#include "document/json.hpp"

namespace vantero {

using ReportRow = std::pair<std::string, std::string>;

std::vector<ReportRow> groundSiteReportRows(const Json& project);
std::vector<ReportRow> trackerReportRows(const Json& project);
std::vector<ReportRow> agriPvReportRows(const Json& project);

}  // namespace vantero
