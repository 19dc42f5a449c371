#pragma once
// What the planner map shows, worked out from the planner screen's state
// without any drawing: the coloured shapes, modules, lines, handles,
// labels and markers in their order, the camera start, the notices and the
// edits the map itself runs.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/json.hpp"
#include "layout/local_projection.hpp"

namespace vantero {

class PlannerScreenState;

inline constexpr const char* kTileFailureNotice =
    "Kartenbild nicht verfügbar. Kartenquelle wechseln oder ohne Hintergrund zeichnen.";
inline constexpr const char* kSelectionColour = "#FFB340";

struct MapShapeStyle {
    std::string fill;  // empty: no fill
    double fillOpacity = 1.0;
    std::string outline;  // empty: no outline
    double outlineWidth = 0.0;
};

struct MapSceneShape {
    std::vector<LatLng> points;
    MapShapeStyle style;
    // Set on module quadrilaterals: the roof and the module index.
    std::optional<std::size_t> roofIndex;
    std::optional<std::size_t> moduleIndex;
};

struct MapSceneModule {
    std::vector<LatLng> corners;
    bool landscape = false;
};

struct MapSceneLine {
    std::vector<LatLng> points;
    std::string colour;
    double width = 1.0;
};

struct MapSceneHandle {
    LatLng position;
    std::size_t vertex = 0;
    bool drawnPoint = false;
    bool selected = false;
};

struct MapSceneRoofLabel {
    LatLng position;
    bool eastWest = false;
    // Clockwise turn of an upward arrow: the face's look direction.
    double arrowDegrees = 0.0;
    std::string text;
};

struct MapSceneMarker {
    LatLng position;
    std::string letter;
};

struct PlannerMapScene {
    std::vector<MapSceneShape> shapes;
    std::vector<MapSceneModule> modules;
    std::optional<MapSceneLine> measureLine;
    std::optional<MapSceneLine> draftLine;
    std::vector<MapSceneHandle> handles;
    std::vector<MapSceneRoofLabel> labels;
    std::vector<MapSceneMarker> measureMarkers;
};

// Element 0 as latitude, element 1 as longitude, non-numbers read 0.
LatLng pointToMapCoordinate(const Json& point);
std::vector<LatLng> toMapCoordinates(const Json& points);
// The map coordinates of a roof's outline.
std::vector<LatLng> roofPolygonCoordinates(const Json& roof);
// The plain vertex mean of an outline (not the area centroid).
LatLng polygonCentroid(const Json& polygon);
PlannerMapScene buildPlannerMapScene(PlannerScreenState& state);
// "Süd · 30°"; "–" for a tilt that is no finite number.
std::string describeRoofLabel(const Json& roof);

struct MapCameraStart {
    LatLng centre;
    double zoom = 20.0;
};
MapCameraStart initialPlannerCamera(const Json& planner, const Json& project);
// One zoom step, kept within 5 to 22.
double steppedMapZoom(double zoom, int step);

std::string describeMapSourceNotice(const std::string& backgroundKey, const Json& mapSources);
std::string describeGeodataNotice(const Json& planner, const Json& buildingCandidates);

// A failed tile: the notice once, then nothing; false when nothing changed.
bool noteTileFailure(PlannerScreenState& state);

// The imported site areas and exclusions join the working copy; revision is
// the edit revision from when the import began. Throws and changes nothing
// on a refusal.
void adoptImportedGeodata(PlannerScreenState& state, std::int64_t revision, const std::string& filePath,
                          const Json& geodata);

}  // namespace vantero
