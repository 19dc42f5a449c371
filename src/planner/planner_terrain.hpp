#pragma once
// The terrain model in the planner: taking over the terrain dialog's
// answer, removing the model, and the table heights the layout gave each
// module table on it.
#include <cstdint>
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

class PlannerScreenState;

inline constexpr const char* kTerrainOutdated = "Projekt inzwischen verändert. Gelände erneut öffnen.";
inline constexpr const char* kTerrainAdopted = "Gelände übernommen. Module erneut platzieren und Tischhöhen prüfen.";

// The terrain record becomes the planner's, with the 3D shading switched
// on; revision is the edit revision from when the dialog opened. Throws
// and changes nothing on a refusal.
void adoptTerrainAnswer(PlannerScreenState& state, const Json& terrain, std::int64_t revision);
// "Höhenmodell entfernen".
void removeTerrain(PlannerScreenState& state);
// True when every area of the planner carries module tables.
bool allAreasHaveTables(const Json& planner);

// The texts of the dialog "Tischhöhen im Gelände".
struct TableHeightsSection {
    std::string name;
    // "T<k>", ground min–max, lower edge, clearance min–max.
    std::vector<std::vector<std::string>> rows;
};
struct TableHeightsContent {
    std::string intro;
    std::vector<TableHeightsSection> sections;
    std::string closing;
};
inline constexpr const char* kTableHeightsHeader[4] = {"Tisch", "Gelände min.–max.", "Unterkante",
                                                      "Bodenabstand min.–max."};
TableHeightsContent tableHeightsContent(const Json& planner);

}  // namespace vantero
