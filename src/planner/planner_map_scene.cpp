/*
 * Turns the planner's working copy and the screen's selection into plain drawing data for the map,
 * and also supplies the camera start, the source notices and the takeover of imported geodata.
 * buildPlannerMapScene collects shapes, lines, handles and labels according to the current mode;
 * its coordinates come through toMapCoordinates, which gives an empty list for a value that is no
 * array. The notices are derived from source texts found in roofs and building candidates.
 * noteTileFailure and adoptImportedGeodata write to the screen state, the latter only after the
 * merged planner has passed its checks.
 */
#include "planner/planner_map_scene.hpp"

#include <algorithm>
#include <cmath>

#include "document/format_error.hpp"
#include "document/german_number.hpp"
#include "document/planner_validation.hpp"
#include "geodata/site_boundary_import.hpp"
#include "layout/polygon_geometry.hpp"
#include "layout/roof_validation.hpp"
#include "layout/table_geometry.hpp"
#include "planner/planner_drawing.hpp"
#include "planner/planner_screen_state.hpp"
#include "planner/string_colors.hpp"
#include "reports/layout_surface_texts.hpp"
#include "workspace/files.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

constexpr double kMinZoom = 5.0;
constexpr double kMaxZoom = 22.0;

// Has no outline of its own: the edges of a draft are drawn by the scene's draftLine.
const MapShapeStyle kDraftStyle{kSelectionColour, 0.2, "", 0.0};

bool isList(const Json& value) { return value.is_array(); }

// The mean of the corners, not the centre of the area: latitudes 48.0, 48.0 and 48.3 give 48.1, so
// a side with many corners pulls the point towards itself. An empty list divides by 1 instead of
// 0.
LatLng vertexMean(const std::vector<LatLng>& points) {
    LatLng sum;
    for (const LatLng& p : points) {
        sum.lat += p.lat;
        sum.lng += p.lng;
    }
    const double n = points.empty() ? 1.0 : static_cast<double>(points.size());
    return {sum.lat / n, sum.lng / n};
}

// The first string of the surface that holds the module, or null.
const Json* stringOfModule(const Json& strings, std::int64_t surfaceIndex, std::size_t module) {
    for (const Json& record : strings) {
        // Compared with the running number of the surfaces that hold modules, as counted in
        // buildPlannerMapScene, not with the position in the roofs list.
        const Json& roofIndex = jsonAt(record, "roofIndex");
        if (!roofIndex.is_number() || readNumber(roofIndex) != static_cast<double>(surfaceIndex)) continue;
        const Json& indices = jsonAt(record, "moduleIndices");
        if (!isList(indices)) continue;
        for (const Json& index : indices)
            if (index.is_number() && readNumber(index) == static_cast<double>(module)) return &record;
    }
    return nullptr;
}

// The first key that holds a text wins, even an empty one, so source counts only where dataSource
// is no text.
std::string sourceText(const Json& entry) {
    for (const char* key : {"dataSource", "source"}) {
        const Json& value = jsonAt(entry, key);
        if (value.is_string()) return value.get<std::string>();
    }
    return {};
}

// The sources of all entries joined with single blanks.
void appendSource(std::string& joined, const Json& entry) {
    // The blank keeps two neighbouring texts from forming a match together: "LG" followed by "L"
    // must not read as "LGL" in describeGeodataNotice.
    if (!joined.empty()) joined += ' ';
    joined += sourceText(entry);
}

}  // namespace

LatLng pointToMapCoordinate(const Json& point) { return readLatLng(point); }

// Each point keeps its index, on which the vertex handles rely when they name a corner by its
// number.
std::vector<LatLng> toMapCoordinates(const Json& points) {
    std::vector<LatLng> out;
    if (!isList(points)) return out;
    out.reserve(points.size());
    for (const Json& point : points) out.push_back(readLatLng(point));
    return out;
}

std::vector<LatLng> roofPolygonCoordinates(const Json& roof) { return toMapCoordinates(jsonAt(roof, "polygon")); }

LatLng polygonCentroid(const Json& polygon) { return vertexMean(toMapCoordinates(polygon)); }

