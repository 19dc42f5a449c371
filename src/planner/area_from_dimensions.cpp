/*
 * Turns measured width, length, tilt and azimuth into an area record and adds it to the planner.
 * The dialog state is filled with start values, previewed and submitted as a record here;
 * areaFitsPlanner tries that record against the planner without changing it, and
 * applyAreaFromDimensions stores and commits it. Roofs and ground areas share one rectangle
 * construction, but a ground area takes over only the polygon from it. In the two dialog steps a
 * FormatError becomes the state's error sentence, while applyAreaFromDimensions lets it through to
 * the caller.
 */
#include "planner/area_from_dimensions.hpp"

#include <cmath>
#include <numbers>

#include "document/format_error.hpp"
#include "document/german_number.hpp"
#include "document/schema_version.hpp"
#include "forms/cost_texts.hpp"
#include "geodata/site_coordinates.hpp"
#include "layout/polygon_geometry.hpp"
#include "layout/roof_face.hpp"
#include "layout/roof_validation.hpp"
#include "parks/ground_site.hpp"
#include "planner/planner_map_scene.hpp"
#include "planner/planner_screen_state.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

// Flat scale for small rectangles. The longitude value holds at the equator and is multiplied by
// the cosine of the latitude: at 60 degrees that is 0.5, so one degree counts as 55660 m.
constexpr double kMetresPerDegreeLat = 110540.0;
constexpr double kMetresPerDegreeLng = 111320.0;

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string nameOf(const Json& record) {
    const Json& name = jsonAt(record, "name");
    return name.is_string() ? name.get<std::string>() : std::string();
}

}  // namespace

Json newGroundAreaFromPolygon(const Json& polygon, const std::string& name) {
    RoofFaceOptions options;
    options.name = name;
    options.tilt = Json(25);
    options.azimuth = Json(0);
    options.mounting = "ground";
    Json area = newRoofFace(polygon, options);
    area["rowGap"] = 3.0;
    area["baseHeightM"] = 0.0;
    area["lowerEdgeM"] = 0.8;
    area["table"] = defaultTableGrid();
    area["tiltSource"] = "mounting";
    area["azimuthSource"] = "mounting";
    area["tiltConfirmed"] = false;
    area["azimuthConfirmed"] = false;
    return area;
}

Json buildAreaFromDimensions(const std::optional<LatLng>& centre, const std::string& name, bool measureInRoofPlane,
                             double azimuth, double length, double tilt, double width) {
    requireCondition(centre.has_value(), "Mittelpunkt erforderlich.");
    validateSiteCoordinates(centre->lat, centre->lng);
    requireNumberInRange(Json(width), "Breite an der Traufe", Json(0.2), Json(500.0));
    requireNumberInRange(Json(length), "Länge Traufe–First", Json(0.2), Json(500.0));
    requireNumberInRange(Json(tilt), "Dachneigung", Json(0.0), Json(85.0));
    requireNumberInRange(Json(azimuth), "Ausrichtung", Json(-180.0), Json(180.0));
    // The limit counts the name before trimming, so blanks at its ends use up part of the 120.
    requireTextMaxLength(Json(name), "Dachname", 120);
    const std::string cleanName = trimmed(name);
    requireCondition(!cleanName.empty(), "Dachname erforderlich.");

    const double cosLat = std::cos(radians(centre->lat));
    const double a = radians(azimuth);
    // Unit vectors in metres east and north: e runs along the eave, u points uphill. Azimuth 0
    // gives e = (1, 0) and u = (0, 1), so the face looks south; azimuth 90 gives e = (0, -1) and u
    // = (1, 0), so it looks west.
    const double ex = std::cos(a), ey = -std::sin(a);
    const double ux = std::sin(a), uy = std::cos(a);
    // A length measured on the slope is longer than its plan: 6 m at a tilt of 35 degrees covers
    // about 4.91 m on the map. A length from the plan is used unchanged.
    const double planLength = measureInRoofPlane ? length * std::cos(radians(tilt)) : length;
    Json corners = Json::array();
    // s steps along the eave and r uphill. The order matters: the first two corners both have r =
    // -0.5, which makes edge 0 the downhill edge that eaveEdge names below.
    for (const auto& [s, r] : {std::pair{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}}) {
        const double x = width * s * ex + planLength * r * ux;
        const double y = width * s * ey + planLength * r * uy;
        // Corners are stored as latitude, then longitude, so the north offset y comes before the
        // east offset x.
        corners.push_back(
            Json::array({y / kMetresPerDegreeLat + centre->lat, x / (cosLat * kMetresPerDegreeLng) + centre->lng}));
    }
    RoofFaceOptions options;
    options.name = cleanName;
    options.tilt = Json(tilt);
    options.azimuth = Json(azimuth);
    Json roof = newRoofFace(corners, options);
    roof["tiltSource"] = "manual";
    roof["azimuthSource"] = "manual";
    roof["tiltConfirmed"] = true;
    roof["azimuthConfirmed"] = true;
    roof["mounting"] = "pitched";
    roof["eaveEdge"] = 0;
    roof["dataSource"] = measureInRoofPlane ? "Manuelle Maßeingabe (Dachebene); Maße und Lage vor Ort prüfen."
                                            : "Manuelle Maßeingabe (Grundriss); Maße und Lage vor Ort prüfen.";
    return roof;
}

