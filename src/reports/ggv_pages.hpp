#pragma once
// The shared building supply form of the detailed report: supply and
// allocation, operator and participants, assumptions and implementation.
#include <vector>

#include "reports/page_frame.hpp"

namespace vantero {

// The published law text of § 42b EnWG the implementation page links to.
inline constexpr const char* kEnwg42bUri = "https://www.gesetze-im-internet.de/enwg_2005/__42b.html";

std::vector<BlockPtr> ggvSupplyBlocks(ReportContext& context);
std::vector<BlockPtr> ggvOperatorBlocks(ReportContext& context);
std::vector<BlockPtr> ggvImplementationBlocks(ReportContext& context);

void addGgvSupplySection(ReportBuild& build);
void addGgvOperatorSection(ReportBuild& build);
void addGgvImplementationSection(ReportBuild& build);

}  // namespace vantero
