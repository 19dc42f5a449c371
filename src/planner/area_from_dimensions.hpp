#pragma once
// Rectangular roof faces and ground areas from measured dimensions, and the
// one constructor of a ground area.
#include <cstdint>
#include <optional>
#include <string>

#include "document/json.hpp"
#include "layout/local_projection.hpp"

namespace vantero {

class PlannerScreenState;

inline constexpr const char* kDimensionsMissing = "Alle Maße, Winkel und Koordinaten als Zahl eingeben.";

// A ground area record with the ground defaults: mounting "ground", tilt 25,
// azimuth 0 from the mounting, unconfirmed, rows 3 m apart, 4 × 2 tables.
Json newGroundAreaFromPolygon(const Json& polygon, const std::string& name);

// The rectangle around the centre, corners from the downhill left corner
// counter-clockwise; edge 0 is the eave. Throws the first broken rule.
Json buildAreaFromDimensions(const std::optional<LatLng>& centre, const std::string& name, bool measureInRoofPlane,
                             double azimuth, double length, double tilt, double width);

// What the dialog edits; a number is none while its input is empty or no
// number.
struct AreaFromDimensionsDialogState {
    bool ground = false;
    std::string name;
    bool measureInRoofPlane = true;
    std::optional<double> width;
    std::optional<double> length;
    std::optional<double> tilt;
    std::optional<double> azimuth = 0.0;
    std::optional<double> centreLat;
    std::optional<double> centreLng;
    std::optional<std::string> error;
    // The error is the planner's refusal of where the area lies: it stands
    // at the centre fields, not in the hint box.
    bool errorAtCentre = false;
};
AreaFromDimensionsDialogState initAreaFromDimensionsState(LatLng centre, const std::string& name, bool ground);
// "Freifläche" or "Dachfläche".
std::string areaSurfaceWord(bool ground);
// The preview line, or none while the values give no area.
std::optional<std::string> describeAreaPreview(const AreaFromDimensionsDialogState& state);
// The record, or none with the error sentence in the state.
std::optional<Json> submitAreaFromDimensions(AreaFromDimensionsDialogState& state);

// The planner with the area added, as the apply step checks it: at most 20
// areas, none overlapping another. Throws the refusal.
Json plannerWithArea(const Json& planner, const Json& area);
// Whether the planner takes the dialog's record; else the refusal becomes
// the state's error, an overlap at the centre fields, so the dialog stays
// open with every value.
bool areaFitsPlanner(AreaFromDimensionsDialogState& state, const Json& planner, const Json& area);

// The centre and name the opener proposes.
LatLng areaFromDimensionsCentre(PlannerScreenState& state, std::optional<LatLng> mapCentre);
std::string proposedAreaName(PlannerScreenState& state);
// Adds the dialog's record; revision is the edit revision from before the
// dialog opened. Throws and changes nothing on a refusal.
void applyAreaFromDimensions(PlannerScreenState& state, const Json& area, std::int64_t revision);

}  // namespace vantero