std::string areaSurfaceWord(bool ground) { return ground ? "Freifläche" : "Dachfläche"; }

AreaFromDimensionsDialogState initAreaFromDimensionsState(LatLng centre, const std::string& name, bool ground) {
    AreaFromDimensionsDialogState state;
    state.ground = ground;
    state.name = name;
    // Only a roof can be measured along its slope. A ground area also starts without width and
    // length, so preview and submit yield nothing until both are entered.
    state.measureInRoofPlane = !ground;
    if (!ground) {
        state.width = 10.0;
        state.length = 6.0;
    }
    state.tilt = ground ? 25.0 : 35.0;
    state.centreLat = centre.lat;
    state.centreLng = centre.lng;
    return state;
}

std::optional<std::string> describeAreaPreview(const AreaFromDimensionsDialogState& state) {
    if (!state.width || !state.length || !state.tilt) return std::nullopt;
    // Written as a negated conjunction so that a NaN, which fails every comparison, also gives no
    // preview. The upper tilt bound keeps the cosine used as divisor below well above zero.
    if (!(*state.width > 0.0 && *state.length > 0.0 && *state.tilt >= 0.0 && *state.tilt <= 85.0)) return std::nullopt;
    const double plane = *state.width * *state.length;
    if (state.ground) return "Grundstücksfläche: " + formatGermanNumber(plane, 2) + " m²";
    const double c = std::cos(radians(*state.tilt));
    // With 10 m by 6 m at 35 degrees, the product of 60 m² is the roof area when measured on the
    // slope, and the plan is about 49.15 m². When measured on the plan, 60 m² is the plan and the
    // roof about 73.25 m².
    const double roofArea = state.measureInRoofPlane ? plane : plane / c;
    const double planArea = state.measureInRoofPlane ? plane * c : plane;
    return "Dachfläche: " + formatGermanNumber(roofArea, 2) + " m² · Grundriss: " + formatGermanNumber(planArea, 2) +
           " m²";
}

std::optional<Json> submitAreaFromDimensions(AreaFromDimensionsDialogState& state) {
    state.errorAtCentre = false;
    try {
        // Must come first, because the lines below dereference these optionals.
        requireCondition(state.width && state.length && state.tilt && state.azimuth && state.centreLat &&
                             state.centreLng,
                         kDimensionsMissing);
        // The tilt of a ground area belongs to its modules, not to the terrain. Zero makes the
        // cosine 1, so the entered length is kept whichever way it was measured.
        const double tilt = state.ground ? 0.0 : *state.tilt;
        Json record = buildAreaFromDimensions(LatLng{*state.centreLat, *state.centreLng}, state.name,
                                              state.measureInRoofPlane, *state.azimuth, *state.length, tilt,
                                              *state.width);
        if (state.ground) {
            // buildAreaFromDimensions saw only the zero tilt, so the entered one is checked here,
            // under its own label.
            requireNumberInRange(Json(*state.tilt), "Modulneigung", Json(0.0), Json(85.0));
            // The roof record has served to check the input and compute the corners; the ground
            // record replaces it, and the entered angles then overwrite the default 25 and 0.
            record = newGroundAreaFromPolygon(record["polygon"], state.name);
            record["tilt"] = *state.tilt;
            record["azimuth"] = *state.azimuth;
            record["dataSource"] = "Manuelle Maßeingabe im horizontalen Grundriss; Maße und Lage vor Ort prüfen.";
        }
        state.error.reset();
        return record;
    } catch (const FormatError& error) {
        state.error = error.what();
        return std::nullopt;
    }
}

