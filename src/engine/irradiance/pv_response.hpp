#pragma once
// The simple yield path: hourly energy of all plant surfaces together, with
// shading, the rear side of bifacial modules, the module response models and
// the system losses, and an optional audit of every step.
#include <vector>

#include "document/json.hpp"
#include "engine/energy/calculation_engine.hpp"
#include "engine/irradiance/hourly_weather.hpp"
#include "engine/irradiance/sky_hours.hpp"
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

// The hour-only terms of the sky that the calls below need, for the weather
// and the site latitude: with the rear terms when any surface of system is
// bifacial, so that it serves every copy of system that a calculation
// makes (fewer surfaces, another kWp, no rear side).
SkyHours pvResponseSky(const HourlyWeather& weather, const Json& system, double latitudeDeg);

// The same result over a sky built once for several calls with the same
// weather and latitude. Throws std::invalid_argument when a bifacial surface
// needs the rear terms and the sky lacks them.
std::vector<double> computePvResponse(const CalculationEngine& engine, const HourlyWeather& weather,
                                      const SkyHours& sky, const Json& system,
                                      const PvResponseOptions& options = {});

}  // namespace vantero
