/*
 * Moves or removes one outline vertex in the planner JSON and updates what depends on it:
 * azimuths, edge numbers, dormer checks and the layout. The plain functions edit in place. The
 * checked ones call them directly when there is no dormer; otherwise they edit and validate a deep
 * copy, which replaces the planner only if nothing throws.
 */
#include "planner/vertex_edits.hpp"

#include <string>

#include "document/format_error.hpp"
#include "layout/planner_layout.hpp"
#include "layout/polygon_geometry.hpp"
#include "layout/roof_validation.hpp"
#include "planner/planner_roof_edits.hpp"

namespace vantero {

namespace {

// Vertices up to 2 mm apart count as the same corner.
constexpr double kSharedVertexM = 0.002;

// Points into the planner's own list, so the result is valid only while that list keeps its
// elements in place. Null for a bad index or an entry that is not an object.
Json* itemAt(Json& planner, bool obstacle, std::size_t index) {
    Json& list = planner[obstacle ? "obstacles" : "roofs"];
    if (!list.is_array() || index >= list.size() || !list[index].is_object()) return nullptr;
    return &list[index];
}

// Two missing values are not equal here, so roofs without a group never count as one group.
bool sameText(const Json& a, const Json& b) { return a.is_string() && b.is_string() && a == b; }

// Dormer faces on or beside the edited roof must be checked again.
void resetDormerHeightChecks(Json& planner, const Json& item) {
    const Json& id = jsonAt(item, "id");
    const Json& group = jsonAt(item, "roofGroup");
    for (Json& roof : planner["roofs"]) {
        if (!roof.is_object() || !isPresent(roof, "dormerKind")) continue;
        if (&roof == &item || sameText(jsonAt(roof, "parentRoofId"), id) || sameText(jsonAt(roof, "roofGroup"), group))
            roof["heightConfirmed"] = false;
    }
}

std::size_t edgeValue(const Json& edge) {
    return edge.is_number_integer() ? edge.get<std::size_t>() : static_cast<std::size_t>(readNumber(edge));
}

}  // namespace

bool plannerHoldsDormer(const Json& planner) {
    const Json& roofs = jsonAt(planner, "roofs");
    if (!roofs.is_array()) return false;
    for (const Json& roof : roofs)
        if (isPresent(roof, "parentRoofId")) return true;
    return false;
}

void setPolygonVertex(Json& planner, bool obstacle, std::size_t index, std::size_t k, const Json& position) {
    Json* item = itemAt(planner, obstacle, index);
    if (!item) return;
    Json& polygon = (*item)["polygon"];
    if (!polygon.is_array() || k >= polygon.size()) return;
    // Copied before the overwrite, because the neighbours are matched against the old place.
    const Json oldPosition = polygon[k];
    polygon[k] = position;
    if (!obstacle) {
        recomputeAzimuthFromEdges(*item);
        resetDormerHeightChecks(planner, *item);
        const Json& group = jsonAt(*item, "roofGroup");
        if (group.is_string()) {
            // With the projection centred on the old corner, a vertex's local length is its
            // distance from it: 1.5 mm away moves along, 3 mm away stays.
            const LocalProjection projection = projectionAtPoint(oldPosition);
            for (Json& roof : planner["roofs"]) {
                if (&roof == item || !sameText(jsonAt(roof, "roofGroup"), group)) continue;
                Json& other = roof["polygon"];
                if (!other.is_array()) continue;
                bool moved = false;
                for (Json& vertex : other) {
                    if (pointLength(projectToLocal(projection, vertex)) <= kSharedVertexM) {
                        vertex = position;
                        moved = true;
                    }
                }
                if (moved) recomputeAzimuthFromEdges(roof);
            }
        }
    }
    invalidateLayout(planner);
}

void removePolygonVertex(Json& planner, bool obstacle, std::size_t index, std::size_t k) {
    Json* item = itemAt(planner, obstacle, index);
    if (!item) return;
    Json& polygon = (*item)["polygon"];
    if (!polygon.is_array() || k >= polygon.size()) return;
    // Tested before the first change, so a refused removal leaves the outline and its edges as
    // they were.
    requireCondition(polygon.size() > 3, kTooFewVertices);
    // The count before the removal; the stored edge numbers still refer to it.
    const std::size_t n = polygon.size();
    polygon.erase(polygon.begin() + static_cast<std::ptrdiff_t>(k));
    if (!obstacle) {
        Json& roof = *item;
        if (roof.contains("mountingSettings") && roof["mountingSettings"].is_object()) {
            for (auto& [kind, settings] : roof["mountingSettings"].items()) {
                (void)kind;
                if (!settings.is_object()) continue;
                // These edges are dropped whichever vertex goes, not renumbered like the roof's
                // own below.
                settings.erase("eaveEdge");
                settings.erase("ridgeEdge");
                settings["azimuthConfirmed"] = false;
            }
        }
        for (const char* key : {"eaveEdge", "ridgeEdge"}) {
            if (!isPresent(roof, key)) continue;
            const std::size_t e = edgeValue(roof[key]);
            // Edge e joins vertices e and e + 1, wrapping at the end: with n = 5, edge 4 joins 4
            // and 0, so removing either one drops it.
            if (k == e || k == (e + 1) % n) {
                roof.erase(key);
                roof["azimuthSource"] = "manual";
                roof["azimuthConfirmed"] = false;
                // A copy, not a reference: the loop erases roofGroup from this roof as well, while
                // the remaining roofs are still compared with it.
                const Json group = jsonAt(roof, "roofGroup");
                if (group.is_string()) {
                    for (Json& other : planner["roofs"])
                        if (other.is_object() && sameText(jsonAt(other, "roofGroup"), group)) other.erase("roofGroup");
                }
            } else if (k < e) {
                // Later vertices move down by one: removing vertex 1 turns edge 3 into edge 2.
                // Edges before k keep their number.
                roof[key] = static_cast<std::int64_t>(e - 1);
            }
        }
        recomputeAzimuthFromEdges(roof);
        resetDormerHeightChecks(planner, roof);
    }
    invalidateLayout(planner);
}

void moveVertexChecked(Json& planner, bool obstacle, std::size_t index, std::size_t k, const Json& position) {
    if (!plannerHoldsDormer(planner)) {
        setPolygonVertex(planner, obstacle, index, k, position);
        return;
    }
    Json copy = deepCopyJson(planner);
    setPolygonVertex(copy, obstacle, index, k, position);
    for (const Json& roof : copy["roofs"]) validateRoofPolygon(jsonAt(roof, "polygon"));
    checkRoofsDoNotOverlap(copy);
    // Reached only when no check has thrown. The whole document is replaced, so references into
    // the old one must not be used afterwards.
    planner = std::move(copy);
}

void removeVertexChecked(Json& planner, bool obstacle, std::size_t index, std::size_t k) {
    if (!plannerHoldsDormer(planner)) {
        removePolygonVertex(planner, obstacle, index, k);
        return;
    }
    Json copy = deepCopyJson(planner);
    removePolygonVertex(copy, obstacle, index, k);
    checkRoofsDoNotOverlap(copy);
    planner = std::move(copy);
}

}  // namespace vantero
