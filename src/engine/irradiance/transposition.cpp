/*
 * Converts sky terms into the irradiance on a tilted plane, hour by hour, as the sum of beam, sky
 * diffuse and ground-reflected light under the HDKR model. Options holding pointers into a shading
 * result are first expanded to full-year arrays, then one of several compiled loop variants is
 * picked and run. Scratch arrays come from an HourBlock whose size is counted in advance, so the
 * counting functions have to agree with the ones that take arrays. Backtracking angles for
 * single-axis trackers are worked out separately at the end.
 */
#include "engine/irradiance/transposition.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/energy/hour_series.hpp"
#include "engine/irradiance/sun_position.hpp"

namespace vantero {

namespace {

// The pointer refers into the optional, so the shading result has to outlive any options built
// from it.
const HourlyList* listOrNull(const std::optional<HourlyList>& list) { return list ? &*list : nullptr; }

// One plane over the year, one variant per combination of weather and
// shading inputs so the loop body holds no branch. Every array has
// kHoursPerYear entries and none overlaps another, and each day's loop runs
// over an even number of hours, so g++ vectorises it at -O2. Dark hours are
// 0 without being computed.
template <bool kHourlyPlane, bool kByDay, bool kGroundViews, bool kDni>
void frontLoop(const SkyHours& sky, const PlaneHours& plane, double albedo, const PlaneShadingHours& shading,
               double* __restrict out) {
    // Inputs a variant does not use may be null, such as beamDni without a DNI series or the plane
    // arrays of a fixed plane. The template flags keep them from being read, so the flags must
    // agree with what was filled.
    const double* __restrict g = sky.g.data();
    const double* __restrict sunEast = sky.sunEast.data();
    const double* __restrict sunNorth = sky.sunNorth.data();
    const double* __restrict sunUp = sky.sunUp.data();
    const double* __restrict denominator = sky.beamRatioDenominator.data();
    const double* __restrict dhi = sky.dhi.data();
    const double* __restrict gb = sky.gb.data();
    const double* __restrict ai = sky.anisotropy.data();
    const double* __restrict horizon = sky.horizon.data();
    const double* __restrict beamDni = sky.beamDni.data();
    const double* __restrict tau = shading.directTransmission;
    const double* __restrict skyView = shading.skyView;
    const double* __restrict groundDiffuse = shading.groundDiffuse;
    const double* __restrict groundDirect = shading.groundDirect;
    const double* __restrict planeEast = plane.east;
    const double* __restrict planeNorth = plane.north;
    const double* __restrict planeUp = plane.up;
    const double* __restrict planeSinHalf = plane.sinHalf;
    const double diffuseTransmission = shading.diffuseTransmission;
    const double fixedEast = plane.normalEast;
    const double fixedNorth = plane.normalNorth;
    const double fixedUp = plane.normalUp;
    const double fixedSinHalf = plane.sinHalfTilt;
    for (std::size_t d = 0; d < 365; ++d) {
        // Also writes the zeros of the day's other hours, so out needs no clearing beforehand.
        const LitHours lit = litHoursOfDay(sky, d, out);
        for (std::size_t k = 0; k < lit.count; ++k) {
            const std::size_t h = lit.first + k;
            const double nEast = kHourlyPlane ? planeEast[h] : fixedEast;
            const double nNorth = kHourlyPlane ? planeNorth[h] : fixedNorth;
            const double cosB = kHourlyPlane ? planeUp[h] : fixedUp;  // the normal's up component is cos β
            const double sinHalfB = kHourlyPlane ? planeSinHalf[h] : fixedSinHalf;
            // cos θ of the angle of incidence: the sun vector on the plane normal.
            const double cosTheta = sunEast[h] * nEast + sunNorth[h] * nNorth + sunUp[h] * cosB;
            // With the sun behind the plane the cosine is negative; clamping it removes the beam
            // and the circumsolar part together.
            const double incidence = std::max(cosTheta, 0.0);
            const double rb = incidence / denominator[h];  // HDKR beam ratio Rb
            const double fh = horizon[h] * sinHalfB * sinHalfB * sinHalfB;
            // Isotropic part with horizon brightening. Tilt 60° has cos β = 0.5 and sin(β/2) =
            // 0.5; with horizon 0.8, fh is 0.8 · 0.125 = 0.1, and with Ai = 0.2, kiso is 0.8 · 1.5
            // / 2 · 1.1 = 0.66.
            const double kiso = (1.0 - ai[h]) * (1.0 + cosB) / 2.0 * (1.0 + fh);
            double diffuse = 0.0;
            if constexpr (kByDay) {
                // The circumsolar share comes from the sun's direction and is dimmed like the
                // beam; the isotropic share follows the sky view.
                diffuse = (rb * ai[h] * tau[h] + kiso * skyView[h]) * dhi[h];
            } else {
                // Here a single yearly factor dims the whole diffuse part, and tau acts on the
                // beam alone.
                diffuse = (rb * ai[h] + kiso) * dhi[h] * diffuseTransmission;
            }
            double beam = 0.0;
            if constexpr (kDni) {
                // Measured DNI is projected straight onto the plane, so the floor in the
                // denominator does not touch the beam; the other branch scales the horizontal beam
                // by Rb.
                beam = beamDni[h] * incidence;
            } else {
                beam = rb * gb[h];
            }
            beam *= tau[h];
            double ground = 0.0;
            if constexpr (kGroundViews) {
                // Diffuse and direct light reach the visible ground in different shares, so each
                // has its own factor.
                ground = (dhi[h] * groundDiffuse[h] + gb[h] * groundDirect[h]) * albedo;
            } else {
                // Unshaded ground seen by a tilted plane: G = 800, albedo 0.2 and cos β = 0.5 give
                // 800 · 0.2 · 0.5 / 2 = 40. A flat plane sees none.
                ground = g[h] * albedo * (1.0 - cosB) / 2.0;
            }
            // Without DNI gb can be negative, and the sum with it; irradiance must not be.
            out[h] = std::max(0.0, beam + diffuse + ground);
        }
    }
}

using FrontLoop = void (*)(const SkyHours&, const PlaneHours&, double, const PlaneShadingHours&, double*);

// Turns two runtime flags into template arguments. Together with the four calls in frontIrradiance
// this reaches all 16 variants; another flag in frontLoop has to be handled in both places.
template <bool kHourlyPlane, bool kByDay>
FrontLoop frontLoopFor(bool groundViews, bool dni) {
    if (groundViews) return dni ? frontLoop<kHourlyPlane, kByDay, true, true> : frontLoop<kHourlyPlane, kByDay, true, false>;
    return dni ? frontLoop<kHourlyPlane, kByDay, false, true> : frontLoop<kHourlyPlane, kByDay, false, false>;
}

}  // namespace

PlaneOfArrayOptions shadedPlaneOptions(const ShadingSurfaceResult& shading) {
    PlaneOfArrayOptions o;
    o.tiltHourly = listOrNull(shading.tiltHourly);
    o.azimuthHourly = listOrNull(shading.azimuthHourly);
    o.directTransmission = shading.directTransmission ? &*shading.directTransmission : nullptr;
    o.diffuseHourly = listOrNull(shading.diffuseHourly);
    // A missing factor means no diffuse loss, hence 1 and not 0.
    o.diffuseTransmission = shading.diffuseTransmission.value_or(1.0);
    o.frontGroundDiffuseHourly = listOrNull(shading.frontGroundDiffuseHourly);
    o.frontGroundDiffuse = shading.frontGroundDiffuse;
    o.frontGroundDirect = listOrNull(shading.frontGroundDirect);
    return o;
}

void hourlyValues(const HourlyList* list, double fallback, double* out) {
    // A null list gives n = 0, so the fill at the end writes the fallback to the whole year. The
    // same fill completes lists that are too short, and longer ones are cut at the year.
    const std::size_t n = list != nullptr ? std::min(list->size(), kHoursPerYear) : 0;
    for (std::size_t h = 0; h < n; ++h) {
        const double v = (*list)[h];
        out[h] = std::isnan(v) ? fallback : v;
    }
    std::fill(out + n, out + kHoursPerYear, fallback);
}

void directTransmissionHours(const DirectTransmissionTable* table, double* out) {
    // No table at all means an unshaded plane, so the beam passes in full. Gaps inside a table
    // mean the opposite and become 0 below.
    if (table == nullptr) {
        std::fill_n(out, kHoursPerYear, 1.0);
        return;
    }
    for (std::size_t d = 0; d < 365; ++d) {
        double* day = out + d * 24;
        const std::size_t row = table->rowOfDay(static_cast<int>(d));
        // A row index at or past the end stands for a day without data; testing it here also keeps
        // the read below inside values.
        if (row >= table->rows) {
            std::fill_n(day, 24, 0.0);
            continue;
        }
        for (std::size_t k = 0; k < 24; ++k) {
            const double v = table->values[row * 24 + k];
            day[k] = std::isnan(v) ? 0.0 : v;
        }
    }
}

namespace {

bool byDayShading(const PlaneOfArrayOptions& options) {
    return options.directTransmission != nullptr && options.directTransmission->byDay();
}

}  // namespace

std::size_t planeShadingArrays(const PlaneOfArrayOptions& options) {
    // Counts what planeShadingHours takes: direct transmission in every case, the sky view with a
    // by-day table, and the two ground arrays when a direct ground series exists. By-day shading
    // with ground views makes 4.
    return 1 + (byDayShading(options) ? 1 : 0) + (options.frontGroundDirect != nullptr ? 2 : 0);
}

void planeShadingHours(const PlaneOfArrayOptions& options, HourBlock& block, PlaneShadingHours& out) {
    directTransmissionHours(options.directTransmission, block.takeOnce(out.directTransmission));
    out.byDay = byDayShading(options);
    out.diffuseTransmission = options.diffuseTransmission;
    // Needed only by the by-day variants of frontLoop; the others read the single
    // diffuseTransmission. Hours without a value use that factor as well.
    if (out.byDay) hourlyValues(options.diffuseHourly, options.diffuseTransmission, block.takeOnce(out.skyView));
    // The direct series alone decides on ground views: a diffuse ground value without it is
    // ignored and the plain albedo formula applies.
    out.groundViews = options.frontGroundDirect != nullptr;
    if (out.groundViews) {
        // With neither an hourly nor a fixed value, the ground adds no diffuse light.
        hourlyValues(options.frontGroundDiffuseHourly, options.frontGroundDiffuse.value_or(0.0),
                     block.takeOnce(out.groundDiffuse));
        hourlyValues(options.frontGroundDirect, 0.0, block.takeOnce(out.groundDirect));
    }
}

void frontIrradiance(const SkyHours& sky, const PlaneHours& plane, double albedo,
                     const PlaneShadingHours& shading, double* out) {
    // The choice is made once per plane, outside the hour loop, which is what keeps that loop free
    // of branches.
    FrontLoop loop = nullptr;
    if (plane.hourly) {
        loop = shading.byDay ? frontLoopFor<true, true>(shading.groundViews, sky.hasDni)
                             : frontLoopFor<true, false>(shading.groundViews, sky.hasDni);
    } else {
        loop = shading.byDay ? frontLoopFor<false, true>(shading.groundViews, sky.hasDni)
                             : frontLoopFor<false, false>(shading.groundViews, sky.hasDni);
    }
    loop(sky, plane, albedo, shading, out);
}

namespace {

// The block arrays of one plane with these options.
std::size_t planeArrays(const PlaneOfArrayOptions& options) {
    // Mirrors the test in planeHours, where either list alone makes the plane hourly and takes all
    // four arrays.
    const bool hourly = options.tiltHourly != nullptr || options.azimuthHourly != nullptr;
    return (hourly ? kPlaneHourArrays : 0) + planeShadingArrays(options);
}

std::vector<double> planeFront(const SkyHours& sky, double tiltDeg, double azimuthDeg, double albedo,
                               const PlaneOfArrayOptions& options, HourBlock& block) {
    // Geometry and shading have to be filled before the loop reads them. The result goes into a
    // vector of its own, so the block serves as scratch space and may be dropped on return.
    PlaneHours plane;
    planeHours(tiltDeg, azimuthDeg, angleHours(options.tiltHourly), angleHours(options.azimuthHourly), block, plane);
    PlaneShadingHours shading;
    planeShadingHours(options, block, shading);
    std::vector<double> out = newHourSeries();
    frontIrradiance(sky, plane, albedo, shading, out.data());
    return out;
}

// What the cell-level yield model passes for one of its variants.
PlaneOfArrayOptions cellModelOptions(const ShadingSurfaceResult* shading, bool withoutDirect, bool withSceneViews) {
    // 365 days of zeros: read only, so every call and thread may share it.
    static const DirectTransmissionTable dark{365, std::vector<double>(365 * 24, 0.0)};
    // Without a shading result the options keep their defaults, apart from the dark table if asked
    // for. The result's own directTransmission is never passed on here.
    PlaneOfArrayOptions o;
    if (shading != nullptr) {
        o.tiltHourly = listOrNull(shading->tiltHourly);
        o.azimuthHourly = listOrNull(shading->azimuthHourly);
    }
    // Each hour of this table is 0, so the beam vanishes while ground light is still computed.
    if (withoutDirect) o.directTransmission = &dark;
    if (withSceneViews && shading != nullptr) {
        o.diffuseHourly = listOrNull(shading->diffuseHourly);
        o.frontGroundDiffuseHourly = listOrNull(shading->frontGroundDiffuseHourly);
        o.frontGroundDirect = listOrNull(shading->frontGroundDirect);
        o.frontGroundDiffuse = shading->frontGroundDiffuse;
        // Without scene views this line is skipped, so the shading result's diffuse loss does not
        // reach the plane.
        o.diffuseTransmission = shading->diffuseTransmission.value_or(1.0);
    }
    return o;
}

// Missing entries read as a flat plane facing south and, for the ground, an albedo of 0.2.
double surfaceTilt(const Json& surface) { return readNumber(jsonAt(surface, "tilt"), 0.0); }
double surfaceAzimuth(const Json& surface) { return readNumber(jsonAt(surface, "azimuth"), 0.0); }
double systemAlbedo(const Json& system) { return readNumber(jsonAt(system, "albedo"), 0.2); }

}  // namespace

std::vector<double> planeOfArrayIrradiance(const HourlyWeather& weather, double latitudeDeg,
                                           double tiltDeg, double azimuthDeg, double albedo,
                                           const PlaneOfArrayOptions& options) {
    // The sky and the plane in one block.
    HourBlock block(skyHourArrays(weather, false) + planeArrays(options));
    const SkyHours sky = skyHours(weather, latitudeDeg, false, block);
    return planeFront(sky, tiltDeg, azimuthDeg, albedo, options, block);
}

std::vector<double> planeOfArrayIrradiance(const SkyHours& sky, double tiltDeg, double azimuthDeg, double albedo,
                                           const PlaneOfArrayOptions& options) {
    // The sky already has its arrays, so this block holds the plane's alone and one sky can serve
    // many planes.
    HourBlock block(planeArrays(options));
    return planeFront(sky, tiltDeg, azimuthDeg, albedo, options, block);
}

std::vector<double> surfaceIrradianceForCellModel(const HourlyWeather& weather, const Json& system,
                                                  double latitudeDeg, const Json& surface,
                                                  const ShadingSurfaceResult* shading,
                                                  bool withoutDirect, bool withSceneViews) {
    // Computes the sky anew on each call; for several surfaces under the same weather, the
    // overload taking a SkyHours avoids that.
    return planeOfArrayIrradiance(weather, latitudeDeg, surfaceTilt(surface), surfaceAzimuth(surface),
                                  systemAlbedo(system), cellModelOptions(shading, withoutDirect, withSceneViews));
}

std::vector<double> surfaceIrradianceForCellModel(const SkyHours& sky, const Json& system, const Json& surface,
                                                  const ShadingSurfaceResult* shading,
                                                  bool withoutDirect, bool withSceneViews) {
    return planeOfArrayIrradiance(sky, surfaceTilt(surface), surfaceAzimuth(surface), systemAlbedo(system),
                                  cellModelOptions(shading, withoutDirect, withSceneViews));
}

double trackerRotationAngle(bool backtrack, double sunEast, double sunUp, double maxAngleDeg,
                            double groundCoverageRatio) {
    // At night, or with a NaN, the tracker lies flat.
    if (!(sunUp > 0.0)) return 0.0;
    // The angle that turns the modules to the sun within the east-up plane: positive towards east,
    // 0 with the sun due overhead, north or south.
    double theta = std::atan2(sunEast, sunUp);
    if (backtrack) {
        // Below 1, rows turned fully to the sun would shade each other, so the angle is turned
        // back by acos(g). Example: 75° and a ratio of 0.4 give g = 0.647, a correction of 49.7°
        // and a result of 25.3°. At 1 or above no correction is needed, and acos would be
        // undefined beyond 1.
        const double g = std::fabs(std::cos(theta) / groundCoverageRatio);
        if (g < 1.0) {
            // Turns back towards flat from either side; in the afternoon theta is negative and the
            // correction is added.
            const double sign = theta > 0.0 ? 1.0 : (theta < 0.0 ? -1.0 : 0.0);
            theta = theta - sign * std::acos(g);
        }
    }
    const double degrees = theta * 180.0 / kPi;
    // The mechanical limit comes last, after backtracking: 75° with a limit of 60 becomes 60.
    // maxAngleDeg is expected to be positive, as it bounds both sides.
    return std::min(std::max(degrees, -maxAngleDeg), maxAngleDeg);
}

}  // namespace vantero
