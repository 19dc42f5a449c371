/*
 * Turns map taps, vertex drags and the drawing buttons into changes of the planner screen state. A
 * tap is handled by the first mode that applies: measuring, picking modules, drawing, moving the
 * chosen vertex, and last selecting a building, an obstacle or a roof. Drawn points gather in
 * state.draft from startDrawing on, until finishDrawnPolygon turns them into a roof or obstacle
 * record or cancelDrawing drops them. Steps of a drawing or measurement push a snapshot, while
 * changes of the plan itself end in commitPlannerEdit.
 */
#include "planner/planner_drawing.hpp"

#include <algorithm>
#include <vector>

#include "document/format_error.hpp"
#include "document/schema_version.hpp"
#include "forms/cost_texts.hpp"
#include "geodata/site_coordinates.hpp"
#include "layout/module_selection.hpp"
#include "layout/polygon_geometry.hpp"
#include "layout/roof_face.hpp"
#include "layout/roof_validation.hpp"
#include "planner/area_from_dimensions.hpp"
#include "planner/planner_screen_state.hpp"
#include "planner/vertex_edits.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

const std::array<GroundRoleLabel, 5> groundRoleLabels = {{
    {"exclusion", "Ausschlussfläche"},
    {"access", "Zufahrt"},
    {"maintenance", "Wartungsweg"},
    {"agriAccess", "Landwirtschaftlicher Fahrweg"},
    {"agriExclusion", "Landwirtschaftlicher Nutzungsausschluss"},
}};

namespace {

// Checked before something is added: with 20 roofs in the list the 21st is refused.
constexpr std::size_t kMaxDrawnPoints = 200;
constexpr std::size_t kMaxRoofs = 20;
constexpr std::size_t kMaxObstacles = 100;

// For steps that change the draft or the measurement but no planned area, so nothing is committed
// and the layout is left alone.
void pushViewState(PlannerScreenState& state) {
    pushPlannerSnapshot(state);
    state.view().redraw();
}

std::size_t listSize(const Json& planner, const char* key) {
    const Json& list = jsonAt(planner, key);
    return list.is_array() ? list.size() : 0;
}

// Longitude as x, latitude as y: the hit tests need no metric frame.
std::vector<LocalPoint> degreePolygon(const Json& polygon) {
    std::vector<LocalPoint> out;
    if (!polygon.is_array()) return out;
    out.reserve(polygon.size());
    for (const Json& point : polygon) {
        const LatLng p = readLatLng(point);
        out.push_back({p.lng, p.lat});
    }
    return out;
}

// Fewer than three points enclose no area and count as a miss, which also covers a missing
// polygon. Tap and outline must both use longitude as x.
bool hits(const Json& polygon, const LocalPoint& tap) {
    const std::vector<LocalPoint> outline = degreePolygon(polygon);
    return outline.size() >= 3 && pointInPolygon(tap, outline);
}

bool pickModule(PlannerScreenState& state, const LocalPoint& tap) {
    const Json& roofs = jsonAt(state.planner, "roofs");
    if (!roofs.is_array()) return false;
    for (std::size_t j = 0; j < roofs.size(); ++j) {
        const Json& quads = jsonAt(jsonAt(roofs[j], "result"), "latlngs");
        if (!quads.is_array()) continue;
        for (std::size_t m = 0; m < quads.size(); ++m) {
            if (!hits(quads[m], tap)) continue;
            // Selected indices belong to one roof, so the set is emptied when the tap changes the
            // area or comes from an obstacle. This must precede the next two lines, which
            // overwrite the values compared here.
            if (state.obstacle || state.selected != static_cast<std::int64_t>(j)) state.selectedModules.clear();
            state.selected = static_cast<std::int64_t>(j);
            state.obstacle = false;
            const std::vector<std::int64_t> widened =
                expandModuleSelection(roofs[j], {static_cast<std::int64_t>(m)});
            // The group toggles as a whole. If module 3 widens to {3, 4} and only 3 is selected,
            // the tap adds 4; the next tap removes both. Toggling them one by one would split the
            // group.
            const bool allSelected = std::all_of(widened.begin(), widened.end(),
                                                 [&](std::int64_t i) { return state.selectedModules.count(i) > 0; });
            for (std::int64_t i : widened) {
                if (allSelected) state.selectedModules.erase(i);
                else state.selectedModules.insert(i);
            }
            state.view().redraw();
            return true;
        }
    }
    return false;
}

// A candidate with roofs is hit through those roofs alone, so a tap on its outline beside them
// misses. The outline counts only when there are no roofs. The first candidate hit wins.
bool selectBuilding(PlannerScreenState& state, const LocalPoint& tap) {
    if (!state.buildingCandidates.is_array()) return false;
    for (const Json& candidate : state.buildingCandidates) {
        const Json& roofs = jsonAt(candidate, "roofs");
        bool hit = false;
        if (roofs.is_array() && !roofs.empty()) {
            for (const Json& roof : roofs) hit = hit || hits(jsonAt(roof, "polygon"), tap);
        } else {
            hit = hits(jsonAt(candidate, "polygon"), tap);
        }
        if (hit) {
            state.selectedBuilding = candidate;
            state.view().redraw();
            return true;
        }
    }
    return false;
}

bool selectByHit(PlannerScreenState& state, const LocalPoint& tap) {
    // Obstacles go first because they can lie on a roof, which would otherwise take the tap.
    for (const bool obstacle : {true, false}) {
        const Json& list = jsonAt(state.planner, obstacle ? "obstacles" : "roofs");
        if (!list.is_array()) continue;
        // Runs from the last item to the first, so where items overlap the one added later is
        // selected. The decrement sits in the condition because an unsigned index cannot go below
        // 0.
        for (std::size_t i = list.size(); i-- > 0;) {
            if (!hits(jsonAt(list[i], "polygon"), tap)) continue;
            state.obstacle = obstacle;
            state.selected = static_cast<std::int64_t>(i);
            state.selectedModules.clear();
            state.view().redraw();
            return true;
        }
    }
    return false;
}

}  // namespace

