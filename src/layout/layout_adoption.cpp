/*
 * Turns a finished planner layout into the project's own data. Adoption first requires a ready,
 * valid planner whose laid-out roofs lie close together, then writes one electrical surface per
 * roof, or two for east/west mounting, and checks surface, module and power limits. It also stores
 * a planner copy, a roof snapshot of how each area was laid out, and the location derived from the
 * outlines. The input project is only read: everything goes into a copy, which is returned after
 * the last check. Smaller helpers supply names, power figures and refusal sentences.
 */
#include "layout/layout_adoption.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "document/figure_text.hpp"
#include "document/planner_validation.hpp"
#include "document/schema_version.hpp"
#include "layout/planner_copy.hpp"
#include "parks/ground_site.hpp"
#include "layout/roof_validation.hpp"
#include "layout/table_geometry.hpp"
#include "layout/terrain_grid.hpp"

namespace vantero {

namespace {

constexpr double kMaximumSpreadM = 500.0;
constexpr std::size_t kMaximumSurfaces = 20;
constexpr double kMetresPerDegreeLat = 110540.0;
constexpr double kMetresPerDegreeLng = 111320.0;
// A roof within this distance of the project's stored position lies in the
// place chosen for the project, which then keeps its name.
constexpr double kSamePlaceM = 5000.0;

// The static empty list lets callers loop over the returned reference even when the key is missing
// or holds something other than an array.
const Json& listAt(const Json& object, std::string_view key) {
    static const Json empty = Json::array();
    const Json& value = jsonAt(object, key);
    return value.is_array() ? value : empty;
}

bool hasKey(const Json& object, const char* key) { return object.is_object() && object.contains(key); }

// A roof whose result counts zero modules is treated like one without a result and gets neither
// surface nor snapshot entry.
bool isLaidOut(const Json& roof) {
    const Json& result = jsonAt(roof, "result");
    return result.is_object() && readNumber(jsonAt(result, "count")) > 0;
}

// Flat approximation, good for the few kilometres compared here. A degree of longitude shrinks
// with the cosine of the latitude: at 60° north, 0.01° is about 557 m eastward but 1105 m
// northward.
double distanceM(double lat, double lon, double centreLat, double centreLon) {
    const double north = (lat - centreLat) * kMetresPerDegreeLat;
    const double east = (lon - centreLon) * kMetresPerDegreeLng * std::cos(centreLat * 0.017453292519943295);
    return std::sqrt(north * north + east * east);
}

// Adding 0.0 turns a negative zero into plain zero: -0.000001 rounds to -0.0, which could
// otherwise be written with its sign. Five decimals are about one metre of latitude.
double roundTo5(double x) { return std::round(x * 100000.0) / 100000.0 + 0.0; }

std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// Works on a copy of the tracker, so the roof stays as it was; a tracker that is not enabled gets
// a ratio of 0.
Json trackerWithGcr(const Json& roof, const Json& planner) {
    Json tracker = jsonAt(roof, "tracker");
    tracker["gcr"] = isTrackerEnabled(roof) ? groundCoverageRatio(roof, planner) : 0.0;
    return tracker;
}

// side selects one half of an east/west roof and has no effect on other mountings. Each half gets
// its own azimuth and compass name and half of the result: 40 modules with 16 kWp become two
// surfaces of 20 modules and 8 kWp. A tracker is recorded only for roofs that are not east/west.
Json surfaceRecord(const Json& roof, const Json& planner, double wp, int side) {
    const Json& result = jsonAt(roof, "result");
    const bool eastWest = isEastWestMounting(roof);
    Json surface = Json::object();
    if (eastWest) {
        surface["name"] = textOf(jsonAt(roof, "name")) + " · " + compassNameForAzimuth(surfaceAzimuth(roof, side));
    } else {
        surface["name"] = jsonAt(roof, "name");
    }
    if (isPresent(roof, "pvResponse")) surface["pvResponse"] = jsonAt(roof, "pvResponse");
    const Json& kwp = jsonAt(result, "kwp");
    if (eastWest) {
        surface["kwp"] = kwp.is_number() ? readNumber(kwp) / 2.0 : 0.0;
    } else {
        surface["kwp"] = kwp;
    }
    surface["tilt"] = jsonAt(roof, "tilt");
    if (eastWest) {
        surface["azimuth"] = surfaceAzimuth(roof, side);
        surface["modules"] = static_cast<std::int64_t>(readNumber(jsonAt(result, "count"))) / 2;
    } else {
        surface["azimuth"] = jsonAt(roof, "azimuth");
        surface["modules"] = jsonAt(result, "count");
    }
    surface["moduleWp"] = wp;
    if (isPresent(roof, "bifacial")) surface["bifacial"] = jsonAt(roof, "bifacial");
    if (!eastWest && isPresent(roof, "tracker")) surface["tracker"] = trackerWithGcr(roof, planner);
    return surface;
}

Json snapshotEntry(const Json& roof, const Json& planner) {
    const Json& result = jsonAt(roof, "result");
    Json entry = Json::object();
    entry["name"] = jsonAt(roof, "name");
    if (isPresent(roof, "parentRoofId")) {
        // The parent is recorded by name, taken from the first roof whose id matches; without a
        // match the entry has no parent name.
        for (const Json& parent : listAt(planner, "roofs")) {
            if (isDormerOf(parent, roof)) {
                entry["parentRoofName"] = jsonAt(parent, "name");
                break;
            }
        }
    }
    // Written only when the roof holds them, so absent provenance stays absent.
    // checkAdoptedLayoutIsCurrent relies on key presence when it compares entries with older
    // adoptions.
    for (const char* key : {"azimuthSource", "tiltSource", "azimuthConfirmed", "tiltConfirmed", "roofTilt", "dataSource",
                            "dormerKind", "heightConfirmed", "parentClearanceM"}) {
        if (hasKey(roof, key)) entry[key] = jsonAt(roof, key);
    }
    entry["tilt"] = jsonAt(roof, "tilt");
    entry["azimuth"] = jsonAt(roof, "azimuth");
    entry["mounting"] = jsonAt(roof, "mounting");
    if (isPresent(roof, "tracker")) entry["tracker"] = jsonAt(roof, "tracker");
    if (isPresent(roof, "table")) {
        entry["table"] = jsonAt(roof, "table");
        entry["tableCount"] = jsonAt(result, "tableCount");
        entry["lowerEdgeM"] = readNumber(jsonAt(roof, "lowerEdgeM"), 0.15);
        // Base height and table heights are recorded only when the planner has terrain.
        if (isPresent(planner, "terrain")) {
            entry["baseHeightM"] = readNumber(jsonAt(roof, "baseHeightM"), 0.0);
            entry["tableHeights"] = jsonAt(result, "tableHeights");
        }
    }
    if (hasKey(roof, "pairAzimuth")) entry["pairAzimuth"] = jsonAt(roof, "pairAzimuth");
    for (const char* key : {"rowGap", "count", "orientation", "kwp", "areaTrue", "moduleArea"}) {
        entry[key] = jsonAt(result, key);
    }
    const Json& plane = jsonAt(result, "plane");
    if (plane.is_object()) {
        assignEntries(entry, plane);
    }
    return entry;
}

Json roofSnapshot(const Json& planner, const std::vector<const Json*>& laidOut) {
    Json snapshot = Json::object();
    snapshot["spec"] = jsonAt(planner, "spec");
    snapshot["margin"] = jsonAt(planner, "margin");
    snapshot["gap"] = jsonAt(planner, "gap");
    snapshot["snapshot"] = nullptr;
    // Computed from the terrain at adoption, so a later recomputation yields another stamp once
    // the terrain behind it has changed it.
    if (isPresent(planner, "terrain")) snapshot["terrainStamp"] = computeTerrainStamp(jsonAt(planner, "terrain"));
    snapshot["attribution"] = "";
    Json surfaces = Json::array();
    for (const Json* roof : laidOut) surfaces.push_back(snapshotEntry(*roof, planner));
    snapshot["surfaces"] = std::move(surfaces);
    return snapshot;
}

}  // namespace

// Power of one electrical surface, halved for east/west just as surfaceRecord does it; a result
// without a numeric power counts as 0.
double areaSurfaceKwp(const Json& roof) {
    const Json& kwp = jsonAt(jsonAt(roof, "result"), "kwp");
    if (!kwp.is_number()) return 0.0;
    return isEastWestMounting(roof) ? readNumber(kwp) / 2.0 : readNumber(kwp);
}

std::string surfacePowerRefusal(const std::string& surfaceName, double kwp) {
    return "Fläche „" + surfaceName + "“: " + figureWithUnit(kwp, Figure::PeakPowerKwp) +
           "; eine Belegungsfläche trägt höchstens 1.000 kWp. Fläche teilen (höchstens 20 Flächen).";
}

std::string projectModuleRefusal(std::int64_t moduleCount) {
    return "Belegung: " + figureText(static_cast<double>(moduleCount), Figure::Count) +
           " Module; ein Projekt fasst höchstens 5.000 Module. Flächen verkleinern oder den Park auf mehrere "
           "Projekte aufteilen.";
}

// Azimuth 0 is south, 90 west and -90 east, in steps of 45° rounded to the nearest: 200 / 45 =
// 4.44 gives index 4, "Nord".
std::string compassNameForAzimuth(double azimuth) {
    static const std::array<const char*, 8> kNames = {"Süd", "Südwest", "West", "Nordwest",
                                                      "Nord", "Nordost", "Ost",  "Südost"};
    const double step = std::round(azimuth / 45.0);
    // An infinite or NaN azimuth has no index and falls back to south.
    if (!std::isfinite(step)) return kNames[0];
    // Reducing by 8 before the cast keeps even huge azimuths within the integer range.
    const auto index = static_cast<std::int64_t>(std::fmod(step, 8.0));
    // Negative steps are brought into 0 to 7: -90° is step -2, which becomes 6, "Ost".
    return kNames[static_cast<std::size_t>(((index % 8) + 8) % 8)];
}

// The orientation the layout actually chose comes first; before there is a result the planner's
// wish decides, and anything other than landscape counts as portrait.
double tableDepthOfRoof(const Json& roof, const Json& planner) {
    const Json& stored = jsonAt(jsonAt(roof, "result"), "orientation");
    std::string orientation = stored.is_string() ? stored.get<std::string>()
                              : textIs(jsonAt(planner, "orientation"), "landscape") ? "landscape"
                                                                                    : "portrait";
    return TableGeometry(roof, planner, orientation).tableDepth;
}

// The parent must have an id of its own; otherwise a missing id could equal a missing parentRoofId
// and pair unrelated roofs.
bool isDormerOf(const Json& parent, const Json& roof) {
    return isPresent(parent, "id") && jsonEquals(jsonAt(parent, "id"), jsonAt(roof, "parentRoofId"));
}

// The address city comes first. The stored city is kept only if its stored coordinates lie within
// 5 km of the new centre, so a name from elsewhere does not stick to a moved project.
Json adoptedPlaceName(const Json& location, const Json& address, double lat, double lon) {
    if (isPresent(address, "city")) return jsonAt(address, "city");
    const Json& city = jsonAt(location, "city");
    const Json& storedLat = jsonAt(location, "lat");
    const Json& storedLon = jsonAt(location, "lon");
    if (city.is_string() && !city.get_ref<const std::string&>().empty() && storedLat.is_number() &&
        storedLon.is_number() && distanceM(lat, lon, readNumber(storedLat), readNumber(storedLon)) <= kSamePlaceM) {
        return city;
    }
    return Json("Koordinatenstandort");
}

Json adoptLayoutIntoProject(const Json& project, const Json& planner) {
    requireCondition(jsonAt(planner, "layoutReady") == Json(true), "Zuerst Module platzieren.");
    validatePlannerSection(planner);
    checkRoofsDoNotOverlap(planner);

    // These pointers lead into the planner's roofs, so the planner must stay unchanged until the
    // snapshot is built.
    std::vector<const Json*> laidOut;
    for (const Json& roof : listAt(planner, "roofs")) {
        if (isLaidOut(roof)) laidOut.push_back(&roof);
    }
    requireCondition(!laidOut.empty(), "Keine Module platziert.");
    // A ground project's areas are no roofs.
    const bool ground = isGroundProject(project);

    // The centre is the mean of all outline vertices, not of the roofs: an outline with more
    // points pulls it further. It serves the distance checks and becomes the project's location.
    double sumLat = 0.0, sumLon = 0.0;
    std::size_t vertices = 0;
    for (const Json* roof : laidOut) {
        for (const Json& v : listAt(*roof, "polygon")) {
            sumLat += v.is_array() && !v.empty() ? readNumber(v[0]) : 0.0;
            sumLon += v.is_array() && v.size() > 1 ? readNumber(v[1]) : 0.0;
            ++vertices;
        }
    }
    const double centreLat = vertices ? sumLat / static_cast<double>(vertices) : 0.0;
    const double centreLon = vertices ? sumLon / static_cast<double>(vertices) : 0.0;
    for (const Json* roof : laidOut) {
        for (const Json& v : listAt(*roof, "polygon")) {
            const double lat = v.is_array() && !v.empty() ? readNumber(v[0]) : 0.0;
            const double lon = v.is_array() && v.size() > 1 ? readNumber(v[1]) : 0.0;
            // Measured from the common centre, so two vertices on opposite sides may be up to
            // about 1000 m apart.
            requireCondition(distanceM(lat, lon, centreLat, centreLon) <= kMaximumSpreadM,
                             ground ? "Flächen liegen zu weit auseinander." : "Dächer liegen zu weit auseinander.");
        }
    }
    if (isPresent(planner, "address")) {
        const Json& address = jsonAt(planner, "address");
        requireCondition(distanceM(readNumber(jsonAt(address, "lat")), readNumber(jsonAt(address, "lng")), centreLat,
                                   centreLon) <= kMaximumSpreadM,
                         ground ? "Adresse und Flächen passen nicht zusammen."
                                : "Adresse und Dachflächen passen nicht zusammen.");
    }

    // Json values copy deeply; no part of the copy is shared with project.
    Json copy = project.is_object() ? project : Json::object();
    const double wp = readNumber(jsonAt(jsonAt(planner, "spec"), "wp"));
    Json surfaces = Json::array();
    std::int64_t moduleCount = 0;
    for (const Json* roof : laidOut) {
        surfaces.push_back(surfaceRecord(*roof, planner, wp, 0));
        // The limit of 20 counts electrical surfaces, so 11 east/west roofs already make 22 and
        // are refused. The module count below is taken once per roof.
        if (isEastWestMounting(*roof)) surfaces.push_back(surfaceRecord(*roof, planner, wp, 1));
        moduleCount += static_cast<std::int64_t>(readNumber(jsonAt(jsonAt(*roof, "result"), "count")));
    }
    requireCondition(surfaces.size() <= kMaximumSurfaces,
                     ground ? "Höchstens 20 elektrische Teilflächen; jede Ost/West-Fläche benötigt zwei."
                            : "Höchstens 20 elektrische Teilflächen; jedes Ost/West-Dach benötigt zwei.");
    // The document's rules read only the surface's power and count; the
    // refusal names the area and what to do.
    for (const Json& surface : surfaces) {
        const double kwp = readNumber(jsonAt(surface, "kwp"));
        requireCondition(!(kwp > kMaximumSurfaceKwp), surfacePowerRefusal(textOf(jsonAt(surface, "name")), kwp));
    }
    requireCondition(moduleCount <= kMaximumProjectModules, projectModuleRefusal(moduleCount));
    // Only a missing or unusable system section is replaced; other entries of an existing one
    // survive the adoption.
    if (!copy["system"].is_object()) copy["system"] = Json::object();
    copy["system"]["surfaces"] = std::move(surfaces);
    copy["system"]["moduleCount"] = moduleCount;
    copy["system"]["modulePowerWp"] = wp;
    if (isPresent(planner, "maxKwp")) {
        // The tolerance absorbs floating-point rounding, so a layout exactly at the limit passes:
        // 250 modules of 400 Wp are 100 kWp and fit a maximum of 100.
        requireCondition(static_cast<double>(moduleCount) * wp / 1000.0 <= readNumber(jsonAt(planner, "maxKwp")) + 1e-8,
                         "Belegung überschreitet die maximale Anlagenleistung. Erneut platzieren.");
    }
    // The stored planner is the source from which checkAdoptedLayoutIsCurrent later recomputes the
    // layout.
    copy["planner"] = copyPlannerWithoutResults(planner);
    raiseSchemaVersion(copy);
    copy["roof"] = roofSnapshot(planner, laidOut);

    if (!copy["location"].is_object()) copy["location"] = Json::object();
    Json& location = copy["location"];
    location["lat"] = roundTo5(centreLat);
    location["lon"] = roundTo5(centreLon);
    location["mode"] = "custom";
    // Reads the location from project, not from the copy: the copy already has the new
    // coordinates, so its distance to the centre would be almost zero and the old city would
    // always be kept.
    location["city"] = adoptedPlaceName(jsonAt(project, "location"), jsonAt(planner, "address"), centreLat, centreLon);
    return copy;
}

}  // namespace vantero
