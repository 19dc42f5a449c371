#pragma once
// How the figures were made: the model and data-source block, the rear-side
// yield of bifacial modules and the site weather with the shading comparison.
#include <string>
#include <vector>

#include "reports/page_frame.hpp"

namespace vantero {

// The weather source named in the model text, made once per build.
std::string reportWeatherSourceText(const Json& project);
// "Modell & Datengrundlagen": one kept-together column block.
BlockPtr buildModelAndDataBlock(ReportContext& context, const std::string& weatherSource);

// Empty without `bifacial` in the result.
std::vector<BlockPtr> bifacialBlocks(ReportContext& context);
// Empty without a stored weather dataset and without `shading`.
std::vector<BlockPtr> siteDataAndShadingBlocks(ReportContext& context);

void addBifacialSection(ReportBuild& build);
void addSiteDataAndShadingSection(ReportBuild& build);

}  // namespace vantero
