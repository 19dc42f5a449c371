/*
 * Turns the modules chosen for one roof into its JSON result record. Count and power follow from
 * the module list, the two areas from the roof polygon measured once on the map and once in the
 * roof plane, and the corner lists from sending each plane rectangle through the frame and the
 * projection. Tables are not passed in but read off the module order, so the list must keep the
 * modules of one table together, beginning with the one whose u and v are the table's origin.
 */
#include "layout/layout_result.hpp"

#include <cmath>
#include <cstdint>

#include "layout/polygon_geometry.hpp"

namespace vantero {

namespace {

Json roundedRect(const PlaneRect& r) {
    return Json::array({roundToMillimetre(r.u), roundToMillimetre(r.v), roundToMillimetre(r.width),
                        roundToMillimetre(r.depth)});
}

Json roundedPolygon(const std::vector<Point2>& points) {
    Json out = Json::array();
    for (const Point2& p : points) out.push_back(Json::array({roundToMillimetre(p.x), roundToMillimetre(p.y)}));
    return out;
}

}  // namespace

Json assembleLayoutResult(const RoofLayoutSetup& setup, const Json& roof, const Json& planner,
                          const LayoutChoice& choice) {
    const std::size_t count = choice.modules.size();
    const int unit = modulesPerLayoutUnit(roof);
    const Json& spec = jsonAt(planner, "spec");
    const TableGeometry table(roof, planner, choice.orientation);

    Json result = Json::object();
    result["count"] = static_cast<std::int64_t>(count);
    // Integer division drops an incomplete table: 25 modules at 2 per table give 12. The check on
    // unit also prevents a division by zero.
    if (setup.hasTable) result["tableCount"] = static_cast<std::int64_t>(unit > 0 ? count / unit : 0);
    if (setup.flatLying) result["rowGap"] = choice.rowGap;
    result["orientation"] = choice.orientation;
    // The module rating is divided by 1000 to get kWp: 24 modules of 450 give 10.8.
    result["kwp"] = static_cast<double>(count) * readNumber(jsonAt(spec, "wp")) / 1000.0;

    const Json& polygon = jsonAt(roof, "polygon");
    const std::vector<Point2> local = projectPolygon(setup.projection, polygon);
    // The sign of the area depends on the winding of the polygon, so only its absolute value is
    // used.
    double areaMap = std::fabs(signedPolygonArea(local));
    double areaTrue = std::fabs(signedPolygonArea(setup.plane));
    for (const Json& dormer : dormersOf(roof, planner)) {
        std::vector<Point2> d = projectPolygon(setup.projection, jsonAt(dormer, "polygon"));
        areaMap -= std::fabs(signedPolygonArea(d));
        // The points are overwritten in place, so the map area must be subtracted before this step
        // and the true area after it.
        for (Point2& p : d) p = setup.frame.toRoofPlane(p);
        areaTrue -= std::fabs(signedPolygonArea(d));
    }
    result["areaMap"] = areaMap;
    result["areaTrue"] = areaTrue;
    result["moduleArea"] =
        static_cast<double>(count) * readNumber(jsonAt(spec, "w")) * readNumber(jsonAt(spec, "h"));

    Json latlngs = Json::array();
    Json modules = Json::array();
    for (const PlaneRect& r : choice.modules) {
        // The corners come from the unrounded rectangle; millimetre rounding applies only to the
        // plane copy. Both lists grow together, so the same index means the same module.
        latlngs.push_back(moduleCornersLatLng(setup.frame, setup.projection, r));
        modules.push_back(roundedRect(r));
    }
    result["latlngs"] = std::move(latlngs);

    Json plane = Json::object();
    if (setup.hasTable) {
        Json tableLatlngs = Json::array();
        Json tables = Json::array();
        const std::size_t step = static_cast<std::size_t>(unit > 0 ? unit : 1);
        // The bound i + step <= count leaves out a trailing partial table: with 25 modules and
        // step 2 the last start is 22.
        for (std::size_t i = 0; i + step <= count; i += step) {
            const PlaneRect footprint{choice.modules[i].u, choice.modules[i].v, table.tableWidth, table.tableDepth};
            tableLatlngs.push_back(moduleCornersLatLng(setup.frame, setup.projection, footprint));
            tables.push_back(roundedRect(footprint));
        }
        result["tableLatlngs"] = std::move(tableLatlngs);
        plane["tables"] = std::move(tables);
    }
    plane["polygon"] = roundedPolygon(setup.plane);
    plane["modules"] = std::move(modules);
    Json obstacles = Json::array();
    for (const PlaneObstacle& o : setup.obstacles) obstacles.push_back(roundedPolygon(o.polygon));
    plane["obstacles"] = std::move(obstacles);
    result["plane"] = std::move(plane);
    return result;
}

}  // namespace vantero
