/*
 * Turns a year of hourly weather into per-hour sun vectors, beam and diffuse parts and HDKR terms,
 * and turns tilt and azimuth into the plane normals that go with them. The results sit in arrays
 * taken one after another from an HourBlock, and the returned structs only point into it, so the
 * block must be sized beforehand and outlive them; one overload sizes and keeps a block of its
 * own. Dark hours are settled by the start values of the arrays, so the hour loop writes only
 * where G is above 0.
 */
#include "engine/irradiance/sky_hours.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "document/year_axis.hpp"
#include "engine/irradiance/sun_position.hpp"
#include "engine/irradiance/transposition.hpp"

namespace vantero {

namespace {

constexpr double kDegree = kPi / 180.0;

}  // namespace

double erbsDiffuseFraction(double kt) {
    // The three pieces almost meet at their limits: at kt = 0.22 they give 0.9802 and 0.9799, at
    // kt = 0.8 they give 0.1653 and 0.165. Changing one coefficient alone opens a jump there.
    if (kt <= 0.22) return 1.0 - 0.09 * kt;
    if (kt <= 0.8) {
        return 0.9511 - 0.1604 * kt + 4.388 * kt * kt - 16.638 * kt * kt * kt + 12.336 * kt * kt * kt * kt;
    }
    return 0.165;
}

const DeclinationTable& declinationTable() {
    // Built on the first call; the language makes initialisation of a local static thread-safe,
    // and afterwards the table is only read.
    static const DeclinationTable table = [] {
        DeclinationTable t;
        for (int d = 0; d < 365; ++d) {
            // The index counts from 0 but solarDeclination counts days from 1.
            const double delta = solarDeclination(d + 1);
            t.sinDelta[static_cast<std::size_t>(d)] = std::sin(delta);
            t.cosDelta[static_cast<std::size_t>(d)] = std::cos(delta);
        }
        return t;
    }();
    return table;
}

std::size_t skyHourArrays(const HourlyWeather& weather, bool withRear) {
    // Must match the number of array() calls in skyHours: nine unconditional ones, beamDni with a
    // DNI series, and three for the rear. With both extras that makes 13.
    return 9 + (weather.hasDni() ? 1 : 0) + (withRear ? 3 : 0);
}

SkyHours skyHours(const HourlyWeather& weather, double latitudeDeg, bool withRear, HourBlock& block) {
    // Has to stay ahead of the hour loop, which indexes the weather arrays without any check of
    // its own.
    requireHourlyWeatherShape(weather);
    const DeclinationTable& declination = declinationTable();
    const double phi = latitudeDeg * kDegree;
    const double sinPhi = std::sin(phi);
    const double cosPhi = std::cos(phi);
    const bool hasDni = weather.hasDni();
    const bool hasDhi = weather.hasDhi();

    // Every array starts as it reads in a dark hour.
    const auto array = [&block](double start) {
        double* a = block.take();
        std::fill_n(a, kHoursPerYear, start);
        return a;
    };
    double* const skyG = array(0.0);
    double* const sunEast = array(0.0);
    double* const sunNorth = array(0.0);
    double* const sunUp = array(0.0);
    // Starts at 1 because plane loops divide by it without testing for light, and the even-sized
    // windows can include a dark hour: 0 / 1 gives 0, while 0 / 0 would give NaN.
    double* const beamRatioDenominator = array(1.0);
    double* const skyDhi = array(0.0);
    double* const skyGb = array(0.0);
    double* const anisotropy = array(0.0);
    double* const horizon = array(0.0);
    double* const beamDni = hasDni ? array(0.0) : nullptr;
    double* const rearDhi = withRear ? array(0.0) : nullptr;
    double* const rearGb = withRear ? array(0.0) : nullptr;
    double* const rearDirect = withRear ? array(0.0) : nullptr;

    // Once per call, so plain scalar code: the trigonometry and the Erbs
    // branches do not vectorise, and the plane loops do not need them.
    for (std::size_t h = 0; h < kHoursPerYear; ++h) {
        const double g = weather.G[h];
        // Written as a negated comparison so that a NaN in G also counts as dark.
        if (!(g > 0.0)) continue;
        const std::size_t d = h / 24;
        const double sinD = declination.sinDelta[d];
        const double cosD = declination.cosDelta[d];
        const double omega = weather.omega[h];
        const double cosZ = weather.cosZ[h];
        const double g0 = weather.G0[h];
        const double cosW = std::cos(omega);
        const double sinW = std::sin(omega);

        skyG[h] = g;
        // Same formula as sunVector, with the day's sine and cosine looked up. Before noon the
        // hour angle is negative, so its sine is too and the east component comes out positive.
        sunEast[h] = -cosD * sinW;
        sunNorth[h] = cosPhi * sinD - sinPhi * cosD * cosW;
        sunUp[h] = sinPhi * sinD + cosPhi * cosD * cosW;
        // The floor of 0.087 (cos 85°) keeps the beam ratio bounded at low sun.
        beamRatioDenominator[h] = std::max(cosZ, 0.087);

        // Clearness index kt; the Erbs split where no measured diffuse value is given.
        const double kt = g0 > 0.0 ? std::clamp(g / g0, 0.0, 1.0) : 0.0;
        // A NaN in the measured series falls back to Erbs for that hour alone. Example without
        // measured values: G = 500 and G0 = 1000 give kt = 0.5, a diffuse fraction of 0.659, and
        // so about 330 diffuse and 170 beam. With G0 = 0, kt is 0, the fraction is 1 and no beam
        // remains.
        const double dhi = hasDhi && !std::isnan(weather.DHI[h]) ? weather.DHI[h] : erbsDiffuseFraction(kt) * g;
        // A null entry of a measured series adds no beam.
        const double dni = hasDni && !std::isnan(weather.DNI[h]) ? weather.DNI[h] : 0.0;
        // Without DNI the beam is what is left of G, which is negative when a measured DHI exceeds
        // G. That sign is kept here and in the anisotropy index, so readers of gb have to expect
        // it.
        const double gb = hasDni ? dni * std::max(cosZ, 0.0) : g - dhi;
        skyDhi[h] = dhi;
        skyGb[h] = gb;
        // A measured beam may exceed the extraterrestrial value in a
        // dataset's rounding; the index is a share and kept within [0, 1].
        if (g0 > 0.0) anisotropy[h] = hasDni ? std::clamp(gb / g0, 0.0, 1.0) : gb / g0;
        // The test keeps a negative beam out of the square root; g is above 0 here, so the
        // division is defined.
        horizon[h] = gb > 0.0 ? std::sqrt(gb / g) : 0.0;
        if (hasDni && cosZ > 0.0) beamDni[h] = dni;

        // Light can be present while the sun is below the horizon (twilight); the rear arrays then
        // keep their zeros.
        if (withRear && cosZ > 0.0) {
            const double rearBeam = hasDni ? gb : std::max(gb, 0.0);
            rearDhi[h] = dhi;
            rearGb[h] = rearBeam;
            // Without a DNI value, the direct normal part is worked back from the horizontal beam.
            // The floor limits it at low sun: a beam of 50 at cos Z = 0.05 gives 50 / 0.087, about
            // 575, instead of 1000.
            rearDirect[h] = hasDni && !std::isnan(weather.DNI[h]) ? weather.DNI[h] : rearBeam / std::max(cosZ, 0.087);
        }
    }

    SkyHours sky;
    sky.hasDni = hasDni;
    for (std::size_t d = 0; d < 365; ++d) {
        // 24 is no valid hour of the day, so it still standing after the scan means a day without
        // light, whose window stays empty.
        std::size_t first = 24;
        std::size_t last = 0;
        for (std::size_t k = 0; k < 24; ++k) {
            if (!(skyG[d * 24 + k] > 0.0)) continue;
            first = std::min(first, k);
            last = k;
        }
        if (first == 24) continue;
        // Widens the window outwards to even hours. Light from hour 5 to hour 17 gives begin 4 and
        // end 18, so litPairs is 7 and covers hours 4 to 17.
        const std::size_t begin = first & ~std::size_t{1};
        const std::size_t end = std::min<std::size_t>(24, (last + 2) & ~std::size_t{1});
        sky.litBegin[d] = static_cast<std::uint8_t>(begin);
        sky.litPairs[d] = static_cast<std::uint8_t>((end - begin) / 2);
    }
    const auto hours = [](const double* a) {
        // An array that was not asked for becomes an empty span, which is what hasRear tests.
        return a != nullptr ? std::span<const double>(a, kHoursPerYear) : std::span<const double>();
    };
    sky.g = hours(skyG);
    sky.sunEast = hours(sunEast);
    sky.sunNorth = hours(sunNorth);
    sky.sunUp = hours(sunUp);
    sky.beamRatioDenominator = hours(beamRatioDenominator);
    sky.dhi = hours(skyDhi);
    sky.gb = hours(skyGb);
    sky.anisotropy = hours(anisotropy);
    sky.horizon = hours(horizon);
    sky.beamDni = hours(beamDni);
    sky.rearDhi = hours(rearDhi);
    sky.rearGb = hours(rearGb);
    sky.rearDirect = hours(rearDirect);
    return sky;
}

SkyHours skyHours(const HourlyWeather& weather, double latitudeDeg, bool withRear) {
    HourBlock block(skyHourArrays(weather, withRear));
    SkyHours sky = skyHours(weather, latitudeDeg, withRear, block);
    // The spans in sky point into block, so the block has to travel with them; this relies on the
    // move leaving the arrays at their addresses.
    sky.storage = std::move(block);
    return sky;
}

namespace {

struct PlaneAngles {
    double normalEast = 0.0;
    double normalNorth = 0.0;
    double normalUp = 1.0;
    double sinHalfTilt = 0.0;
};

PlaneAngles planeAngles(double tiltDeg, double azimuthDeg) {
    const double beta = tiltDeg * kDegree;
    const double gamma = azimuthDeg * kDegree;
    const double sinB = std::sin(beta);
    // The minus signs come from azimuth 0 being south. Tilt 30 and azimuth −90 give (0.5, 0,
    // 0.866), a normal leaning east.
    return {-sinB * std::sin(gamma), -sinB * std::cos(gamma), std::cos(beta), std::sin(beta / 2.0)};
}

// Tracked planes come back to the same few angles hour after hour (a
// tracker turns in steps of 5°), so their trigonometry is looked up.
class PlaneAngleMemo {
public:
    // A table with one candidate slot per key: a different pair of angles landing on the same slot
    // overwrites it. Both keys are compared in full, so a clash costs a recomputation but never
    // returns wrong angles. The reference holds only until the next call, which may replace the
    // slot.
    const PlaneAngles& at(double tiltDeg, double azimuthDeg) {
        const std::uint64_t t = bits(tiltDeg);
        const std::uint64_t a = bits(azimuthDeg);
        // The shift by 58 leaves the top 6 bits, an index of 0 to 63 that has to match the 64
        // slots.
        Slot& slot = slots_[((t * 0x9E3779B97F4A7C15ull) ^ (a * 0xC2B2AE3D27D4EB4Full)) >> 58];
        if (!slot.used || slot.tilt != t || slot.azimuth != a) {
            slot = {true, t, a, planeAngles(tiltDeg, azimuthDeg)};
        }
        return slot.angles;
    }

private:
    // Compares angles by bit pattern; 0.0 and −0.0 thus count as different keys and are merely
    // computed twice.
    static std::uint64_t bits(double v) {
        std::uint64_t b = 0;
        std::memcpy(&b, &v, sizeof b);
        return b;
    }
    struct Slot {
        bool used = false;
        std::uint64_t tilt = 0;
        std::uint64_t azimuth = 0;
        PlaneAngles angles;
    };
    std::array<Slot, 64> slots_{};
};

}  // namespace

void planeHours(double tiltDeg, double azimuthDeg, const AngleHours& tiltHourly, const AngleHours& azimuthHourly,
                HourBlock& block, PlaneHours& out) {
    const PlaneAngles fixed = planeAngles(tiltDeg, azimuthDeg);
    out.hourly = tiltHourly.has_value() || azimuthHourly.has_value();
    out.normalEast = fixed.normalEast;
    out.normalNorth = fixed.normalNorth;
    out.normalUp = fixed.normalUp;
    out.sinHalfTilt = fixed.sinHalfTilt;
    if (!out.hourly) return;
    // A PlaneHours used for several planes takes its four arrays once and overwrites them
    // afterwards, so the block needs kPlaneHourArrays only once per struct.
    if (out.east == nullptr) {
        out.east = block.take();
        out.north = block.take();
        out.up = block.take();
        out.sinHalf = block.take();
    }
    PlaneAngleMemo memo;
    // Limits reading to the list's own length and to the year, so short and overlong lists are
    // both accepted.
    const std::size_t tiltCount = tiltHourly ? std::min(tiltHourly->size(), kHoursPerYear) : 0;
    const std::size_t azimuthCount = azimuthHourly ? std::min(azimuthHourly->size(), kHoursPerYear) : 0;
    for (std::size_t h = 0; h < kHoursPerYear; ++h) {
        double t = h < tiltCount ? (*tiltHourly)[h] : tiltDeg;
        double a = h < azimuthCount ? (*azimuthHourly)[h] : azimuthDeg;
        // Tilt and azimuth fall back separately: an hour with only the tilt missing still uses its
        // hourly azimuth.
        if (std::isnan(t)) t = tiltDeg;
        if (std::isnan(a)) a = azimuthDeg;
        const PlaneAngles& p = memo.at(t, a);
        out.east[h] = p.normalEast;
        out.north[h] = p.normalNorth;
        out.up[h] = p.normalUp;
        out.sinHalf[h] = p.sinHalfTilt;
    }
}

}  // namespace vantero
