#include "engine/irradiance/transposition.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/energy/hour_series.hpp"
#include "engine/irradiance/sun_position.hpp"

namespace vantero {

namespace {

constexpr double kDegree = kPi / 180.0;

const HourlyList* listOrNull(const std::optional<HourlyList>& list) { return list ? &*list : nullptr; }

struct PlaneAngles {
    double sinB = 0.0;
    double cosB = 1.0;
    double sinG = 0.0;
    double cosG = 1.0;
    double sinHalfB = 0.0;
};

PlaneAngles planeAngles(double tiltDeg, double azimuthDeg) {
    const double beta = tiltDeg * kDegree;
    const double gamma = azimuthDeg * kDegree;
    return {std::sin(beta), std::cos(beta), std::sin(gamma), std::cos(gamma), std::sin(beta / 2.0)};
}

}  // namespace

PlaneOfArrayOptions shadedPlaneOptions(const ShadingSurfaceResult& shading) {
    PlaneOfArrayOptions o;
    o.tiltHourly = listOrNull(shading.tiltHourly);
    o.azimuthHourly = listOrNull(shading.azimuthHourly);
    o.directTransmission = shading.directTransmission ? &*shading.directTransmission : nullptr;
    o.diffuseHourly = listOrNull(shading.diffuseHourly);
    o.diffuseTransmission = shading.diffuseTransmission.value_or(1.0);
    o.frontGroundDiffuseHourly = listOrNull(shading.frontGroundDiffuseHourly);
    o.frontGroundDiffuse = shading.frontGroundDiffuse;
    o.frontGroundDirect = listOrNull(shading.frontGroundDirect);
    return o;
}

double erbsDiffuseFraction(double kt) {
    if (kt <= 0.22) return 1.0 - 0.09 * kt;
    if (kt <= 0.8) {
        return 0.9511 - 0.1604 * kt + 4.388 * kt * kt - 16.638 * kt * kt * kt + 12.336 * kt * kt * kt * kt;
    }
    return 0.165;
}

std::vector<double> planeOfArrayIrradiance(const HourlyWeather& weather, double latitudeDeg,
                                           double tiltDeg, double azimuthDeg, double albedo,
                                           const PlaneOfArrayOptions& options) {
    requireHourlyWeatherShape(weather);
    std::vector<double> out = newHourSeries();
    const double phi = latitudeDeg * kDegree;
    const double sinPhi = std::sin(phi);
    const double cosPhi = std::cos(phi);
    std::array<double, 365> sinDelta{};
    std::array<double, 365> cosDelta{};
    for (int d = 0; d < 365; ++d) {
        const double delta = solarDeclination(d + 1);
        sinDelta[static_cast<std::size_t>(d)] = std::sin(delta);
        cosDelta[static_cast<std::size_t>(d)] = std::cos(delta);
    }
    const PlaneAngles fixedPlane = planeAngles(tiltDeg, azimuthDeg);
    const bool hourlyPlane = options.tiltHourly != nullptr || options.azimuthHourly != nullptr;
    const bool hasDni = weather.hasDni();
    const bool hasDhi = weather.hasDhi();
    const DirectTransmissionTable* table = options.directTransmission;
    const bool tableByDay = table != nullptr && table->byDay();

    for (std::size_t h = 0; h < kHoursPerYear; ++h) {
        const double g = weather.G[h];
        if (!(g > 0.0)) continue;
        const PlaneAngles plane =
            hourlyPlane ? planeAngles(hourlyEntryOr(options.tiltHourly, h, tiltDeg),
                                      hourlyEntryOr(options.azimuthHourly, h, azimuthDeg))
                        : fixedPlane;
        const std::size_t d = h / 24;
        const double sinD = sinDelta[d];
        const double cosD = cosDelta[d];
        const double omega = weather.omega[h];
        const double cosZ = weather.cosZ[h];
        const double g0 = weather.G0[h];
        const double cosW = std::cos(omega);
        const double sinW = std::sin(omega);

        const double cosTheta = sinD * sinPhi * plane.cosB - sinD * cosPhi * plane.sinB * plane.cosG +
                                cosD * cosPhi * plane.cosB * cosW +
                                cosD * sinPhi * plane.sinB * plane.cosG * cosW +
                                cosD * plane.sinB * plane.sinG * sinW;
        const double kt = g0 > 0.0 ? std::clamp(g / g0, 0.0, 1.0) : 0.0;
        double dhi = 0.0;
        if (hasDhi && !std::isnan(weather.DHI[h])) {
            dhi = weather.DHI[h];
        } else {
            dhi = erbsDiffuseFraction(kt) * g;
        }
        // A null entry of a measured series adds no beam.
        const double dni = hasDni && !std::isnan(weather.DNI[h]) ? weather.DNI[h] : 0.0;
        const double gb = hasDni ? dni * std::max(cosZ, 0.0) : g - dhi;
        const double rb = std::max(cosTheta, 0.0) / std::max(cosZ, 0.087);
        double ai = 0.0;
        if (g0 > 0.0) ai = hasDni ? std::clamp(gb / g0, 0.0, 1.0) : gb / g0;
        const double fh = gb > 0.0 ? std::sqrt(gb / g) * plane.sinHalfB * plane.sinHalfB * plane.sinHalfB : 0.0;
        const double kiso = (1.0 - ai) * (1.0 + plane.cosB) / 2.0 * (1.0 + fh);
        const int hourOfDay = static_cast<int>(h % 24);
        const double tau = table != nullptr ? table->at(static_cast<int>(d), hourOfDay) : 1.0;

        double sky = 0.0;
        if (tableByDay) {
            const double tauD = hourlyEntryOr(options.diffuseHourly, h, options.diffuseTransmission);
            sky = (rb * ai * tau + kiso * tauD) * dhi;
        } else {
            sky = (rb * ai + kiso) * dhi * options.diffuseTransmission;
        }
        double beam = 0.0;
        if (!hasDni) {
            beam = rb * gb;
        } else if (cosZ > 0.0) {
            beam = dni * std::max(cosTheta, 0.0);
        }
        beam *= tau;
        double ground = 0.0;
        if (options.frontGroundDirect == nullptr) {
            ground = g * albedo * (1.0 - plane.cosB) / 2.0;
        } else {
            const double vd = hourlyEntryOr(options.frontGroundDiffuseHourly, h,
                                      options.frontGroundDiffuse.value_or(0.0));
            const double vb = hourlyEntryOr(options.frontGroundDirect, h, 0.0);
            ground = (dhi * vd + gb * vb) * albedo;
        }
        out[h] = std::max(0.0, beam + sky + ground);
    }
    return out;
}

std::vector<double> surfaceIrradianceForCellModel(const HourlyWeather& weather, const Json& system,
                                                  double latitudeDeg, const Json& surface,
                                                  const ShadingSurfaceResult* shading,
                                                  bool withoutDirect, bool withSceneViews) {
    PlaneOfArrayOptions o;
    if (shading != nullptr) {
        o.tiltHourly = listOrNull(shading->tiltHourly);
        o.azimuthHourly = listOrNull(shading->azimuthHourly);
    }
    DirectTransmissionTable dark;
    if (withoutDirect) {
        dark.rows = 365;
        dark.values.assign(365 * 24, 0.0);
        o.directTransmission = &dark;
    }
    if (withSceneViews && shading != nullptr) {
        o.diffuseHourly = listOrNull(shading->diffuseHourly);
        o.frontGroundDiffuseHourly = listOrNull(shading->frontGroundDiffuseHourly);
        o.frontGroundDirect = listOrNull(shading->frontGroundDirect);
        o.frontGroundDiffuse = shading->frontGroundDiffuse;
        o.diffuseTransmission = shading->diffuseTransmission.value_or(1.0);
    }
    return planeOfArrayIrradiance(weather, latitudeDeg, readNumber(jsonAt(surface, "tilt"), 0.0),
                                  readNumber(jsonAt(surface, "azimuth"), 0.0),
                                  readNumber(jsonAt(system, "albedo"), 0.2), o);
}

double trackerRotationAngle(bool backtrack, double sunEast, double sunUp, double maxAngleDeg,
                            double groundCoverageRatio) {
    if (!(sunUp > 0.0)) return 0.0;
    double theta = std::atan2(sunEast, sunUp);
    if (backtrack) {
        const double g = std::fabs(std::cos(theta) / groundCoverageRatio);
        if (g < 1.0) {
            const double sign = theta > 0.0 ? 1.0 : (theta < 0.0 ? -1.0 : 0.0);
            theta = theta - sign * std::acos(g);
        }
    }
    const double degrees = theta * 180.0 / kPi;
    return std::min(std::max(degrees, -maxAngleDeg), maxAngleDeg);
}

}  // namespace vantero
