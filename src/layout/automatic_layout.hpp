#pragma once
// The automatic grid of one roof: layout units on a regular grid in the
// roof plane, a bounded set of grid offsets and orientations tried, the
// candidate with the most modules kept.
#include <vector>

#include "document/json.hpp"
#include "layout/roof_layout_setup.hpp"

namespace vantero {

enum class PlaneAxis { u, v };

// Offsets in [0, pitch) along one axis: six evenly spaced ones, from layout
// version 2 also offsets aligned with the margin and the first 8 obstacles;
// 8 kept on large areas, else 14.
std::vector<double> gridPhaseCandidates(const RoofLayoutSetup& setup, const OrientationMeasures& measures,
                                        double layoutVersion, double min, double max, double size, double pitch,
                                        PlaneAxis axis);

// Whether the layout unit with lower corner (u, v) keeps the margin inside
// the roof and the clearance of every obstacle.
bool unitFits(const RoofLayoutSetup& setup, const OrientationMeasures& measures, double u, double v);

// Module rectangles of the row at v whose first unit starts at minU + offset.
void placeRow(const RoofLayoutSetup& setup, const OrientationMeasures& measures, double v, double offset,
              std::vector<PlaneRect>& out);

// The best candidate over orientations and offsets; ties go to what was
// tried first.
LayoutChoice automaticLayout(const RoofLayoutSetup& setup, const Json& roof, const Json& planner);

}  // namespace vantero
