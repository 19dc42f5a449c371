#pragma once
// Irradiance on the front of a module plane, hour by hour: Erbs split where
// the weather has no diffuse value, HDKR sky model, and the shading values
// of a shading result.
#include <optional>
#include <vector>

#include "document/json.hpp"
#include "engine/irradiance/hourly_weather.hpp"
#include "engine/irradiance/sky_hours.hpp"
#include "engine/shading/shading_result.hpp"

namespace vantero {

// Optional inputs; a null pointer is an absent list or table.
struct PlaneOfArrayOptions {
    const HourlyList* tiltHourly = nullptr;     // degrees; NaN keeps the fixed tilt
    const HourlyList* azimuthHourly = nullptr;  // degrees; NaN keeps the fixed azimuth
    const DirectTransmissionTable* directTransmission = nullptr;
    const HourlyList* diffuseHourly = nullptr;
    double diffuseTransmission = 1.0;
    const HourlyList* frontGroundDiffuseHourly = nullptr;
    std::optional<double> frontGroundDiffuse;
    const HourlyList* frontGroundDirect = nullptr;
};

// Every shading value of a surface entry, as the PV response passes them.
PlaneOfArrayOptions shadedPlaneOptions(const ShadingSurfaceResult& shading);

// 8,760 values in W/m², never negative.
std::vector<double> planeOfArrayIrradiance(const HourlyWeather& weather, double latitudeDeg,
                                           double tiltDeg, double azimuthDeg, double albedo,
                                           const PlaneOfArrayOptions& options = {});
// The same over the sky of that weather and latitude, built once for
// several planes.
std::vector<double> planeOfArrayIrradiance(const SkyHours& sky, double tiltDeg, double azimuthDeg, double albedo,
                                           const PlaneOfArrayOptions& options = {});

// 8,760 values into out: the list entry where it is a number, else the fallback.
void hourlyValues(const HourlyList* list, double fallback, double* out);
// 8,760 shares of the direct beam into out: 1 without a table, 0 for an
// entry that is not a number or a row the table lacks.
void directTransmissionHours(const DirectTransmissionTable* table, double* out);

// The shading values of one plane over the 8,760 hours, as the plane loop
// reads them, in arrays that planeShadingHours takes from its block when a
// plane first needs them and overwrites for the next plane.
struct PlaneShadingHours {
    double* directTransmission = nullptr;  // τ
    bool byDay = false;                    // 365 rows: the circumsolar part follows τ
    double* skyView = nullptr;             // τd of the isotropic part, byDay only
    double diffuseTransmission = 1.0;
    bool groundViews = false;              // frontGroundDirect given
    double* groundDiffuse = nullptr;       // vd, groundViews only
    double* groundDirect = nullptr;        // vb, groundViews only
};
// The block arrays planeShadingHours takes for these options, at most
// kPlaneShadingArrays.
std::size_t planeShadingArrays(const PlaneOfArrayOptions& options);
inline constexpr std::size_t kPlaneShadingArrays = 4;
void planeShadingHours(const PlaneOfArrayOptions& options, HourBlock& block, PlaneShadingHours& out);

// Front-side irradiance of one plane into out (8,760 values, W/m², never
// negative): the plane's own HDKR terms over the shared hours of the sky.
void frontIrradiance(const SkyHours& sky, const PlaneHours& plane, double albedo,
                     const PlaneShadingHours& shading, double* out);

// The irradiance of a plant surface for the cell-level yield model; see the
// yield model for the three variants it takes.
std::vector<double> surfaceIrradianceForCellModel(const HourlyWeather& weather, const Json& system,
                                                  double latitudeDeg, const Json& surface,
                                                  const ShadingSurfaceResult* shading,
                                                  bool withoutDirect = false,
                                                  bool withSceneViews = false);
// The same over the sky of the weather and the site latitude, built once
// for all surfaces and variants.
std::vector<double> surfaceIrradianceForCellModel(const SkyHours& sky, const Json& system, const Json& surface,
                                                  const ShadingSurfaceResult* shading,
                                                  bool withoutDirect = false,
                                                  bool withSceneViews = false);

// Rotation of a horizontal north-south tracker axis in degrees, positive
// when the modules turn towards east.
double trackerRotationAngle(bool backtrack, double sunEast, double sunUp, double maxAngleDeg,
                            double groundCoverageRatio);

}  // namespace vantero
