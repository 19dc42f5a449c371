#pragma once
// The detailed report's plant pages: "Anlage und Verbrauch", "Energie im
// Jahresverlauf" and "Anschluss & Phasenvergleich".
#include <vector>

#include "reports/page_frame.hpp"

namespace vantero {

std::vector<BlockPtr> plantAndConsumptionBlocks(ReportContext& context);
std::vector<BlockPtr> annualEnergyBlocks(ReportContext& context);
// Empty without phase comparison in the result and for non-balcony plants.
std::vector<BlockPtr> connectionAndPhaseBlocks(ReportContext& context);

void addPlantAndConsumptionSection(ReportBuild& build);
void addAnnualEnergySection(ReportBuild& build);
void addConnectionAndPhaseSection(ReportBuild& build);

// The three public pages the connection section links to, label and address.
struct ReportWebLink {
    const char* label;
    const char* uri;
};
const std::vector<ReportWebLink>& balconySourceLinks();

}  // namespace vantero
