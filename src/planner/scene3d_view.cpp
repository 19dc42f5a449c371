/*
 * Turns a shading scene into a painted 2D frame and answers taps on it. A change of day or hour
 * recomputes scene, sun and shares, while a drag alters only the two view angles; either way
 * buildScene3dFrame must run again to show it. That function fits the scene to the canvas, walks
 * the depth tree from back to front and fills both the frame and state.hitList. pickScene3dFace
 * reads that hit list and looks its face numbers up in state.scene, so a tap needs a frame built
 * from the current scene.
 */
#include "planner/scene3d_view.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "document/german_number.hpp"
#include "engine/irradiance/day_calendar.hpp"
#include "planner/depth_order.hpp"

namespace vantero {

namespace {

// Radians, about 8.6° and 85.9°: a drag can neither sink the view to the horizon nor tip it to
// straight down.
constexpr double kMinPitch = 0.15;
constexpr double kMaxPitch = 1.5;

const char* kindText(SceneFaceKind kind) {
    switch (kind) {
        case SceneFaceKind::terrain: return "terrain";
        case SceneFaceKind::roof: return "roof";
        case SceneFaceKind::wall: return "wall";
        case SceneFaceKind::module: return "module";
        case SceneFaceKind::obstacle: return "obstacle";
    }
    return "wall";
}

// Share by face index for one frame: 1 unless a module has an entry.
void faceShares(const Scene3dViewDialogState& state, std::vector<double>& out) {
    const ShadingScene& scene = *state.scene;
    out.assign(scene.faces.size(), 1.0);
    // Entry k of moduleShares belongs to entry k of moduleFaces. The shorter list sets the limit:
    // with 5 modules and 3 shares the last two keep 1.0.
    const std::size_t known = std::min(scene.moduleFaces.size(), state.moduleShares.size());
    for (std::size_t k = 0; k < known; ++k) out[static_cast<std::size_t>(scene.moduleFaces[k])] = state.moduleShares[k];
}

// Where one face's cell lines lie in frame.lines. The flag is separate from count so that a face
// whose grid yields no lines is not computed again for its next piece.
struct FaceLines {
    bool done = false;
    std::uint32_t begin = 0;
    std::uint32_t count = 0;
};

}  // namespace

Scene3dViewDialogState initialScene3dViewState(Json planner) {
    Scene3dViewDialogState state;
    // Has to read the record before the next line moves it away.
    state.focusTables = isPresent(planner, "terrain");
    state.planner = std::move(planner);
    return state;
}

void setScene3dDay(Scene3dViewDialogState& state, int dayOfYear) {
    state.dayOfYear = std::clamp(dayOfYear, 1, 365);
    buildSceneAndSunVisibility(state);
}

void setScene3dHour(Scene3dViewDialogState& state, double clockHour) {
    // The upper end is the last quarter hour, so the clock text stops at 23:45 and does not reach
    // 24:00.
    state.clockHour = std::clamp(clockHour, 0.0, 23.75);
    buildSceneAndSunVisibility(state);
}

// ---- texts ----------------------------------------------------------------

std::string scene3dTitle(const Json& planner) {
    return isPresent(planner, "terrain") ? "3D-Gelände und Verschattung" : "3D-Dach und Verschattung";
}

std::string scene3dDateText(int dayOfYear) {
    // Counts from zero: day 172 gives 171, less the 151 days of January to May leaves 20 at month
    // index 5, hence "21.6.". The clamp makes the loop end in December at the latest.
    int rest = std::clamp(dayOfYear, 1, 365) - 1;
    int month = 0;
    while (rest >= kCommonMonthLengths[month]) rest -= kCommonMonthLengths[month++];
    return std::to_string(rest + 1) + "." + std::to_string(month + 1) + ".";
}

std::string scene3dDayLabel(int dayOfYear) {
    return "Datum " + scene3dDateText(dayOfYear) + " · Tag " + std::to_string(dayOfYear);
}

std::string scene3dClockText(double clockHour) {
    int hour = static_cast<int>(std::floor(clockHour));
    int minutes = static_cast<int>(std::lround((clockHour - hour) * 60.0));
    // Rounding can fill the hour: 12.995 gives 59.7 minutes, rounded to 60, and must read 13:00
    // instead of 12:60.
    if (minutes == 60) {
        ++hour;
        minutes = 0;
    }
    return std::to_string(hour) + ":" + (minutes < 10 ? "0" : "") + std::to_string(minutes);
}

std::string scene3dHourLabel(double clockHour) { return "Uhrzeit " + scene3dClockText(clockHour) + " MEZ (UTC+1)"; }

std::string scene3dSunStatement(const Vec3& sun) {
    // Written as a negation so that a NaN height also counts as below the horizon. For a unit
    // vector z is the sine of the elevation, so 0.5 reads as 30,0°; the min below keeps a rounding
    // excess over 1 out of asin.
    if (!(sun.z > 0.0)) return "Sonne unter dem Horizont.";
    const double elevationDeg = std::asin(std::min(sun.z, 1.0)) * 180.0 / std::numbers::pi;
    return "Blau: unverschattet · Rot: geometrisch abgeschattet · Sonnenhöhe " + formatGermanNumber(elevationDeg, 1) +
           "°";
}

// ---- view -----------------------------------------------------------------

ViewPoint rotateToView(const Vec3& p, double yawRad, double pitchRad) {
    const double cy = std::cos(yawRad), sy = std::sin(yawRad);
    const double cp = std::cos(pitchRad), sp = std::sin(pitchRad);
    // The point's horizontal distance towards the viewer. Tilting then mixes it with the height,
    // and the resulting depth equals the dot product of p with scene3dViewVector for the same
    // angles.
    const double a = p.x * sy + p.y * cy;
    return {p.x * cy - p.y * sy, a * sp - p.z * cp, a * cp + p.z * sp};
}

Vec3 scene3dViewVector(double yawRad, double pitchRad) {
    return {std::sin(yawRad) * std::cos(pitchRad), std::cos(yawRad) * std::cos(pitchRad), std::sin(pitchRad)};
}

// The same turn as rotateToView, with the sines and cosines taken once per framing instead of once
// per vertex. Both formulas and scene3dViewVector must change together, or the paint order no
// longer matches the picture.
ViewPoint Scene3dFraming::rotate(const Vec3& p) const {
    const double a = p.x * sinYaw + p.y * cosYaw;
    return {p.x * cosYaw - p.y * sinYaw, a * sinPitch - p.z * cosPitch, a * cosPitch + p.z * sinPitch};
}

Point2 Scene3dFraming::screenPoint(const Vec3& p) const {
    const ViewPoint v = rotate(p);
    // The centre of the framing box lands on the canvas centre. View y already grows downwards, so
    // no sign flips here.
    return {width / 2.0 + (v.x - midX) * scale, height / 2.0 + (v.y - midY) * scale};
}

Scene3dFraming frameScene3dView(const Scene3dViewDialogState& state, double width, double height) {
    Scene3dFraming f;
    f.cosYaw = std::cos(state.viewYaw);
    f.sinYaw = std::sin(state.viewYaw);
    f.cosPitch = std::cos(state.viewPitch);
    f.sinPitch = std::sin(state.viewPitch);
    f.width = width;
    f.height = height;
    if (!state.scene) return f;
    const ShadingScene& scene = *state.scene;
    // Infinite starting bounds let the first vertex set all four. The check of f.empty further
    // down keeps them out of the scale when there was no vertex.
    double minX = std::numeric_limits<double>::infinity(), maxX = -minX, minY = minX, maxY = -minX;
    const auto take = [&](const SceneFace& face) {
        for (const Vec3& p : face.points) {
            const ViewPoint v = f.rotate(p);
            minX = std::min(minX, v.x);
            maxX = std::max(maxX, v.x);
            minY = std::min(minY, v.y);
            maxY = std::max(maxY, v.y);
            f.empty = false;
        }
    };
    // With modules in focus the other faces do not count towards the fit, so terrain may run past
    // the canvas edge.
    if (state.focusTables && !scene.moduleFaces.empty()) {
        for (int index : scene.moduleFaces) take(scene.faces[static_cast<std::size_t>(index)]);
    } else {
        for (const SceneFace& face : scene.faces) take(face);
    }
    if (f.empty) return f;
    // Leaves 100 px across and 90 px down for margins at zoom 1, and the tighter axis decides: a
    // 20 × 10 m box on 900 × 690 px gives min(40, 60) = 40 px per metre. Spans below 1 m count as
    // 1 m, which avoids a division by zero.
    f.scale = std::min((width - 100.0) / std::max(maxX - minX, 1.0), (height - 90.0) / std::max(maxY - minY, 1.0)) *
              state.viewZoom;
    f.midX = (minX + maxX) / 2.0;
    f.midY = (minY + maxY) / 2.0;
    return f;
}

// ---- colours --------------------------------------------------------------

Rgb blendRgb(const Rgb& a, const Rgb& b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    const auto mix = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

Rgb scene3dFaceColour(const SceneFace& face, double share, bool showShadeColours) {
    switch (face.kind) {
        case SceneFaceKind::module:
            // Share 0 is red and 1 is blue; a share of 0.5 gives (119, 93, 112).
            return showShadeColours ? blendRgb({0xCC, 0x55, 0x3F}, {0x22, 0x65, 0xA0}, share) : Rgb{0x10, 0x12, 0x14};
        case SceneFaceKind::terrain: {
            const Vec3 n = faceNormal(face.points);
            // A fixed light from the south-east, high up, so slopes read.
            const double lit = dotVec3(n, {-0.3, -0.4, 0.866}) * 0.45 + 0.55;
            // A level face with unit normal (0, 0, 1) gets 0.866 · 0.45 + 0.55 ≈ 0.94, close to
            // the light end; faces turned away from the light darken towards 0.1.
            return blendRgb({0x6D, 0x80, 0x60}, {0xBE, 0xCA, 0xA0}, lit);
        }
        case SceneFaceKind::roof: return {0xB9, 0xB8, 0xAD};
        case SceneFaceKind::obstacle: return {0x8C, 0x77, 0x5D};
        case SceneFaceKind::wall: return {0xD6, 0xD9, 0xDB};
    }
    return {0xD6, 0xD9, 0xDB};
}

// Looks up a single face by searching the module list, under the same rule as faceShares, which
// fills the whole table for a frame.
double scene3dFaceShare(const Scene3dViewDialogState& state, int faceIndex) {
    if (!state.scene) return 1.0;
    const std::vector<int>& modules = state.scene->moduleFaces;
    const std::size_t known = std::min(modules.size(), state.moduleShares.size());
    for (std::size_t k = 0; k < known; ++k) {
        if (modules[k] == faceIndex) return state.moduleShares[k];
    }
    return 1.0;
}

// ---- frame ----------------------------------------------------------------

const DepthSortTree& scene3dDepthTree(Scene3dViewDialogState& state) {
    // The tree depends on the scene but not on the view angles, so turning the view reuses it.
    // Without a scene an empty tree is built, which keeps the return value valid.
    if (!state.depthTree || state.depthTreeScene != state.scene) {
        std::vector<ViewFace> faces;
        if (state.scene) {
            faces.reserve(state.scene->faces.size());
            // Faces go in unfiltered and in scene order, because buildScene3dFrame uses
            // polygon.face as an index into scene.faces.
            for (const SceneFace& face : state.scene->faces) faces.push_back({face.points, kindText(face.kind)});
        }
        state.depthTree = std::make_shared<const DepthSortTree>(faces);
        state.depthTreeScene = state.scene;
    }
    return *state.depthTree;
}

void buildScene3dFrame(Scene3dViewDialogState& state, double width, double height, Scene3dFrame& frame) {
    Scene3dHitList& hits = state.hitList;
    // Cleared before the early return, so that a tap after an empty frame cannot hit a path of the
    // previous one.
    hits.clear();
    frame.items.clear();
    frame.lines.clear();
    frame.sunShown = false;
    const Scene3dFraming framing = frameScene3dView(state, width, height);
    frame.empty = framing.empty;
    if (framing.empty) return;
    const ShadingScene& scene = *state.scene;

    // Reused between frames: a drag repaints dozens of times a second.
    thread_local std::vector<double> shares;
    thread_local std::vector<FaceLines> linesOfFace;
    faceShares(state, shares);
    // Overwrites every entry; a done flag left from the last frame would point into lines that
    // were just cleared.
    linesOfFace.assign(scene.faces.size(), FaceLines{});

    const DepthSortTree& tree = scene3dDepthTree(state);
    tree.backToFront(scene3dViewVector(state.viewYaw, state.viewPitch), [&](const ViewPolygon& polygon) {
        const SceneFace& face = scene.faces[polygon.face];
        Scene3dDrawItem item;
        item.face = static_cast<int>(polygon.face);
        // Taken before the push below, so it is the index of the path about to be added.
        item.hit = static_cast<std::uint32_t>(hits.faces.size());
        item.module = face.kind == SceneFaceKind::module;
        item.fill = scene3dFaceColour(face, shares[polygon.face], state.showShadeColours);
        for (const Vec3& p : polygon.vertices) hits.points.push_back(framing.screenPoint(p));
        hits.faces.push_back(item.face);
        // Marks the end of this path and the beginning of the next: path i runs from starts[i] to
        // starts[i + 1], so two quadrilaterals give 0, 4, 8.
        hits.starts.push_back(static_cast<std::uint32_t>(hits.points.size()));
        if (item.module && !state.showShadeColours && face.points.size() == 4) {
            // The lines of the whole face, shared by all its pieces, so a
            // split module shows them without a seam.
            FaceLines& lines = linesOfFace[polygon.face];
            if (!lines.done) {
                lines.done = true;
                lines.begin = static_cast<std::uint32_t>(frame.lines.size());
                Point2 corners[4];
                for (int c = 0; c < 4; ++c) corners[c] = framing.screenPoint(face.points[static_cast<std::size_t>(c)]);
                // Compares edge lengths in the scene, not on the screen, where the view angle
                // foreshortens them and could swap the orientation during a turn.
                const bool landscape =
                    lengthVec3(face.points[1] - face.points[0]) > lengthVec3(face.points[3] - face.points[0]);
                appendModuleCellGridLines(corners, landscape, frame.lines);
                lines.count = static_cast<std::uint32_t>(frame.lines.size()) - lines.begin;
            }
            item.lineBegin = lines.begin;
            item.lineCount = lines.count;
        }
        frame.items.push_back(item);
        return true;
    });

    // A turned unit vector without the framing scale, so zoom does not change the arrow. Tilt
    // shortens it: at yaw 0 and pitch 0.5 it points down by 32 · 0.479 ≈ 15 px.
    const ViewPoint north = framing.rotate({0.0, 1.0, 0.0});
    frame.northFrom = {50.0, height - 40.0};
    frame.northTo = {50.0 + 32.0 * north.x, height - 40.0 + 32.0 * north.y};
    if (state.sunVector.z > 0.0) {
        const ViewPoint s = framing.rotate(state.sunVector);
        frame.sunShown = true;
        frame.sunCentre = {width - 65.0, 65.0};
        frame.sunRayEnd = {width - 65.0 - 35.0 * s.x, 65.0 - 35.0 * s.y};
    }
}

// ---- input ----------------------------------------------------------------

bool pathContains(const Point2* points, std::size_t count, double x, double y) {
    bool inside = false;
    // j trails i by one and starts at the last point, which closes the path.
    for (std::size_t i = 0, j = count - 1; i < count; j = i++) {
        const Point2& a = points[i];
        const Point2& b = points[j];
        // The first test holds only if the edge's ends lie on different sides of y. Horizontal
        // edges thus drop out before the division, and a vertex exactly at y is not counted twice
        // where the path passes through it.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return count >= 3 && inside;
}

void pickScene3dFace(Scene3dViewDialogState& state, double x, double y) {
    const Scene3dHitList& hits = state.hitList;
    // Backwards, because later paths are painted over earlier ones and the topmost must win.
    for (std::size_t i = hits.size(); i-- > 0;) {
        const std::uint32_t begin = hits.starts[i];
        if (!pathContains(hits.points.data() + begin, hits.starts[i + 1] - begin, x, y)) continue;
        const SceneFace& face = state.scene->faces[static_cast<std::size_t>(hits.faces[i])];
        state.pickedText = face.label;
        if (face.kind == SceneFaceKind::module) {
            const double share = scene3dFaceShare(state, hits.faces[i]);
            state.pickedText += " · Direktstrahlung " + std::to_string(std::lround(100.0 * share)) + " % sichtbar";
        }
        return;
    }
    state.pickedText.clear();
}

void dragScene3dView(Scene3dViewDialogState& state, double dx, double dy) {
    // Yaw may grow without limit, as it is used only through sine and cosine. Dragging 100 px
    // sideways turns by 0.8 rad, about 46°; dragging down lowers the pitch.
    state.viewYaw += dx * 0.008;
    state.viewPitch = std::clamp(state.viewPitch - dy * 0.005, kMinPitch, kMaxPitch);
}

}  // namespace vantero