// The tilt is shown in whole degrees, so 32.4 appears as 32°; a missing or infinite one becomes a
// dash.
std::string describeRoofLabel(const Json& roof) {
    const Json& tilt = jsonAt(roof, "tilt");
    const bool finite = tilt.is_number() && std::isfinite(readNumber(tilt));
    return describeTableAzimuth(roof) + " · " + (finite ? formatGermanNumber(readNumber(tilt), 0) : "–") + "°";
}

// Shapes are appended in a fixed order: building candidates, obstacles, each roof followed by its
// own modules, and last the draft. Missing lists are passed over, so a planner without roofs or
// obstacles still gives a scene.
PlannerMapScene buildPlannerMapScene(PlannerScreenState& state) {
    PlannerMapScene scene;
    const Json& planner = state.planner;
    const Json& roofs = jsonAt(planner, "roofs");
    const Json& obstacles = jsonAt(planner, "obstacles");
    // Only a true boolean counts; a missing flag or another type means that no modules are shown.
    const bool layoutReady = jsonAt(planner, "layoutReady") == Json(true);
    const bool drawing = state.drawing.has_value();

    if (isList(state.buildingCandidates)) {
        for (const Json& candidate : state.buildingCandidates) {
            // Candidates are compared by content, so two equal ones would both appear as chosen.
            const bool chosen = state.selectedBuilding && jsonEquals(*state.selectedBuilding, candidate);
            const MapShapeStyle style{chosen ? kSelectionColour : "", 0.35, kSelectionColour, 1.5};
            const Json& faces = jsonAt(candidate, "roofs");
            // A candidate with roof faces is drawn face by face in one common style, so choosing
            // it highlights them all; without faces its own outline stands in.
            if (isList(faces) && !faces.empty()) {
                for (const Json& face : faces) scene.shapes.push_back({toMapCoordinates(jsonAt(face, "polygon")), style, {}, {}});
            } else {
                scene.shapes.push_back({toMapCoordinates(jsonAt(candidate, "polygon")), style, {}, {}});
            }
        }
    }
    if (isList(obstacles)) {
        for (std::size_t i = 0; i < obstacles.size(); ++i) {
            // Roofs and obstacles share the index in selected, and the obstacle flag tells which
            // list it refers to. The roofs below test the opposite, so the same index never
            // highlights both.
            const bool chosen = state.obstacle && state.selected == static_cast<std::int64_t>(i);
            scene.shapes.push_back({toMapCoordinates(jsonAt(obstacles[i], "polygon")),
                                    {"#F44336", 0.4, chosen ? kSelectionColour : "#F44336", 2.0},
                                    {},
                                    {}});
        }
    }
    const Json strings = layoutReady ? selectedStringDesigns(state.controller().project()) : Json::array();
    // Counts only roofs with at least one module: module counts of 12, 0 and 8 make the third roof
    // surface 1 although its list index is 2. Looking up strings by the list index would colour
    // the wrong modules.
    std::int64_t surfaceIndex = 0;
    if (isList(roofs)) {
        for (std::size_t i = 0; i < roofs.size(); ++i) {
            const Json& roof = roofs[i];
            const bool chosen = !state.obstacle && state.selected == static_cast<std::int64_t>(i);
            const bool dormer = isPresent(roof, "dormerKind");
            scene.shapes.push_back({toMapCoordinates(jsonAt(roof, "polygon")),
                                    {dormer ? "#7357B8" : "#007AFF", dormer ? 0.3 : 0.18,
                                     chosen ? kSelectionColour : "#FFFFFF", 2.5},
                                    {},
                                    {}});
            const Json& result = jsonAt(roof, "result");
            const std::int64_t thisSurface = surfaceIndex;
            if (readNumber(jsonAt(result, "count")) > 0) ++surfaceIndex;
            // Skipped only after the outline was added and the surface counted, so the roof itself
            // stays visible while drawing or without a finished layout.
            if (drawing || !layoutReady || !result.is_object()) continue;
            const Json& quads = jsonAt(result, "latlngs");
            if (!isList(quads)) continue;
            const bool pickable = state.moduleMode && chosen;
            for (std::size_t m = 0; m < quads.size(); ++m) {
                MapShapeStyle style{"#101214", 1.0, "#62676C", 0.6};
                // A picked module shows the selection colour even when it belongs to a string;
                // modules without either keep the default outline.
                if (pickable && state.selectedModules.count(static_cast<std::int64_t>(m))) {
                    style.outline = kSelectionColour;
                    style.outlineWidth = 2.5;
                } else if (const Json* record = stringOfModule(strings, thisSurface, m)) {
                    style.outline = stringColorHex(*record);
                    style.outlineWidth = 1.5;
                }
                std::vector<LatLng> corners = toMapCoordinates(quads[m]);
                // Copied here before the next line moves the corners away. That shape also carries
                // roof and module index, which the other shapes leave empty, so a module can be
                // traced back from its shape.
                scene.modules.push_back({corners, isModuleLandscape(result, m)});
                scene.shapes.push_back({std::move(corners), style, i, m});
            }
        }
    }
    const std::vector<LatLng> draft = toMapCoordinates(state.draft);
    // A draft grows with its points: one gives a handle, two a line, three a filled area.
    if (draft.size() >= 3) scene.shapes.push_back({draft, kDraftStyle, {}, {}});

    const std::vector<LatLng> measure = toMapCoordinates(state.measurePoints);
    if (measure.size() == 2) scene.measureLine = MapSceneLine{measure, kSelectionColour, 4.0};
    if (draft.size() >= 2) scene.draftLine = MapSceneLine{draft, kSelectionColour, 2.0};

    // Handles belong either to the drawn points or to the corners of the selected item, never to
    // both; picking modules and measuring show none.
    if (drawing) {
        for (std::size_t k = 0; k < draft.size(); ++k) scene.handles.push_back({draft[k], k, true, false});
    } else if (!state.moduleMode && !state.measureMode) {
        if (const Json* item = selectedPlannerItem(state)) {
            const std::vector<LatLng> vertices = toMapCoordinates(jsonAt(*item, "polygon"));
            for (std::size_t k = 0; k < vertices.size(); ++k)
                scene.handles.push_back({vertices[k], k, false, state.point == static_cast<std::int64_t>(k)});
        }
    }
    if (!drawing && !state.moduleMode && !state.measureMode && isList(roofs)) {
        for (const Json& roof : roofs) {
            const std::vector<LatLng> outline = toMapCoordinates(jsonAt(roof, "polygon"));
            if (outline.empty()) continue;
            // The azimuth is turned by half a circle and not wrapped: -90 is passed on as 90, 0 as
            // 180 and 180 as 360.
            scene.labels.push_back({vertexMean(outline), isEastWestMounting(roof),
                                    readNumber(jsonAt(roof, "azimuth")) + 180.0, describeRoofLabel(roof)});
        }
    }
    const char* letters[] = {"A", "B"};
    // The second bound keeps k within the two letters should there be more points.
    for (std::size_t k = 0; k < measure.size() && k < 2; ++k) scene.measureMarkers.push_back({measure[k], letters[k]});
    return scene;
}

