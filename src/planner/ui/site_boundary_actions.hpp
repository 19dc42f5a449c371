#pragma once
// The planner's exchange of site boundaries with GIS tools: "GeoJSON
// exportieren", "KML exportieren" and "GeoJSON / KML importieren".
class QWidget;

namespace vantero {

class PlannerScreenState;

// Offers the file in the save dialog; a cancelled dialog writes nothing.
void exportSiteBoundaries(PlannerScreenState& state, QWidget* context, bool asKml);
// Picks a file, reads it, asks for confirmation and adds it whole; a
// refusal shows its sentence in the snack bar and adds nothing.
void importSiteBoundaries(PlannerScreenState& state, QWidget* context);

}  // namespace vantero