// Returns null for a role outside the table, so callers must test the result before using it as
// text.
const char* groundRoleLabel(const std::string& role) {
    for (const GroundRoleLabel& entry : groundRoleLabels)
        if (role == entry.role) return entry.label;
    return nullptr;
}

void requireSiteLocation(PlannerScreenState& state) {
    // Any roof or obstacle already places the plan on the map, so the project location is needed
    // only for the first drawing.
    if (listSize(state.planner, "roofs") > 0 || listSize(state.planner, "obstacles") > 0) return;
    const Json& location = jsonAt(state.controller().project(), "location");
    if (jsonAt(location, "lat").is_number() && jsonAt(location, "lon").is_number()) return;
    throw FormatError(kLocationFirst);
}

// The distance is in screen pixels, so the closing radius stays the same at any zoom, and a tap
// exactly at the radius closes. With fewer than three points nothing can be closed.
bool tapClosesDrawing(const PlannerScreenState& state, double pixelsFromFirstPoint) {
    return state.drawing && state.draft.is_array() && state.draft.size() >= 3 && pixelsFromFirstPoint <= kClosingTapPx;
}

void startDrawing(PlannerScreenState& state, const std::string& mode) {
    // Throws before any state is changed, so a refused start keeps the current mode and selection.
    requireSiteLocation(state);
    state.drawing = mode;
    // A dormer remembers the item selected now as its parent; other modes clear the parent of an
    // earlier dormer.
    if (mode == "dormer") state.dormerParent = state.selected;
    else state.dormerParent.reset();
    // handlePlannerMapTap asks for measuring and module picking before drawing, so a mode left on
    // here would take the taps meant for the draft.
    state.moduleMode = false;
    state.measureMode = false;
    state.selectedModules.clear();
    state.draft = Json::array();
    state.point.reset();
    pushViewState(state);
}

std::string cancelDrawing(PlannerScreenState& state) {
    // Counted before the draft is emptied; with 0 points the message stays empty, as nothing was
    // lost.
    const std::size_t points = state.draft.is_array() ? state.draft.size() : 0;
    state.drawing.reset();
    state.draft = Json::array();
    pushViewState(state);
    if (points == 0) return {};
    return "Zeichnung mit " + std::to_string(points) + (points == 1 ? " Punkt" : " Punkten") + " verworfen.";
}

