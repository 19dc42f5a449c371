#pragma once
// Twelve monthly global horizontal irradiation values for a site, taken from
// the reference data's grid (bilinear), else its nearest grid point, else
// its nearest reference city; and writing a chosen site into a project.
#include <string>

#include "document/json.hpp"
#include "engine/energy/calculation_engine.hpp"

namespace vantero {

// True inside the box of the federal state with the extra public holidays:
// 50.32 < lat < 52.54 and 5.86 < lon < 9.47, all bounds excluded.
bool isInNrwBox(double lat, double lon);

// The lookup without the range check: {ghiMonthly, source, nrw}.
// Throws a FormatError only when the reference data has no city to fall
// back on.
Json lookupReferenceIrradiation(const Json& referenceData, double lat, double lon);

// validateSiteCoordinates, then the lookup. Reads nothing but the reference
// data and changes nothing.
Json referenceMonthlyIrradiation(const Json& referenceData, double lat, double lon);
// The same as an operation of the calculation engine on its reference data.
Json referenceMonthlyIrradiation(const CalculationEngine& engine, double lat, double lon);

// Writes a new site into the project's location: checks the position,
// drops the stored weather, then merges the reference values with lat, lon,
// city and mode "custom", and sets roof to null. A refused position changes
// nothing. Neither notifies nor saves.
void setProjectLocation(Json& project, const Json& referenceData, const std::string& city,
                        double lat, double lon);

}  // namespace vantero
