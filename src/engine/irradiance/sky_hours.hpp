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
#include <optional>
#include <span>
#include <vector>

#include "engine/irradiance/hour_block.hpp"
#include "engine/irradiance/hourly_weather.hpp"
#include "engine/shading/shading_result.hpp"

namespace vantero {

// Erbs diffuse fraction of a clearness index (Erbs, Klein and Duffie 1982).
double erbsDiffuseFraction(double kt);

// Read only once built, so one sky may serve several calls at once, also
// from several threads.
struct SkyHours {
    bool hasDni = false;
    // Per day, the hours that can have light: from hour litBegin of the day
    // on, 2 · litPairs hours (an even count, so that the plane loops
    // vectorise without a remainder). The day's other hours are dark.
    std::array<std::uint8_t, 365> litBegin{};
    std::array<std::uint8_t, 365> litPairs{};
    // Front side (8,760 values each)
    std::span<const double> g;          // global horizontal G, W/m²
    std::span<const double> sunEast;    // unit sun vector (east, north, up)
    std::span<const double> sunNorth;
    std::span<const double> sunUp;
    std::span<const double> beamRatioDenominator;  // max(cos Z, 0.087), 1 in dark hours
    std::span<const double> dhi;        // diffuse horizontal, measured or Erbs, W/m²
    std::span<const double> gb;         // beam on the horizontal, W/m² (not clamped without DNI)
    std::span<const double> anisotropy; // HDKR anisotropy index Ai = Gb / G0
    std::span<const double> horizon;    // √(Gb / G) of the horizon brightening, 0 when Gb ≤ 0
    std::span<const double> beamDni;    // with a DNI series only: DNI while the sun is up, else 0
    // Rear side of bifacial modules, only when asked for: zero unless G > 0
    // and cos Z > 0
    std::span<const double> rearDhi;
    std::span<const double> rearGb;     // clamped at 0 without DNI
    std::span<const double> rearDirect; // direct normal, W/m²
    // The arrays above when the sky holds them itself; empty when they lie
    // in the block of the caller that built it.
    HourBlock storage;

    bool hasRear() const { return !rearDhi.empty(); }
};

// How many arrays of an HourBlock the sky of this weather takes.
std::size_t skyHourArrays(const HourlyWeather& weather, bool withRear);
// The sky in arrays taken from block, which must outlive it.
SkyHours skyHours(const HourlyWeather& weather, double latitudeDeg, bool withRear, HourBlock& block);
// The sky in arrays of its own.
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
    // Hourly plane: the same per hour (8,760 values each), in arrays that
    // planeHours takes from its block for the first hourly plane and
    // overwrites for the next.
    double* east = nullptr;
    double* north = nullptr;
    double* up = nullptr;
    double* sinHalf = nullptr;
};
// The block arrays an hourly plane takes.
inline constexpr std::size_t kPlaneHourArrays = 4;

// Hourly angles in degrees: absent, or a list of which every entry that is
// a number replaces the fixed angle for its hour; hours past its end keep
// the fixed angle.
using AngleHours = std::optional<std::span<const double>>;
inline AngleHours angleHours(const HourlyList* list) {
    return list != nullptr ? AngleHours(std::span<const double>(*list)) : std::nullopt;
}

// Tilt β and azimuth γ in degrees (south 0, east −90, west 90), each
// replaced hour by hour where its hourly angles give a number.
void planeHours(double tiltDeg, double azimuthDeg, const AngleHours& tiltHourly, const AngleHours& azimuthHourly,
                HourBlock& block, PlaneHours& out);

}  // namespace vantero