std::string removeLastDrawnPoint(PlannerScreenState& state) {
    if (!state.draft.is_array() || state.draft.empty()) return {};
    // The size before the removal is also the 1-based number of the last point: from five points,
    // "Punkt 5" goes.
    const std::size_t number = state.draft.size();
    state.draft.erase(state.draft.end() - 1);
    pushViewState(state);
    return "Punkt " + std::to_string(number) + " gelöscht.";
}

void finishDrawnPolygon(PlannerScreenState& state) {
    // This check and the count limits below come before the first write to the planner, so when
    // one throws, the draft and the mode are still there to be corrected.
    validateRoofPolygon(state.draft);
    const Json& project = state.controller().project();
    const bool ground = isGroundProject(project);
    const std::string mode = state.drawing.value_or("");
    // Only "roof" adds an area; any other mode, or none, adds an obstacle.
    if (mode == "roof") {
        const std::size_t roofs = listSize(state.planner, "roofs");
        requireCondition(roofs < kMaxRoofs, kTooManyAreas);
        const std::string name = describeSurfaceKind(project) + " " + std::to_string(roofs + 1);
        Json record;
        if (ground) {
            record = newGroundAreaFromPolygon(state.draft, name);
        } else {
            RoofFaceOptions options;
            options.name = name;
            record = newRoofFace(state.draft, options);
        }
        if (!state.planner["roofs"].is_array()) state.planner["roofs"] = Json::array();
        state.planner["roofs"].push_back(std::move(record));
        state.obstacle = false;
        // The old list size is the index of the new entry: with two roofs present the new one is
        // called number 3 and selected as index 2.
        state.selected = static_cast<std::int64_t>(roofs);
    } else {
        const std::size_t obstacles = listSize(state.planner, "obstacles");
        requireCondition(obstacles < kMaxObstacles, kTooManyAreas);
        Json record = Json::object();
        record["polygon"] = state.draft;
        record["heightM"] = 0.0;
        record["baseHeightM"] = 0.0;
        if (ground) {
            const char* label = groundRoleLabel(mode);
            // A mode that is no known ground role is stored as an exclusion area, and the name
            // below falls back the same way, so role and name agree.
            record["groundRole"] = label ? mode : std::string("exclusion");
            record["name"] = std::string(label ? label : "Ausschlussfläche") + " " + std::to_string(obstacles + 1);
        }
        if (!state.planner["obstacles"].is_array()) state.planner["obstacles"] = Json::array();
        state.planner["obstacles"].push_back(std::move(record));
        state.obstacle = true;
        state.selected = static_cast<std::int64_t>(obstacles);
    }
    state.drawing.reset();
    state.draft = Json::array();
    state.point.reset();
    commitPlannerEdit(state);
}

void handlePlannerMapTap(PlannerScreenState& state, double lat, double lng) {
    validateSiteCoordinates(lat, lng);
    // Stored points are latitude first, while the hit test point below is longitude first;
    // swapping one of them would make taps miss.
    const Json position = Json::array({lat, lng});
    if (state.measureMode) {
        // A measurement has two points, so a third tap starts a new one with that point.
        if (!state.measurePoints.is_array() || state.measurePoints.size() >= 2) state.measurePoints = Json::array();
        state.measurePoints.push_back(position);
        pushViewState(state);
        return;
    }
    const LocalPoint tap{lng, lat};
    // Without a ready layout there are no modules to pick, and the tap falls through to the modes
    // below.
    if (state.moduleMode && jsonAt(state.planner, "layoutReady") == Json(true)) {
        if (!pickModule(state, tap)) throw FormatError(kNoModuleAtTap);
        return;
    }
    if (state.drawing) {
        requireCondition(state.draft.size() < kMaxDrawnPoints, kTooManyDrawnPoints);
        state.draft.push_back(position);
        pushViewState(state);
        return;
    }
    // The chosen vertex jumps to the tap and is then released, so the next tap selects again. If
    // the move throws, the vertex stays chosen for another try.
    if (state.point && selectedPlannerItem(state)) {
        moveVertexChecked(state.planner, state.obstacle, static_cast<std::size_t>(state.selected),
                          static_cast<std::size_t>(*state.point), position);
        state.point.reset();
        commitPlannerEdit(state);
        return;
    }
    if (selectBuilding(state, tap)) return;
    if (!selectByHit(state, tap)) throw FormatError(nothingAtTapText(state.controller().project()));
}

