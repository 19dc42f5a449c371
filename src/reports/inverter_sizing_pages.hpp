#pragma once
// "Warum diese Wechselrichterleistung?" and "Versorgung bei Netzausfall":
// module power against the common AC limit, what the limit cuts off, and
// what the planned devices allow during a grid outage.
#include <vector>

#include "document/json.hpp"
#include "reports/page_frame.hpp"

namespace vantero {

// The sizing figures of a calculation result (with its `project`): dcKwp,
// acKw, ratio, clippingKwh, clippingFraction, potentialKwh (null when
// unknown), electricalCurrent, dcStorage and the three texts. Reads only.
Json computeInverterSizingFigures(const Json& result);
std::vector<BlockPtr> inverterSizingBlocks(ReportContext& context);
std::vector<BlockPtr> backupPowerBlocks(ReportContext& context);
// The meter cabinet section first, then the sizing page group and, when
// there are backup statements, the backup page group.
void addInverterSizingSection(ReportBuild& build, void (*addMeterCabinet)(ReportBuild&));

}  // namespace vantero