// The planner's own centre comes first, then the project's location, then fixed coordinates for
// each value the location lacks. The two objects name the longitude differently, "lng" in the
// centre and "lon" in the location.
MapCameraStart initialPlannerCamera(const Json& planner, const Json& project) {
    const Json& centre = jsonAt(planner, "center");
    const Json& location = jsonAt(project, "location");
    MapCameraStart start;
    if (centre.is_object()) {
        start.centre = {readNumber(jsonAt(centre, "lat")), readNumber(jsonAt(centre, "lng"))};
    } else {
        start.centre = {readNumber(jsonAt(location, "lat"), 51.2), readNumber(jsonAt(location, "lon"), 9.5)};
    }
    // The wide view is used only when neither a centre nor a latitude of the location is known;
    // either of them is enough for the close view.
    start.zoom = !centre.is_object() && !isPresent(location, "lat") ? 6.0 : 20.0;
    return start;
}

// A step beyond the range stops at its end: zoom 21.5 and step 1 give 22.
double steppedMapZoom(double zoom, int step) { return std::clamp(zoom + step, kMinZoom, kMaxZoom); }

// The three fixed keys are answered before mapSources is looked at. Among the entries the first
// with the key decides, and it gives an empty notice when its attribution is no text.
std::string describeMapSourceNotice(const std::string& backgroundKey, const Json& mapSources) {
    if (backgroundKey == "esri") return "Luftbild: Esri, Maxar, Earthstar Geographics";
    if (backgroundKey == "osm") return "© OpenStreetMap-Mitwirkende";
    if (backgroundKey == "none") return "Zeichenfläche ohne Kartenhintergrund";
    if (isList(mapSources)) {
        for (const Json& entry : mapSources) {
            if (!textIs(jsonAt(entry, "key"), backgroundKey)) continue;
            const Json& attr = jsonAt(entry, "attr");
            return attr.is_string() ? attr.get<std::string>() : std::string();
        }
    }
    return {};
}

