#pragma once
// The yield uncertainty section (P50/P90) and the calculation basis with
// the interval balance of the first year.
#include <vector>

#include "reports/page_frame.hpp"

namespace vantero {

// Empty when the result holds no uncertainty record.
std::vector<BlockPtr> uncertaintyBlocks(ReportContext& context);
// Empty when the result holds no calculation model.
std::vector<BlockPtr> calculationBasisBlocks(ReportContext& context);

// The uncertainty page group, then the calculation basis page group, each
// only when its record exists.
void addUncertaintyAndCalculationBasisPages(ReportBuild& build);

}  // namespace vantero
