#pragma once
// The planner's exchange of site boundaries with GIS tools: "GeoJSON
// exportieren", "KML exportieren" and "GeoJSON / KML importieren".
class QWidget;

namespace vantero {

class PlannerMapArea;
class PlannerScreenState;

// Offers the file in the save dialog; a cancelled dialog writes nothing.
void exportSiteBoundaries(PlannerScreenState& state, QWidget* context, bool asKml);
// Picks a file, reads it, asks for confirmation and adds it whole; a
// refusal shows its sentence in the snack bar and adds nothing. The map,
// when given and ready, is fitted to the areas, so the imported site is in view.
void importSiteBoundaries(PlannerScreenState& state, PlannerMapArea* map, QWidget* context);

}  // namespace vantero