std::string nothingAtTapText(const Json& project) {
    const char* obstacleButton = isGroundProject(project) ? "Ausschlussfläche zeichnen" : "Hindernis zeichnen";
    return std::string("Hier liegt keine Fläche: zum Zeichnen zuerst „Fläche zeichnen“ oder „") + obstacleButton +
           "“ wählen.";
}

void tapVertexHandle(PlannerScreenState& state, std::size_t k) {
    const auto index = static_cast<std::int64_t>(k);
    // An empty choice equals no index, so the first tap on a handle chooses it and a second tap on
    // the same handle releases it.
    if (state.point == index) state.point.reset();
    else state.point = index;
    state.view().redraw();
}

// Moves the vertex in the working copy without a commit, as it runs repeatedly during a drag;
// endVertexDrag commits once at the end.
bool dragVertexHandle(PlannerScreenState& state, std::size_t k, LatLng position) {
    bool accepted = false;
    runPlannerEdit(state, [&] {
        moveVertexChecked(state.planner, state.obstacle, static_cast<std::size_t>(state.selected), k,
                          latLngJson(position));
        // Reached only after the move has returned, so a move that throws does not report success.
        accepted = true;
    });
    return accepted;
}

void endVertexDrag(PlannerScreenState& state) {
    runPlannerEdit(state, [&] { commitPlannerEdit(state); });
}

std::string deleteSelectedVertex(PlannerScreenState& state) {
    const Json* item = selectedPlannerItem(state);
    if (!state.point || !item) return {};
    const std::int64_t vertex = *state.point;
    // The name is taken before the removal and the commit, while the item pointer still refers to
    // the unchanged planner. An unnamed area at index 2 is called "Fläche 3".
    std::string name = jsonAt(*item, "name").is_string() ? jsonAt(*item, "name").get<std::string>() : std::string();
    if (name.empty()) name = (state.obstacle ? "Hindernis " : "Fläche ") + std::to_string(state.selected + 1);
    removeVertexChecked(state.planner, state.obstacle, static_cast<std::size_t>(state.selected),
                        static_cast<std::size_t>(vertex));
    state.point.reset();
    commitPlannerEdit(state);
    return "Eckpunkt " + std::to_string(vertex + 1) + " von „" + name + "“ gelöscht.";
}

void onPlannerCameraMoved(PlannerScreenState& state, LatLng centre) {
    // Keeps the stored centre inside a fixed window: a latitude of 60 is stored as 55.2. Nothing
    // is committed, so moving the map does not touch the layout.
    state.planner["center"] =
        Json{{"lat", std::clamp(centre.lat, 47.0, 55.2)}, {"lng", std::clamp(centre.lng, 5.5, 15.5)}};
}

// Covers the roofs alone, not the obstacles, and gives none when no roof has a point.
std::optional<LatLngBounds> roofBounds(const Json& planner) {
    const Json& roofs = jsonAt(planner, "roofs");
    std::optional<LatLngBounds> bounds;
    if (!roofs.is_array()) return bounds;
    for (const Json& roof : roofs) {
        const Json& polygon = jsonAt(roof, "polygon");
        if (!polygon.is_array()) continue;
        for (const Json& point : polygon) {
            const LatLng p = readLatLng(point);
            if (!bounds) {
                // The first point is both corners, and later ones stretch the box: (48.1, 11.5)
                // and (48.2, 11.4) give south-west (48.1, 11.4) and north-east (48.2, 11.5).
                bounds = LatLngBounds{p, p};
                continue;
            }
            bounds->southWest.lat = std::min(bounds->southWest.lat, p.lat);
            bounds->southWest.lng = std::min(bounds->southWest.lng, p.lng);
            bounds->northEast.lat = std::max(bounds->northEast.lat, p.lat);
            bounds->northEast.lng = std::max(bounds->northEast.lng, p.lng);
        }
    }
    return bounds;
}

}  // namespace vantero
