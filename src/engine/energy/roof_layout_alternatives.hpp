#pragma once
// Other ways to fill the roofs of the site planner (the three module
// orientations and reduced fillings of each) and the ranking rules with
// which the layout variant search picks one variant per goal.
#include <cstdint>
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

// Laid-out planner sections: the current planner recomputed first, then per
// orientation ("auto", "portrait", "landscape") the full layout and its
// fillings reduced to 85 %, 70 % and by one to six modules; duplicates by
// layoutSignature and candidates without any module left out; at most 28.
// The input is not changed; a layout refusal ends the generation.
Json generateRoofLayoutAlternatives(const Json& planner);

// unit × ⌊count × fraction / unit⌋ in double precision as written: whole
// pairs or tables of a reduced filling (69 × (63 / 69) keeps 62).
std::int64_t keptModuleCount(std::int64_t count, double fraction, std::int64_t unit);

enum class LayoutSearchKind { General, FlatRoof, GroundTables };

// The candidates the choices are ranked among: only the "geprüft" ones when
// any exists (checked then true), else all; in their order.
Json rankableLayoutCandidates(const Json& records, bool& checked);

// One copy per offered goal of its first candidate, with goal and detail,
// in the fixed goal order. Equal candidates keep their order. candidates
// must not be empty.
Json rankLayoutChoices(const Json& candidates, LayoutSearchKind kind, bool hasCosts);

// Sum over the roofs of the distinct module rows (v written with three
// decimals).
int countModuleRows(const Json& planner);
// Sum of result.tableCount over the roofs; absent counts 0.
double countPlannerTables(const Json& planner);
// Sum over the roofs of result.count × tableCosts[mounting]; non-numbers 0.
double tableMountingCost(const Json& planner, const Json& tableCosts);
// Every roof carries table settings.
bool everyRoofHasTable(const Json& planner);
// Reasons of rejected string designs as one text.
std::string joinRejectionReasons(const Json& rejected);
// East-west pairs are represented by their east-facing side: a ≥ 0 → a − 180.
double eastWestPairAzimuth(double azimuthDeg);
// Edge indices of a closed polygon (edge i from point i to i + 1), longest
// first; equal lengths keep their order.
std::vector<std::size_t> edgesByLength(const std::vector<double>& lengths);

}  // namespace vantero
