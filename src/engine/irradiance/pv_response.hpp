#pragma once
// The simple yield path: hourly energy of all plant surfaces together, with
// shading, the rear side of bifacial modules, the module response models and
// the system losses, and an optional audit of every step.
#include <vector>

#include "document/json.hpp"
#include "engine/energy/calculation_engine.hpp"
#include "engine/irradiance/hourly_weather.hpp"
#include "engine/shading/shading_result.hpp"

namespace vantero {

struct PvResponseOptions {
    const ShadingResult* shading = nullptr;  // one entry per system surface, same order
    bool includeRear = true;
    // A PvResponseAudit object, filled in place: running sums over all
    // surfaces and hours, and one record per computed surface.
    Json* audit = nullptr;
};

// 8,760 values in kWh (mean kW of the hour), before inverter and grid limits.
// Throws a FormatError for a bifacial surface without 3D shading values and
// for an enabled module response model without temperature and wind.
std::vector<double> computePvResponse(const CalculationEngine& engine, const HourlyWeather& weather,
                                      const Json& system, double latitudeDeg,
                                      const PvResponseOptions& options = {});

}  // namespace vantero
