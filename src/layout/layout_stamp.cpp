/*
 * Collects the inputs of a roof's layout into one JSON value and returns its fingerprint. Roof,
 * planner settings, obstacle polygons and dormer clearances each form a part, and a field left out
 * here cannot change the stamp.
 */
#include "layout/layout_stamp.hpp"

#include "layout/table_geometry.hpp"

namespace vantero {

namespace {

bool hasKey(const Json& object, const char* key) { return object.is_object() && object.contains(key); }

}  // namespace

std::string computeLayoutStamp(const Json& roof, const Json& planner) {
    Json roofPart = Json::object();
    for (const char* key : {"polygon", "tilt", "azimuth", "mounting", "rowGap"}) roofPart[key] = jsonAt(roof, key);
    // Optional fields enter only when they exist, so a roof without them has the same stamp as if
    // the field were unknown here.
    if (hasKey(roof, "pairAzimuth")) roofPart["pairAzimuth"] = jsonAt(roof, "pairAzimuth");
    if (isPresent(roof, "table")) roofPart["table"] = jsonAt(roof, "table");
    // Only the enabled flag counts; other tracker settings may change without changing the stamp.
    if (isPresent(roof, "tracker")) roofPart["tracker"] = Json{{"enabled", jsonAt(jsonAt(roof, "tracker"), "enabled")}};

    Json plannerPart = Json::object();
    for (const char* key : {"spec", "margin", "gap", "orientation"}) plannerPart[key] = jsonAt(planner, key);
    if (hasKey(planner, "layoutVersion")) plannerPart["layoutVersion"] = jsonAt(planner, "layoutVersion");

    Json obstacles = Json::array();
    for (const RoofObstacleRef& ref : roofObstacleRefs(roof, planner)) obstacles.push_back(*ref.polygon);

    Json stamped = Json::object();
    stamped["roof"] = std::move(roofPart);
    stamped["planner"] = std::move(plannerPart);
    stamped["obstacles"] = std::move(obstacles);
    const Json dormers = dormersOf(roof, planner);
    if (!dormers.empty()) {
        Json clearances = Json::array();
        for (const Json& dormer : dormers) {
            const Json& value = jsonAt(dormer, "parentClearanceM");
            // A dormer without a numeric clearance is stamped as 0.3, the same as one that states
            // 0.3.
            clearances.push_back(value.is_number() ? value : Json(0.3));
        }
        stamped["dormerClearance"] = std::move(clearances);
    }
    return fingerprint(stamped);
}

}  // namespace vantero
