/*
 * Checks which surfaces optimizableRoofIndices offers for a given installation type: flat and
 * east-west roofs for "rooftop", the ground area with tables for "ground". The results are
 * positions in the planner's roof list and not ids, and the list is empty when no surface fits.
 */
#include <gtest/gtest.h>

#include "layout/optimizable_roofs.hpp"
#include "planner_fixture.hpp"

namespace vantero {
namespace {

TEST(OptimizableRoofs, FlatAndEastWestRoofsOrGroundAreasWithTables) {
    Json planner = test::basePlanner();
    planner["roofs"].push_back(test::southRoof("a", 10, 6));
    planner["roofs"].push_back(test::southRoof("b", 10, 6, "flat", 12, 20));
    planner["roofs"].push_back(test::southRoof("c", 10, 6, "eastWest", 10, 40));
    planner["roofs"].push_back(test::withTable(test::southRoof("d", 10, 6, "ground", 25, 60), 4, 2));
    const Json rooftop = Json{{"system", {{"installationType", "rooftop"}}}};
    const Json ground = Json{{"system", {{"installationType", "ground"}}}};
    EXPECT_EQ(optimizableRoofIndices(planner, rooftop), (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(optimizableRoofIndices(planner, ground), (std::vector<std::size_t>{3}));
    // Removes the ground area by its position, leaving three roofs that do not count for a ground
    // installation.
    planner["roofs"].erase(3);
    EXPECT_TRUE(optimizableRoofIndices(planner, ground).empty());
}

}  // namespace
}  // namespace vantero
