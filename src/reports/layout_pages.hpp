#pragma once
// The layout overview page and one detail page per adopted surface.
#include <string>
#include <vector>

#include "document/json.hpp"
#include "reports/page_frame.hpp"
#include "reports/page_model.hpp"
#include "reports/report_context.hpp"

namespace vantero {

// "4 × 2 Module · einseitig" / "… je Seite · paarweise".
std::string describeMountingTable(const Json& surface);
// The context's roof view, built from the project on first use (may be none).
const std::optional<Json>& reportRoofView(ReportContext& context);
std::vector<BlockPtr> layoutOverviewBlocks(ReportContext& context);
std::vector<BlockPtr> surfaceDetailBlocks(ReportContext& context, std::size_t surfaceIndex);
// The overview and every detail page, each its own page group.
void addLayoutPages(ReportBuild& build);

}  // namespace vantero
