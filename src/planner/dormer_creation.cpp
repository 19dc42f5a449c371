/*
 * Turns an outline drawn on a main roof into dormer faces and carries the dialog's values there.
 * createDormer checks the input, works on a deep copy, splits a gable along its middle, lifts the
 * faces until they clear the main roof and drops manual layouts that no longer match. The dialog
 * helpers use the same value ranges as createDormer. applyDormerAnswer joins the two: it replaces
 * the state's planner, then ends the drawing and commits the edit.
 */
#include "planner/dormer_creation.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "document/format_error.hpp"
#include "engine/irradiance/shading_scene.hpp"
#include "layout/layout_stamp.hpp"
#include "layout/planner_layout.hpp"
#include "layout/polygon_geometry.hpp"
#include "layout/roof_face.hpp"
#include "layout/roof_validation.hpp"
#include "planner/planner_screen_state.hpp"

namespace vantero {

namespace {

constexpr double kCutTolerance = 1e-8;
// Much wider than kCutTolerance, because the ridge is looked up after the points have gone to
// latitude and longitude and back.
constexpr double kOnCutLine = 0.01;
constexpr std::size_t kMaxRoofs = 20;

// Ids and group ids are drawn from the same "roof-<n>" sequence, so a new one must differ from
// both.
bool roofUsesId(const Json& roofs, const std::string& id) {
    for (const Json& roof : roofs) {
        if (textIs(jsonAt(roof, "id"), id) || textIs(jsonAt(roof, "roofGroup"), id)) return true;
    }
    return false;
}

// Brings an angle from -540 up into -180 (included) to 180 (excluded): 260 gives 800, remainder
// 80, result -100. The added 540 keeps the argument of fmod from going negative, where the
// remainder would be negative too.
double wrapAzimuth(double degrees) { return std::fmod(degrees + 540.0, 360.0) - 180.0; }

// The points of the outline on one side of s = cut, with the crossings.
std::vector<LocalPoint> cutHalf(const std::vector<LocalPoint>& outline, const LocalPoint& axis, double cut,
                                bool left) {
    // Position of a point along the axis. The cut is the line where this value equals cut.
    auto s = [&](const LocalPoint& q) { return q.x * axis.x + q.y * axis.y; };
    auto keep = [&](double value) { return left ? value <= cut + kCutTolerance : value >= cut - kCutTolerance; };
    std::vector<LocalPoint> half;
    const std::size_t n = outline.size();
    for (std::size_t i = 0; i < n; ++i) {
        const LocalPoint& a = outline[i];
        const LocalPoint& b = outline[(i + 1) % n];
        const double s1 = s(a);
        const double s2 = s(b);
        if (keep(s1)) half.push_back(a);
        // Negative only when the two ends lie strictly on opposite sides, so an end exactly on the
        // cut adds no second point there.
        if ((s1 - cut) * (s2 - cut) < 0.0) {
            // With s1 = 1, s2 = 5 and cut = 2, t is -1 / -4 = 0.25, a quarter of the way from a to
            // b.
            const double t = (s1 - cut) / (s1 - s2);
            half.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
        }
    }
    return half;
}

// Edge i runs from vertex i to the next one, wrapping at the end: in a quadrilateral, the edge
// from vertex 3 back to 0 is edge 3. The result is -1 when no edge has both ends on the cut, and
// the last match when several do.
std::int64_t ridgeEdgeOnCut(const Json& polygon, const LocalProjection& projection, const LocalPoint& axis,
                            double cut) {
    std::int64_t found = -1;
    const std::size_t n = polygon.size();
    auto onCut = [&](const Json& vertex) {
        const LocalPoint q = projectToLocal(projection, vertex);
        return std::abs(q.x * axis.x + q.y * axis.y - cut) < kOnCutLine;
    };
    for (std::size_t i = 0; i < n; ++i)
        if (onCut(polygon[i]) && onCut(polygon[(i + 1) % n])) found = static_cast<std::int64_t>(i);
    return found;
}

}  // namespace

std::string dormerKindName(const std::string& kind) {
    if (kind == "shed") return "Schleppgaube";
    if (kind == "flat") return "Flachdachgaube";
    if (kind == "gable") return "Satteldachgaube";
    // This kind has a name here, but createDormer refuses it.
    if (kind == "model") return "Gaube aus 3D-Modell";
    return {};
}

double defaultDormerTilt(const std::string& kind) {
    // For a flat dormer this value goes into the face options only; createDormer stores its
    // roofTilt as 0.
    if (kind == "flat") return 12.0;
    if (kind == "gable") return 30.0;
    return 20.0;
}

std::string nextRoofId(const Json& roofs, std::int64_t& counter) {
    for (;; ++counter) {
        std::string id = "roof-" + std::to_string(counter);
        if (!roofUsesId(roofs, id)) {
            // Moving on before returning keeps two calls apart even when the first id is not yet
            // in the list. createDormer relies on this, as it draws the group id before any face
            // carries it.
            ++counter;
            return id;
        }
    }
}

Json createDormer(const Json& planner, std::int64_t parentIndex, const Json& outline, const std::string& kind,
                  double azimuth, double clearance, double tilt) {
    requireCondition(kind == "shed" || kind == "flat" || kind == "gable", "Gaubenform unbekannt.");
    requireNumberInRange(Json(tilt), "Gaubenneigung", Json(0.0), Json(75.0));
    requireNumberInRange(Json(clearance), "Abstand zur Gaube", Json(0.0), Json(5.0));
    validateRoofPolygon(outline);
    Json copy = deepCopyJson(planner);
    if (!copy["roofs"].is_array()) copy["roofs"] = Json::array();
    Json& roofs = copy["roofs"];
    requireCondition(parentIndex >= 0 && static_cast<std::size_t>(parentIndex) < roofs.size() &&
                         roofs[static_cast<std::size_t>(parentIndex)].is_object(),
                     "Zuerst eine Hauptdachfläche auswählen.");
    const std::size_t parent = static_cast<std::size_t>(parentIndex);
    requireCondition(!isPresent(roofs[parent], "dormerKind"), "Gauben auf Gauben werden nicht unterstützt.");
    // A gable takes two places: with 19 roofs a shed dormer still fits, while a gable would make
    // 21 and is refused.
    const std::size_t faceCount = kind == "gable" ? 2 : 1;
    requireCondition(roofs.size() + faceCount <= kMaxRoofs, "Höchstens 20 Dachflächen einschließlich Gauben.");
    requireCondition(polygonContainsPolygon(jsonAt(roofs[parent], "polygon"), outline),
                     "Gaube vollständig innerhalb der gewählten Hauptdachfläche zeichnen.");
    std::int64_t counter = 1;
    // The new faces refer to the main roof through parentRoofId, so it must have an id by then.
    if (!isPresent(roofs[parent], "id")) roofs[parent]["id"] = nextRoofId(roofs, counter);
    requireNumberInRange(Json(azimuth), "Gaubenausrichtung", Json(-180.0), Json(180.0));

    const LocalProjection projection = projectionAtPoint(outline[0]);
    const std::vector<LocalPoint> local = projectPolygon(projection, outline);
    const double radians = azimuth * std::numbers::pi / 180.0;
    // Horizontal unit vector across the dormer, at right angles to its azimuth. At azimuth 0 it is
    // (1, 0), so the left half is the one with the smaller x.
    const LocalPoint axis{std::cos(radians), -std::sin(radians)};
    double minS = local[0].x * axis.x + local[0].y * axis.y;
    double maxS = minS;
    for (const LocalPoint& q : local) {
        const double s = q.x * axis.x + q.y * axis.y;
        minS = std::min(minS, s);
        maxS = std::max(maxS, s);
    }
    // Middle of the outline's extent, not its centre of area: s from -1 to 3 cuts at 1.
    const double cut = (minS + maxS) / 2.0;

    std::int64_t dormers = 0;
    for (const Json& roof : roofs)
        if (isPresent(roof, "dormerKind")) ++dormers;
    const std::string number = std::to_string(dormers + 1);
    const std::string groupId = nextRoofId(roofs, counter);

    struct Face {
        Json outline;
        double azimuth;
        std::string suffix;
    };
    std::vector<Face> faces;
    if (kind == "gable") {
        // The halves face away from each other, a quarter turn to either side of the front.
        // Azimuth 120 gives 210, wrapped to -150, on the left and 30 on the right.
        for (const bool left : {true, false}) {
            Json points = Json::array();
            for (const LocalPoint& q : cutHalf(local, axis, cut, left)) points.push_back(latLngJson(toLatLng(projection, q)));
            faces.push_back({normalizePolygonPoints(points), wrapAzimuth(left ? azimuth + 90.0 : azimuth - 90.0),
                             left ? " · links" : " · rechts"});
        }
    } else {
        faces.push_back({outline, azimuth, ""});
    }

    // A copy, because push_back in the loop may reallocate the list and leave a reference
    // dangling.
    const Json mainRoof = roofs[parent];
    const std::size_t firstFace = roofs.size();
    for (Face& face : faces) {
        // Cutting makes new shapes, so a half has to pass the polygon rules on its own even though
        // the whole outline did.
        validateRoofPolygon(face.outline);
        RoofFaceOptions options;
        options.name = dormerKindName(kind) + " " + number + face.suffix;
        options.tilt = Json(tilt);
        options.azimuth = Json(face.azimuth);
        options.mounting = kind == "flat" ? "flat" : "pitched";
        Json record = newRoofFace(face.outline, options);
        record["id"] = nextRoofId(roofs, counter);
        record["parentRoofId"] = mainRoof["id"];
        record["dormerKind"] = kind;
        record["parentClearanceM"] = clearance;
        record["roofTilt"] = kind == "flat" ? 0.0 : tilt;
        record["azimuthSource"] = "manual";
        record["tiltSource"] = kind == "flat" ? "mounting" : "manual";
        record["azimuthConfirmed"] = false;
        record["tiltConfirmed"] = false;
        // Provisional; the real height is set further down, once the planes of all new faces can
        // be compared with the main roof.
        record["baseHeightM"] = 0.0;
        record["heightConfirmed"] = false;
        if (kind == "gable") {
            record["roofGroup"] = groupId;
            // Searched in the stored polygon, because the index must fit the vertex order kept in
            // the record.
            const std::int64_t ridge = ridgeEdgeOnCut(record["polygon"], projection, axis, cut);
            if (ridge >= 0) record["ridgeEdge"] = ridge;
        }
        roofs.push_back(std::move(record));
    }

    // The dormer's face is nowhere below the main roof at its own corners.
    double gap = 0.0;
    // The largest shortfall over the corners of all new faces counts. Starting from 0 means a
    // dormer that is already high enough is not lowered.
    for (std::size_t i = firstFace; i < roofs.size(); ++i)
        for (const Json& vertex : roofs[i]["polygon"])
            gap = std::max(gap, roofPlaneHeightAt(mainRoof, vertex) - roofPlaneHeightAt(roofs[i], vertex));
    // Rounded up to the next hundredth, since rounding down could leave a corner under the roof:
    // 1.234 becomes 1.24. Both halves of a gable get the same value, so their heights stay matched
    // along the ridge.
    const double baseHeight = std::ceil(100.0 * gap) / 100.0;
    for (std::size_t i = firstFace; i < roofs.size(); ++i) roofs[i]["baseHeightM"] = baseHeight;

    checkRoofsDoNotOverlap(copy);
    // A manual layout survives only if its stamp still equals the one computed for the planner
    // with the dormer in it, so roofs whose stamp is unchanged keep theirs.
    for (Json& roof : roofs) {
        const Json& manual = jsonAt(roof, "manualLayout");
        if (!manual.is_object()) continue;
        if (!textIs(jsonAt(manual, "stamp"), computeLayoutStamp(roof, copy))) roof.erase("manualLayout");
    }
    invalidateLayout(copy);
    return copy;
}

DormerDialogState initDormerDialogState(const Json& mainRoof) {
    DormerDialogState state;
    state.azimuth = readNumber(jsonAt(mainRoof, "azimuth"));
    return state;
}

void chooseDormerKind(DormerDialogState& state, const std::string& kind) {
    state.kind = kind;
    state.tilt = defaultDormerTilt(kind);
}

// An unset value fails, and so does NaN, because its comparisons are false.
bool dormerAnswerReady(const DormerDialogState& state) {
    return state.tilt && *state.tilt >= 0.0 && *state.tilt <= 75.0 && state.azimuth && std::abs(*state.azimuth) <= 180.0 &&
           state.clearance && *state.clearance >= 0.0 && *state.clearance <= 5.0;
}

// Unset values turn into 0 here, so the answer reflects the dialog only once dormerAnswerReady
// holds.
Json dormerAnswer(const DormerDialogState& state) {
    return Json{{"kind", state.kind},
                {"tilt", state.tilt.value_or(0.0)},
                {"azimuth", state.azimuth.value_or(0.0)},
                {"clearance", state.clearance.value_or(0.0)}};
}

void applyDormerAnswer(PlannerScreenState& state, const Json& answer) {
    // Taken before the faces are appended, so it is the index of the first new one: with 4 roofs,
    // the dormer starts at 4.
    const std::int64_t roofCount = static_cast<std::int64_t>(jsonAt(state.planner, "roofs").size());
    const Json& kind = jsonAt(answer, "kind");
    // A missing parent becomes -1 and a missing kind an empty text, and createDormer refuses both.
    // Its throw comes before the assignment, so the resets below do not run and the draft is kept.
    state.planner = createDormer(state.planner, state.dormerParent.value_or(-1), state.draft,
                                 kind.is_string() ? kind.get<std::string>() : std::string(),
                                 readNumber(jsonAt(answer, "azimuth")), readNumber(jsonAt(answer, "clearance")),
                                 readNumber(jsonAt(answer, "tilt")));
    state.selected = roofCount;
    state.obstacle = false;
    state.drawing.reset();
    state.dormerParent.reset();
    state.draft = Json::array();
    state.point.reset();
    state.plannerMessage = kDormerAdded;
    commitPlannerEdit(state);
}

}  // namespace vantero
