/*
 * Applies the edits of the selected roof or obstacle to the planner's working copy. Field edits
 * run on a copy of the item, are checked against the planner rules and then replace the item, so a
 * refused value leaves it as it was; mounting, direction, eave and delete edits skip that check
 * and leave a refusal to the commit. The commit mode decides whether placed modules are dropped,
 * kept or adopted again. Edits wrapped in runPlannerEdit show their errors in the view, while the
 * bare number setters let theirs reach the caller. The azimuth, its source and the eave or ridge
 * edge must stay in step throughout.
 */
#include "planner/planner_roof_edits.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <set>

#include "document/figure_text.hpp"
#include "document/format_error.hpp"
#include "document/roof_review.hpp"
#include "document/planner_validation.hpp"
#include "layout/planner_copy.hpp"
#include "layout/planner_layout.hpp"
#include "layout/polygon_geometry.hpp"
#include "layout/polygon_validation.hpp"
#include "planner/planner_screen_state.hpp"

namespace vantero {

namespace {

// The values changeRoofMounting saves under mountingSettings for the mounting being left, and puts
// back when that mounting is chosen again. A roof value that should survive such a round trip
// belongs in this list.
constexpr std::array<const char*, 10> kRememberedKeys = {"tilt",           "azimuth",          "tiltSource",
                                                         "azimuthSource",  "tiltConfirmed",    "azimuthConfirmed",
                                                         "rowGap",         "eaveEdge",         "ridgeEdge",
                                                         "pairAzimuth"};

// A geometry change drops placed modules and stale manual layouts. A plain store keeps the layout
// and adopts nothing; store-or-adopt also hands a ready layout to the project again, provided the
// project has adopted one before.
constexpr CommitOptions kGeometryChange{true, false};
constexpr CommitOptions kPlainStore{false, false};
constexpr CommitOptions kStoreOrAdopt{false, true};

Json optionalNumber(std::optional<double> value) { return value ? Json(*value) : Json(); }

// "Punkt 1 → 2", as the edge drop-down names edge i.
std::string eaveEdgeName(const Json& polygon, std::size_t i) {
    // The fallback of 1 keeps the modulo below from dividing by zero when there is no outline.
    // With four corners, i = 3 gives "Punkt 4 → 1", the edge that closes the outline.
    const std::size_t n = polygon.is_array() && !polygon.empty() ? polygon.size() : 1;
    return "Punkt " + std::to_string(i + 1) + " → " + std::to_string((i + 1) % n + 1);
}

// Reads a stored edge index that may be a whole or a floating number. It is not compared with the
// outline here, so applyEaveEdge makes that check before it stores an edge.
std::size_t edgeIndex(const Json& roof, std::string_view key) {
    const Json& edge = jsonAt(roof, key);
    return edge.is_number_integer() ? edge.get<std::size_t>() : static_cast<std::size_t>(readNumber(edge));
}

// Runs the change on a copy of the selected item and commits it once the
// planner rules accept it; nothing without an item, and nothing when the
// change leaves the item as it was (numbers by value), so it drops no
// placed module and ends no check.
template <class Change>
void editSelected(PlannerScreenState& state, CommitOptions options, Change change) {
    Json* item = selectedPlannerItem(state);
    if (!item || !item->is_object()) return;
    Json changed = *item;
    change(changed);
    if (jsonEquals(changed, *item)) return;
    // Throws before the item is replaced, so a refused change reaches neither the working copy nor
    // the undo history.
    requireSelectedItemChangeAccepted(state, changed);
    *item = std::move(changed);
    commitPlannerEdit(state, options);
}

// The planner rules' sentence for the working copy, empty when they accept it.
std::string plannerRefusal(const Json& planner) {
    // The validator reports by throwing. Turning its FormatError into text lets two refusals be
    // compared; other exceptions pass through.
    try {
        validatePlannerSection(planner);
    } catch (const FormatError& refused) {
        return refused.sentence();
    }
    return {};
}

// A roof edit selected with obstacle false only.
Json* selectedRoof(PlannerScreenState& state) { return state.obstacle ? nullptr : selectedPlannerItem(state); }

// Starting values for a mounting this roof has no remembered settings for. The caller has already
// erased rowGap and the edges, so "flat" and "pitched" end up without a row gap. Both also keep
// the azimuth the roof had, and a kind not listed here sets nothing.
void applyMountingDefaults(Json& roof, const std::string& kind) {
    if (kind == "eastWest") {
        roof["tilt"] = 10;
        roof["azimuth"] = 0;
        roof["tiltSource"] = "mounting";
        roof["azimuthSource"] = "manual";
        roof["tiltConfirmed"] = true;
        roof["azimuthConfirmed"] = true;
        roof["rowGap"] = 0.4;
    } else if (kind == "ground") {
        roof["tilt"] = 25;
        roof["azimuth"] = 0;
        roof["tiltSource"] = "mounting";
        roof["azimuthSource"] = "mounting";
        roof["tiltConfirmed"] = false;
        roof["azimuthConfirmed"] = false;
        roof["rowGap"] = 3.0;
    } else if (kind == "flat") {
        roof["tilt"] = 12;
        roof["tiltSource"] = "mounting";
        roof["azimuthSource"] = "mounting";
        roof["tiltConfirmed"] = false;
        roof["azimuthConfirmed"] = false;
    } else if (kind == "pitched") {
        // A roofTilt on the record wins over the assumed 35°. Either way the tilt starts
        // unconfirmed, so the user still has to confirm it.
        const bool fromModel = isPresent(roof, "roofTilt");
        roof["tilt"] = fromModel ? roof["roofTilt"] : Json(35);
        roof["tiltSource"] = fromModel ? "lod2" : "assumed";
        roof["tiltConfirmed"] = false;
        roof["azimuthConfirmed"] = false;
    }
}

}  // namespace

// Needs state.selected to be a valid index into the chosen list, which editSelected ensures
// through selectedPlannerItem. The changed item is put into a copy of the planner, because the
// rules judge the section as a whole.
void requireSelectedItemChangeAccepted(const PlannerScreenState& state, const Json& changed) {
    const char* list = state.obstacle ? "obstacles" : "roofs";
    Json candidate = copyPlannerWithoutResults(state.planner);
    Json& slot = candidate[list][static_cast<std::size_t>(state.selected)];
    slot = changed;
    if (slot.is_object()) slot.erase("result");
    requirePlannerChangeAccepted(state, candidate);
}

// Compares refusal sentences, not just success. If the working copy is refused with sentence A, a
// change that still yields A passes, while one that yields B throws B.
void requirePlannerChangeAccepted(const PlannerScreenState& state, const Json& changedPlanner) {
    const std::string refusal = plannerRefusal(copyPlannerWithoutResults(changedPlanner));
    if (refusal.empty()) return;
    // A working copy the rules refuse already for this reason is not made
    // worse by the change; the store refusal speaks for it.
    if (plannerRefusal(copyPlannerWithoutResults(state.planner)) == refusal) return;
    throw FormatError(refusal);
}

void applyEaveEdge(Json& roof, std::int64_t edge) {
    const Json& polygon = jsonAt(roof, "polygon");
    const auto count = polygon.is_array() ? static_cast<std::int64_t>(polygon.size()) : 0;
    // Checked before the first write, so a bad edge leaves the roof unchanged. An outline that is
    // no array counts zero edges and refuses every index.
    requireCondition(edge >= 0 && edge < count, kRoofEdgeMissing);
    // The last use of the polygon reference: the writes and the erase that follow can move the
    // roof's entries.
    roof["azimuth"] = azimuthFromEdge(polygon, static_cast<std::size_t>(edge));
    roof["azimuthSource"] = "edge";
    roof["azimuthConfirmed"] = true;
    roof["eaveEdge"] = edge;
    roof.erase("ridgeEdge");
}

// Needs both the matching source and the stored edge. An azimuth with source "manual" or
// "mounting" stays as it is, even when an eaveEdge is still stored, as after the turn in
// setRoofAzimuth.
void recomputeAzimuthFromEdges(Json& roof) {
    const Json& polygon = jsonAt(roof, "polygon");
    if (textIs(jsonAt(roof, "azimuthSource"), "edge") && isPresent(roof, "eaveEdge")) {
        roof["azimuth"] = azimuthFromEdge(polygon, edgeIndex(roof, "eaveEdge"));
    } else if (textIs(jsonAt(roof, "azimuthSource"), "ridge") && isPresent(roof, "ridgeEdge")) {
        roof["azimuth"] = oppositeAzimuth(azimuthFromEdge(polygon, edgeIndex(roof, "ridgeEdge")));
    }
}

// Collects the ids that go, then filters roofs and obstacles against them. Deleting roof A with
// dormer B gives the set {A, B}, so an obstacle bound to B goes too. An index past the end returns
// early and leaves the layout valid.
void deleteRoofWithDormers(Json& planner, std::size_t index) {
    const auto list = planner.find("roofs");
    if (list == planner.end() || !list->is_array() || index >= list->size()) return;
    Json& roofs = *list;
    const Json target = roofs[index];
    // Only text ids bind dormers and obstacles: a roof without one has none.
    std::set<std::string> ids;
    const Json& id = jsonAt(target, "id");
    if (id.is_string()) {
        ids.insert(id.get<std::string>());
        for (const Json& roof : roofs) {
            const Json& parent = jsonAt(roof, "parentRoofId");
            const Json& dormerId = jsonAt(roof, "id");
            if (parent.is_string() && parent == id && dormerId.is_string()) ids.insert(dormerId.get<std::string>());
        }
    }
    const Json& group = jsonAt(target, "roofGroup");
    // A shared roofGroup counts only when the deleted record is itself a dormer; deleting a plain
    // roof does not take the others of its group along.
    if (isPresent(target, "dormerKind") && group.is_string()) {
        for (const Json& roof : roofs) {
            const Json& other = jsonAt(roof, "id");
            if (jsonAt(roof, "roofGroup") == group && other.is_string()) ids.insert(other.get<std::string>());
        }
    }
    const auto bound = [&ids](const Json& record, std::string_view key) {
        const Json& value = jsonAt(record, key);
        return value.is_string() && ids.count(value.get<std::string>()) > 0;
    };
    Json kept = Json::array();
    for (std::size_t i = 0; i < roofs.size(); ++i) {
        // The index test removes the target even when it has no text id, and the id test removes
        // what is bound to it.
        if (i != index && !bound(roofs[i], "id")) kept.push_back(std::move(roofs[i]));
    }
    roofs = std::move(kept);
    if (const auto obstacles = planner.find("obstacles"); obstacles != planner.end() && obstacles->is_array()) {
        Json keptObstacles = Json::array();
        for (Json& obstacle : *obstacles) {
            if (!bound(obstacle, "roofId")) keptObstacles.push_back(std::move(obstacle));
        }
        *obstacles = std::move(keptObstacles);
    }
    invalidateLayout(planner);
}

// Saves the old mounting's values, clears what belongs to it, then restores the new mounting's
// values or sets defaults. A pitched roof with a confirmed 30° goes to 12° unconfirmed on a first
// change to "flat"; changing back brings the confirmed 30° back.
void changeRoofMounting(PlannerScreenState& state, const std::string& kind) {
    runPlannerEdit(state, [&state, &kind] {
        Json* selected = selectedRoof(state);
        // The mounting chosen again changes nothing.
        if (!selected || textIs(jsonAt(*selected, "mounting"), kind)) return;
        // On a copy: a remembered edge that no longer fits leaves the roof as it was.
        Json roof = *selected;
        if (!jsonAt(roof, "mountingSettings").is_object()) roof["mountingSettings"] = Json::object();
        if (const Json old = jsonAt(roof, "mounting"); old.is_string()) {
            Json remembered = Json::object();
            for (const char* key : kRememberedKeys) {
                if (roof.contains(key)) remembered[key] = roof[key];
            }
            roof["mountingSettings"][old.get<std::string>()] = std::move(remembered);
        }
        roof["mounting"] = kind;
        // These confirmations were given for the old mounting, so they do not carry over to the
        // new one.
        if (jsonAt(roof, "pvResponse").is_object()) roof["pvResponse"]["confirmed"] = false;
        if (jsonAt(roof, "bifacial").is_object()) {
            roof["bifacial"]["confirmed"] = false;
            if (kind == "pitched") roof["bifacial"]["enabled"] = false;
        }
        // Without this, a gap or edge of the old mounting would stay on the roof whenever the new
        // mounting's entry or defaults do not set one.
        for (const char* key : {"rowGap", "eaveEdge", "ridgeEdge", "pairAzimuth"}) roof.erase(key);
        // A copy: erasing keys of the roof moves its other entries.
        const Json entry = jsonAt(roof["mountingSettings"], kind);
        if (entry.is_object()) {
            // Sources and confirmations missing from the remembered entry must not survive from
            // the mounting just left.
            for (const char* key : {"tiltSource", "azimuthSource", "tiltConfirmed", "azimuthConfirmed"}) roof.erase(key);
            assignEntries(roof, entry);
            const Json& polygon = jsonAt(roof, "polygon");
            // The outline may have changed since the entry was saved, so the azimuth is computed
            // again from the edge instead of trusting the remembered number. The eave takes
            // precedence over the ridge, and the remembered source is not consulted.
            if (isPresent(roof, "eaveEdge")) {
                roof["azimuth"] = azimuthFromEdge(polygon, edgeIndex(roof, "eaveEdge"));
            } else if (isPresent(roof, "ridgeEdge")) {
                roof["azimuth"] = oppositeAzimuth(azimuthFromEdge(polygon, edgeIndex(roof, "ridgeEdge")));
            }
        } else {
            applyMountingDefaults(roof, kind);
        }
        *selected = std::move(roof);
        commitPlannerEdit(state, kGeometryChange);
    });
}

void reverseRoofDirection(PlannerScreenState& state) {
    runPlannerEdit(state, [&state] {
        Json* roof = selectedRoof(state);
        if (!roof) return;
        // Adds half a turn and folds results above 180 back: 90 becomes 270 and then -90, while 0
        // becomes 180 and stays.
        double azimuth = readNumber(jsonAt(*roof, "azimuth")) + 180.0;
        if (azimuth > 180.0) azimuth -= 360.0;
        (*roof)["azimuth"] = azimuth;
        (*roof)["azimuthSource"] = "manual";
        (*roof)["azimuthConfirmed"] = true;
        // A kept edge would be remembered with this mounting, and changeRoofMounting would later
        // compute the azimuth from it, undoing the reversal.
        roof->erase("eaveEdge");
        roof->erase("ridgeEdge");
        commitPlannerEdit(state, kGeometryChange);
    });
}

void chooseEaveEdge(PlannerScreenState& state, std::int64_t edge) {
    runPlannerEdit(state, [&state, edge] {
        Json* roof = selectedRoof(state);
        if (!roof) return;
        applyEaveEdge(*roof, edge);
        commitPlannerEdit(state, kGeometryChange);
    });
}

// Works in local metres: checks that the four corners form a rectangle, rotates them about their
// mean and writes them back in the same order, so the eaveEdge index still names the same side.
// The azimuth itself is left to the caller.
bool turnRectangleToAzimuth(const Json& planner, Json& roof, double azimuthDeg) {
    const Json& polygon = jsonAt(roof, "polygon");
    if (!textIs(jsonAt(roof, "mounting"), "pitched") || !isPresent(roof, "eaveEdge") || !polygon.is_array() ||
        polygon.size() != 4 || !std::isfinite(azimuthDeg)) {
        return false;
    }
    // What rests on the roof would be left behind by the turn.
    const Json& id = jsonAt(roof, "id");
    for (const char* list : {"roofs", "obstacles"}) {
        const Json& items = jsonAt(planner, list);
        if (!items.is_array()) continue;
        for (const Json& item : items) {
            // Items that rest on nothing have no parent either, so a roof without an id must not
            // be compared with them; they would look bound to it.
            if (!id.is_null() && (jsonEquals(jsonAt(item, "parentRoofId"), id) || jsonEquals(jsonAt(item, "roofId"), id))) {
                return false;
            }
        }
    }
    // The corner mean of a rectangle is its centre. Projecting around it makes the rotation below
    // a turn about that centre.
    LatLng centre;
    for (const Json& point : polygon) {
        const LatLng p = readLatLng(point);
        centre.lat += p.lat / 4.0;
        centre.lng += p.lng / 4.0;
    }
    const LocalProjection projection = initLocalProjection(centre);
    std::array<LocalPoint, 4> corners;
    for (std::size_t i = 0; i < 4; ++i) corners[i] = projectToLocal(projection, polygon[i]);
    const auto side = [&corners](std::size_t i) {
        const LocalPoint& a = corners[i];
        const LocalPoint& b = corners[(i + 1) % 4];
        return LocalPoint{b.x - a.x, b.y - a.y};
    };
    // A rectangle to the centimetre: opposite sides equal, the corner square.
    constexpr double kToleranceM = 0.01;
    const LocalPoint a = side(0), b = side(1), c = side(2), d = side(3);
    const double longest = std::max(pointLength(a), pointLength(b));
    // Opposite sides run in opposite directions, so their sum should vanish. Dividing the dot
    // product by the longer side gives how far the shorter one leans along it: at 10 m by 5 m the
    // limit is 0.1, a lean of 1 cm.
    if (pointLength({a.x + c.x, a.y + c.y}) > kToleranceM || pointLength({b.x + d.x, b.y + d.y}) > kToleranceM ||
        std::abs(a.x * b.x + a.y * b.y) > kToleranceM * longest) {
        return false;
    }
    // Normalised because the plain difference can exceed half a turn: from 170° to -170° it is
    // -340°, which is a turn of 20°.
    const double turnDeg = normalizeAzimuth(azimuthDeg - azimuthFromEdge(polygon, edgeIndex(roof, "eaveEdge")));
    // The eave faces the azimuth already: nothing to turn, the eave stays.
    if (std::abs(turnDeg) < 1e-9) return true;
    // The azimuth grows clockwise seen from above (south 0°, west 90°).
    const double t = turnDeg * std::numbers::pi / 180.0;
    Json turned = Json::array();
    for (const LocalPoint& p : corners) {
        // Turns clockwise for positive t: at 90° the point (0, 1) moves to (1, 0).
        const LocalPoint q{p.x * std::cos(t) + p.y * std::sin(t), -p.x * std::sin(t) + p.y * std::cos(t)};
        turned.push_back(latLngJson(projection.toLatLng(q)));
    }
    roof["polygon"] = std::move(turned);
    return true;
}

void setRoofAzimuth(PlannerScreenState& state, std::optional<double> value) {
    // The azimuth held, typed again, changes nothing: the eave stays.
    if (const Json* held = selectedPlannerItem(state); held && value && !state.obstacle &&
        jsonEquals(jsonAt(*held, "azimuth"), Json(*value))) {
        return;
    }
    std::string said;
    editSelected(state, kGeometryChange, [&state, value, &said](Json& roof) {
        // Taken before the edges are erased below, since the message still has to name the eave.
        const std::string eave =
            isPresent(roof, "eaveEdge") ? eaveEdgeName(jsonAt(roof, "polygon"), edgeIndex(roof, "eaveEdge")) : "";
        roof["azimuth"] = optionalNumber(value);
        roof["azimuthSource"] = "manual";
        roof["azimuthConfirmed"] = value.has_value();
        // Kept to tell a real turn from an eave that already faced the azimuth. The turn reports
        // true for both, but the second has nothing to announce.
        const Json outline = jsonAt(roof, "polygon");
        if (value && turnRectangleToAzimuth(state.planner, roof, *value)) {
            if (jsonEquals(outline, jsonAt(roof, "polygon"))) return;
            said = "Dachfläche mit der Traufkante „" + eave + "“ auf " + figureText(*value, Figure::Angle) +
                   "° gedreht; dachparallele Module bleiben parallel zu ihren Kanten.";
            return;
        }
        // The typed azimuth no longer matches an edge. A dropped eave is announced below, a
        // dropped ridge is not.
        roof.erase("eaveEdge");
        roof.erase("ridgeEdge");
        if (!eave.empty()) {
            said = "Traufkante „" + eave + "“ aufgehoben: Die eingegebene Ausrichtung gilt ohne Dachkante, "
                   "dachparallele Module folgen ihr. Soll die Fläche ihrer Traufkante folgen, die Kante erneut wählen.";
        }
    });
    // Said after the commit, which may set plannerMessage itself and has already redrawn, hence
    // the second redraw. A refused value throws earlier and leaves no message.
    if (!said.empty()) {
        state.plannerMessage = said;
        state.view().redraw();
    }
}

// Shares azimuthSource and azimuthConfirmed with the main azimuth, so emptying this field ends the
// confirmation for both.
void setPairAzimuth(PlannerScreenState& state, std::optional<double> value) {
    editSelected(state, kGeometryChange, [value](Json& roof) {
        roof["pairAzimuth"] = optionalNumber(value);
        roof["azimuthSource"] = "manual";
        roof["azimuthConfirmed"] = value.has_value();
    });
}

// Typing the tilt already held still counts as an edit if its source or confirmation changes: an
// unconfirmed 12 from "mounting" becomes a confirmed "manual" 12.
void setRoofTilt(PlannerScreenState& state, std::optional<double> value) {
    editSelected(state, kGeometryChange, [value](Json& roof) {
        roof["tilt"] = optionalNumber(value);
        // A tilt other than the standard rack's 10° needs a pair azimuth.
        if (textIs(jsonAt(roof, "mounting"), "eastWest") && !isPresent(roof, "pairAzimuth")) roof["pairAzimuth"] = -90;
        roof["tiltSource"] = "manual";
        roof["tiltConfirmed"] = value.has_value();
    });
}

void renameRoof(PlannerScreenState& state, const std::string& name) {
    // A name moves no module, so the layout stays and an adopted result is adopted again with the
    // new name. That adoption can throw, which runPlannerEdit turns into a shown error.
    runPlannerEdit(state, [&state, &name] { editSelected(state, kStoreOrAdopt, [&name](Json& roof) { roof["name"] = name; }); });
}

void confirmRoofValues(PlannerScreenState& state) {
    runPlannerEdit(state, [&state] {
        editSelected(state, kStoreOrAdopt, [](Json& roof) {
            // Both ranges are checked before either flag is set, so a roof is never left half
            // confirmed by a refusal.
            requireNumberInRange(jsonAt(roof, "tilt"), "Neigung", Json(0.0), Json(85.0));
            requireNumberInRange(jsonAt(roof, "azimuth"), "Ausrichtung", Json(-180.0), Json(180.0));
            roof["azimuthConfirmed"] = true;
            roof["tiltConfirmed"] = true;
        });
    });
}

void setDormerHeightChecked(PlannerScreenState& state, bool checked) {
    runPlannerEdit(state, [&state, checked] {
        editSelected(state, kStoreOrAdopt, [checked](Json& roof) { roof["heightConfirmed"] = checked; });
    });
}

void setDormerClearance(PlannerScreenState& state, std::optional<double> value) {
    editSelected(state, kGeometryChange, [value](Json& roof) { roof["parentClearanceM"] = optionalNumber(value); });
}

void setObstacleHeight(PlannerScreenState& state, std::optional<double> value) {
    editSelected(state, kGeometryChange, [value](Json& obstacle) { obstacle["heightM"] = optionalNumber(value); });
}

void clearObstacleHeight(PlannerScreenState& state) { setObstacleHeight(state, std::nullopt); }

// Acts on whichever list state.obstacle selects, as does renameObstacle. The plain store leaves
// the placed modules alone.
void setGroundRole(PlannerScreenState& state, const std::string& role) {
    editSelected(state, kPlainStore, [&role](Json& item) { item["groundRole"] = role; });
}

void renameObstacle(PlannerScreenState& state, const std::string& name) {
    editSelected(state, kPlainStore, [&name](Json& item) { item["name"] = name; });
}

// Changes view state only and commits nothing, so it adds no undo step. The index is not checked
// here; selectedPlannerItem returns null for one off the list. Module and corner selections belong
// to the previous item and are cleared.
void selectPlannerItem(PlannerScreenState& state, bool obstacle, std::int64_t index) {
    state.selectedModules.clear();
    state.obstacle = obstacle;
    state.selected = index;
    state.point.reset();
    state.view().redraw();
}

void deletePlannerItem(PlannerScreenState& state, bool obstacle, std::int64_t index) {
    runPlannerEdit(state, [&state, obstacle, index] {
        // Must come before the casts to std::size_t, which would turn -1 into a huge index.
        if (index < 0) return;
        if (obstacle) {
            const auto obstacles = state.planner.find("obstacles");
            if (obstacles == state.planner.end() || !obstacles->is_array() ||
                index >= static_cast<std::int64_t>(obstacles->size())) {
                return;
            }
            obstacles->erase(static_cast<std::size_t>(index));
        } else {
            deleteRoofWithDormers(state.planner, static_cast<std::size_t>(index));
        }
        // Removal shifts the later indices, so the selection returns to the first entry of the
        // same list. If that list is now empty, selectedPlannerItem returns null.
        state.obstacle = obstacle;
        state.selected = 0;
        state.point.reset();
        commitPlannerEdit(state, kGeometryChange);
    });
}

}  // namespace vantero