Json plannerWithArea(const Json& planner, const Json& area) {
    // Counts the areas before the new one: with 19 present the twentieth is accepted, with 20
    // present the call throws.
    requireCondition(jsonAt(planner, "roofs").size() < 20, "Höchstens 20 Flächen.");
    // The checks run on a copy, so a throw leaves the caller's planner as it was.
    Json copy = deepCopyJson(planner);
    if (!copy["roofs"].is_array()) copy["roofs"] = Json::array();
    copy["roofs"].push_back(area);
    checkRoofsDoNotOverlap(copy);
    return copy;
}

bool areaFitsPlanner(AreaFromDimensionsDialogState& state, const Json& planner, const Json& area) {
    state.errorAtCentre = false;
    // An overlap is said in the dialog's words: the centre or the sizes move
    // the rectangle, there are no drawn edges to mend.
    const Json& roofs = jsonAt(planner, "roofs");
    for (std::size_t i = 0; roofs.is_array() && i < roofs.size(); ++i) {
        if (!polygonsOverlap(jsonAt(area, "polygon"), jsonAt(roofs[i], "polygon"))) continue;
        state.error = "„" + nameOf(area) + "“ überlappt „" + nameOf(roofs[i]) +
                      "“. Mittelpunkt verschieben oder Maße verkleinern.";
        state.errorAtCentre = true;
        return false;
    }
    try {
        // A trial run whose result is dropped: it applies the limit on the number of areas and the
        // planner's own overlap check, so the dialog hears the same refusals that
        // applyAreaFromDimensions would throw.
        plannerWithArea(planner, area);
    } catch (const FormatError& error) {
        state.error = error.what();
        return false;
    }
    state.error.reset();
    return true;
}

LatLng areaFromDimensionsCentre(PlannerScreenState& state, std::optional<LatLng> mapCentre) {
    // A map centre is used only once the map is ready; until then the project's location decides.
    if (state.mapReady && mapCentre) return *mapCentre;
    const Json& location = jsonAt(state.controller().project(), "location");
    return {readNumber(jsonAt(location, "lat"), 51.2), readNumber(jsonAt(location, "lon"), 9.5)};
}

std::string proposedAreaName(PlannerScreenState& state) {
    return describeSurfaceKind(state.controller().project()) + " " +
           std::to_string(jsonAt(state.planner, "roofs").size() + 1);
}

void applyAreaFromDimensions(PlannerScreenState& state, const Json& area, std::int64_t revision) {
    requireCondition(state.controller().editRevision() == revision,
                     "Projekt wurde verändert. Maßeingabe erneut öffnen.");
    // The revision check and this call are the steps that can refuse, and both stand before the
    // first change to the state. The assignment happens only after plannerWithArea has returned.
    state.planner = plannerWithArea(state.planner, area);
    // The new area was appended, so it has the last index: the third area is selected as 2. The
    // point, module selection and modes of the earlier editing are cleared with it.
    state.selected = static_cast<std::int64_t>(state.planner["roofs"].size()) - 1;
    state.obstacle = false;
    state.point.reset();
    state.selectedModules.clear();
    state.measureMode = false;
    state.moduleMode = false;
    const LatLng centre = polygonCentroid(jsonAt(area, "polygon"));
    state.planner["center"] = Json{{"lat", centre.lat}, {"lng", centre.lng}};
    state.plannerMessage =
        describeSurfaceKind(state.controller().project()) + " aus Maßen angelegt. Lage prüfen, dann Module platzieren.";
    // Comes last, so that the commit finds the area, the selection, the centre and the message
    // already in place.
    commitPlannerEdit(state);
}

}  // namespace vantero
