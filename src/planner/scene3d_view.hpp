#pragma once
// The planner's 3D view without the toolkit: the orthographic turn and
// framing, the texts of its controls, the face colours, the frame the
// painter draws (polygons back to front, cell lines, north arrow, sun) and
// the tap and drag rules.
//
// Screen coordinates are logical pixels of the canvas, y growing downwards.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/irradiance/scene_sun_visibility.hpp"
#include "planner/module_cell_lines.hpp"

namespace vantero {

// The state with its initial values for the planner record: focusTables on
// with a non-null terrain. The caller then computes scene, sun and shares
// once with buildSceneAndSunVisibility.
Scene3dViewDialogState initialScene3dViewState(Json planner);

// Sets day (1 … 365) or hour (0 … 23.75, MEZ) and recomputes scene, sun and
// shares; pickedText stays.
void setScene3dDay(Scene3dViewDialogState& state, int dayOfYear);
void setScene3dHour(Scene3dViewDialogState& state, double clockHour);

// ---- texts ----------------------------------------------------------------

// "3D-Dach und Verschattung", or "3D-Gelände und Verschattung" with a terrain.
std::string scene3dTitle(const Json& planner);
// Day n of the common year 2025 as "<d>.<m>.", e.g. 172 → "21.6.".
std::string scene3dDateText(int dayOfYear);
// "Datum 21.6. · Tag 172".
std::string scene3dDayLabel(int dayOfYear);
// "<h>:<mm>", e.g. 12.25 → "12:15".
std::string scene3dClockText(double clockHour);
// "Uhrzeit 12:15 MEZ (UTC+1)".
std::string scene3dHourLabel(double clockHour);
// The sun statement under the controls.
std::string scene3dSunStatement(const Vec3& sun);

// ---- view -----------------------------------------------------------------

// A point turned into the view: x right, y down the screen, depth towards
// the viewer (larger is nearer). Metres.
struct ViewPoint {
    double x = 0.0;
    double y = 0.0;
    double depth = 0.0;
};
ViewPoint rotateToView(const Vec3& p, double yawRad, double pitchRad);
// The unit vector from the scene towards the viewer.
Vec3 scene3dViewVector(double yawRad, double pitchRad);

// The fit of the framing points to a canvas of width × height.
struct Scene3dFraming {
    bool empty = true;  // no framing points: only the background is painted
    double cosYaw = 1.0, sinYaw = 0.0, cosPitch = 1.0, sinPitch = 0.0;
    double scale = 1.0;   // pixels per metre
    double midX = 0.0;    // centre of the framing box in view metres
    double midY = 0.0;
    double width = 0.0;   // canvas, pixels
    double height = 0.0;

    ViewPoint rotate(const Vec3& p) const;
    Point2 screenPoint(const Vec3& p) const;  // viewScreenPoint
};
// Framing points: the module vertices when focusTables is on and there are
// modules, else the vertices of every face.
Scene3dFraming frameScene3dView(const Scene3dViewDialogState& state, double width, double height);

// ---- colours --------------------------------------------------------------

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
    bool operator==(const Rgb&) const = default;
};
// Channel by channel from a (t = 0) to b (t = 1), rounded; t is clamped.
Rgb blendRgb(const Rgb& a, const Rgb& b, double t);
// The fill of a face: modules by share (shade colours) or near-black,
// terrain lit along (−0.3, −0.4, 0.866), roofs, obstacles, walls.
Rgb scene3dFaceColour(const SceneFace& face, double share, bool showShadeColours);

// The share of a scene face: its module's entry of moduleShares, 1 for a
// module without entry and for faces that are no module.
double scene3dFaceShare(const Scene3dViewDialogState& state, int faceIndex);

// ---- frame ----------------------------------------------------------------

// One painted polygon; its screen path is entry `hit` of the hit list.
struct Scene3dDrawItem {
    int face = -1;
    std::uint32_t hit = 0;
    Rgb fill;
    bool module = false;
    // Cell lines of the whole module face (lines[lineBegin …)), clipped to
    // this polygon when painted; none with shade colours.
    std::uint32_t lineBegin = 0;
    std::uint32_t lineCount = 0;
};

struct Scene3dFrame {
    bool empty = true;  // background only
    std::vector<Scene3dDrawItem> items;
    std::vector<CellLine> lines;
    Point2 northFrom;
    Point2 northTo;  // the "N" label's top-left corner
    bool sunShown = false;
    Point2 sunCentre;
    Point2 sunRayEnd;  // the way the light falls
};

// Walks the depth order once (built on first use per scene) and refills
// state.hitList and frame.
void buildScene3dFrame(Scene3dViewDialogState& state, double width, double height, Scene3dFrame& frame);

// The view mesh of the state's scene, built once per scene.
const DepthSortTree& scene3dDepthTree(Scene3dViewDialogState& state);

// ---- input ----------------------------------------------------------------

// Even-odd test of a closed path.
bool pathContains(const Point2* points, std::size_t count, double x, double y);
// The tap: the last painted path that holds the point names its face, with
// the direct-beam share for modules; nothing there clears pickedText.
void pickScene3dFace(Scene3dViewDialogState& state, double x, double y);
// A drag update of (dx, dy) pixels.
void dragScene3dView(Scene3dViewDialogState& state, double dx, double dy);

}  // namespace vantero