// All source texts are joined first and then searched for name parts, so a notice appears at most
// once and in a fixed order, however many roofs share the source.
std::string describeGeodataNotice(const Json& planner, const Json& buildingCandidates) {
    std::string joined;
    bool outline = false;
    bool osmValues = false;
    const Json& roofs = jsonAt(planner, "roofs");
    if (isList(roofs)) {
        for (const Json& roof : roofs) {
            appendSource(joined, roof);
            // A roof can owe just its azimuth or tilt to OpenStreetMap, which its source text need
            // not mention, so these two fields call for the notice too.
            osmValues = osmValues || textIs(jsonAt(roof, "azimuthSource"), "osm") || textIs(jsonAt(roof, "tiltSource"), "osm");
        }
    }
    if (isList(buildingCandidates)) {
        for (const Json& candidate : buildingCandidates) {
            appendSource(joined, candidate);
            // A candidate without roofs calls for the building notice even when it has no source
            // text.
            outline = outline || !isPresent(candidate, "roofs");
        }
    }
    std::vector<std::string> notices;
    if (joined.find("LGL") != std::string::npos)
        notices.push_back("LGL BW · https://www.lgl-bw.de · dl-de/by-2-0 · bearbeitet");
    if (joined.find("NRW") != std::string::npos) notices.push_back("Geobasis NRW · dl-de/zero-2-0");
    if (joined.find("OpenStreetMap") != std::string::npos || outline || osmValues)
        notices.push_back("Gebäude: © OpenStreetMap-Mitwirkende");
    std::string text;
    for (const std::string& notice : notices) {
        if (!text.empty()) text += " · ";
        text += notice;
    }
    return text;
}

// Many tiles can fail in a row: only the first failure sets the message, redraws and returns true,
// until another message has replaced the notice.
bool noteTileFailure(PlannerScreenState& state) {
    if (state.plannerMessage == kTileFailureNotice || !state.view().stillShown()) return false;
    state.plannerMessage = kTileFailureNotice;
    state.view().redraw();
    return true;
}

// Imported roofs and obstacles are added behind the existing ones, and nothing is replaced. The
// merge happens on a copy, so an import refused by the checks leaves the planner as it was.
void adoptImportedGeodata(PlannerScreenState& state, std::int64_t revision, const std::string& filePath,
                          const Json& geodata) {
    WorkspaceController& controller = state.controller();
    // Checked before anything is touched: an edit since the caller noted the revision ends the
    // import here.
    requireCondition(controller.editRevision() == revision,
                     "Projekt inzwischen verändert. Geodatenimport erneut öffnen.");
    Json copy = deepCopyJson(state.planner);
    for (const char* key : {"roofs", "obstacles"}) {
        if (!copy[key].is_array()) copy[key] = Json::array();
        const Json& imported = jsonAt(geodata, key);
        if (!isList(imported)) continue;
        for (const Json& entry : imported) copy[key].push_back(entry);
    }
    // Both checks see the merged lists, so imported roofs are also tested against those already
    // drawn.
    validatePlannerSection(copy);
    checkRoofsDoNotOverlap(copy);
    state.planner = std::move(copy);
    Json& project = controller.project();
    if (textIs(jsonAt(jsonAt(project, "groundSite"), "source"), "")) project["groundSite"]["source"] = pathBaseName(filePath);
    // The site read from the file is where the project stands, as an
    // adopted address would say: the overview's next step follows it.
    locateProjectAtImportedSite(project, controller.referenceData(), geodata);
    // Selects the first roof of the merged list, which is an older one if the planner already had
    // roofs. The selected corner is cleared because its number belonged to the item selected
    // before.
    state.selected = 0;
    state.obstacle = false;
    state.point.reset();
    state.plannerMessage = "Geodaten übernommen. Quellenstand, Grenzen und Nutzungszuordnung unter Projekt prüfen.";
    // Committed last, so that the planner, the project's site and the selection already belong
    // together when the edit is recorded.
    commitPlannerEdit(state);
}

}  // namespace vantero
