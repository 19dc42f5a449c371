#pragma once
// What every hour of the year brings to any module plane, computed once per
// call into flat arrays (structure of arrays): the sun vector, the Erbs split
// and the HDKR terms that do not depend on the plane. The transposition of
// each plane then adds only its own terms, in loops the compiler vectorises.
//
// Hours without light (G not above 0) hold zeros in every array but the
// beam-ratio denominator, so a plane loop yields exactly 0 there without a
// branch; the rear-side arrays are zero as well while the sun is below the
// horizon.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/irradiance/hourly_weather.hpp"
#include "engine/shading/shading_result.hpp"

namespace vantero {

// Erbs diffuse fraction of a clearness index (Erbs, Klein and Duffie 1982).
double erbsDiffuseFraction(double kt);

struct SkyHours {
    bool hasDni = false;
    // Per day, the hours that can have light: from hour litBegin of the day
    // on, 2 · litPairs hours (an even count, so that the plane loops
    // vectorise without a remainder). The day's other hours are dark.
    std::array<std::uint8_t, 365> litBegin{};
    std::array<std::uint8_t, 365> litPairs{};
    // Front side (8,760 values each)
    std::vector<double> g;          // global horizontal G, W/m²
    std::vector<double> sunEast;    // unit sun vector (east, north, up)
    std::vector<double> sunNorth;
    std::vector<double> sunUp;
    std::vector<double> beamRatioDenominator;  // max(cos Z, 0.087), 1 in dark hours
    std::vector<double> dhi;        // diffuse horizontal, measured or Erbs, W/m²
    std::vector<double> gb;         // beam on the horizontal, W/m² (not clamped without DNI)
    std::vector<double> anisotropy; // HDKR anisotropy index Ai = Gb / G0
    std::vector<double> horizon;    // √(Gb / G) of the horizon brightening, 0 when Gb ≤ 0
    std::vector<double> beamDni;    // with a DNI series only: DNI while the sun is up, else 0
    // Rear side of bifacial modules, only when asked for: zero unless G > 0
    // and cos Z > 0
    std::vector<double> rearDhi;
    std::vector<double> rearGb;     // clamped at 0 without DNI
    std::vector<double> rearDirect; // direct normal, W/m²
};

SkyHours skyHours(const HourlyWeather& weather, double latitudeDeg, bool withRear = false);

// The hours of day d that can have light, [first, first + count) of the
// year; sets the day's other hours of out to 0.
struct LitHours {
    std::size_t first = 0;
    std::size_t count = 0;  // even
};
inline LitHours litHoursOfDay(const SkyHours& sky, std::size_t d, double* out) {
    const std::size_t first = d * 24 + sky.litBegin[d];
    const std::size_t count = 2 * static_cast<std::size_t>(sky.litPairs[d]);
    for (std::size_t h = d * 24; h < first; ++h) out[h] = 0.0;
    for (std::size_t h = first + count; h < d * 24 + 24; ++h) out[h] = 0.0;
    return {first, count};
}

// sin δ and cos δ of the 365 days.
struct DeclinationTable {
    std::array<double, 365> sinDelta{};
    std::array<double, 365> cosDelta{};
};
const DeclinationTable& declinationTable();

// Orientation of a module plane in the (east, north, up) frame: one fixed
// normal, or one per hour when tilt or azimuth change by the hour.
struct PlaneHours {
    bool hourly = false;
    double normalEast = 0.0;   // fixed plane: (−sin β sin γ, −sin β cos γ, cos β)
    double normalNorth = 0.0;
    double normalUp = 1.0;
    double sinHalfTilt = 0.0;  // sin(β/2)
    std::vector<double> east;  // hourly plane: the same per hour (8,760 values)
    std::vector<double> north;
    std::vector<double> up;
    std::vector<double> sinHalf;
};

// Tilt β and azimuth γ in degrees (south 0, east −90, west 90); an hourly
// list entry that is a number replaces the fixed value for that hour.
void planeHours(double tiltDeg, double azimuthDeg, const HourlyList* tiltHourly,
                const HourlyList* azimuthHourly, PlaneHours& out);

}  // namespace vantero
