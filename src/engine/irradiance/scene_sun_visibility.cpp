/*
 * Turns the dialog state's planner, day and hour into a sun vector, a new scene under that sun and
 * one sunlit share per module face. The site coordinates come from the first corner of the first
 * roof and stay 0, 0 when there is none. Scene and shares are computed in locals and moved into
 * the state together at the end.
 */
#include "engine/irradiance/scene_sun_visibility.hpp"

#include "engine/irradiance/sun_position.hpp"
#include "engine/irradiance/sunlit_share.hpp"

namespace vantero {

void Scene3dHitList::clear() {
    faces.clear();
    // The single 0 keeps starts one entry longer than faces even when the list is empty.
    starts.assign(1, 0);
    points.clear();
}

void buildSceneAndSunVisibility(Scene3dViewDialogState& state) {
    double lat = 0.0;
    double lng = 0.0;
    const Json& roofs = jsonAt(state.planner, "roofs");
    if (roofs.is_array() && !roofs.empty()) {
        const Json& polygon = jsonAt(roofs[0], "polygon");
        if (polygon.is_array() && !polygon.empty() && polygon[0].is_array()) {
            const Json& first = polygon[0];
            if (first.size() > 0) lat = readNumber(first[0]);
            if (first.size() > 1) lng = readNumber(first[1]);
        }
    }
    state.sunVector = viewSunVector(state.dayOfYear, lat, lng, state.clockHour);

    auto scene = std::make_shared<ShadingScene>();
    buildShadingScene(*scene, state.planner, state.sunVector);
    std::vector<double> shares;
    shares.reserve(scene->moduleFaces.size());
    const RayDirection sunRay(state.sunVector);
    for (std::size_t k = 0; k < scene->moduleFaces.size(); ++k) {
        shares.push_back(moduleSunFraction(*scene, scene->moduleFace(k), sunRay));
    }
    state.scene = std::move(scene);
    state.moduleShares = std::move(shares);
}

}  // namespace vantero
