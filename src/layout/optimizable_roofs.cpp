/*
 * Picks the roofs a layout search may vary. The project type is read once and decides whether
 * tables or the flat and eastWest mountings qualify; roofs that are no array give an empty list.
 */
#include "layout/optimizable_roofs.hpp"

#include "document/schema_version.hpp"

namespace vantero {

std::vector<std::size_t> optimizableRoofIndices(const Json& planner, const Json& project) {
    std::vector<std::size_t> indices;
    const Json& roofs = jsonAt(planner, "roofs");
    if (!roofs.is_array()) return indices;
    const bool ground = isGroundProject(project);
    for (std::size_t i = 0; i < roofs.size(); ++i) {
        const Json& mounting = jsonAt(roofs[i], "mounting");
        const bool fits = ground ? roofHasTable(roofs[i]) : textIs(mounting, "flat") || textIs(mounting, "eastWest");
        if (fits) indices.push_back(i);
    }
    return indices;
}

}  // namespace vantero
