/*
 * Computes the sun's place in the sky from day number, time and site. Declination and the equation
 * of time depend on the day alone; the hour angle adds clock and longitude, and both feed the unit
 * vector whose up component is the zenith cosine. All functions are pure and share no state.
 */
#include "engine/irradiance/sun_position.hpp"

#include <algorithm>
#include <cmath>

namespace vantero {

double solarDeclination(int n) {
    return 0.4092797095926703 * std::sin(2.0 * kPi * (284 + n) / 365.0);
}

double equationOfTime(int n) {
    const double b = 2.0 * kPi * (n - 81) / 364.0;
    return 9.87 * std::sin(2.0 * b) - 7.53 * std::cos(b) - 1.5 * std::sin(b);
}

SunVector sunVector(double latitudeDeg, double declination, double hourAngle) {
    const double phi = latitudeDeg * kPi / 180.0;
    const double sinPhi = std::sin(phi);
    const double cosPhi = std::cos(phi);
    const double sinDelta = std::sin(declination);
    const double cosDelta = std::cos(declination);
    const double cosOmega = std::cos(hourAngle);
    SunVector s;
    s.east = -cosDelta * std::sin(hourAngle);
    s.north = cosPhi * sinDelta - sinPhi * cosDelta * cosOmega;
    s.up = sinPhi * sinDelta + cosPhi * cosDelta * cosOmega;
    return s;
}

double clockHourAngle(int n, double clockHour, double offsetHours, double utcOffsetHours,
                      double longitudeDeg) {
    const double hours =
        clockHour + offsetHours - utcOffsetHours + longitudeDeg / 15.0 + equationOfTime(n) / 60.0 - 12.0;
    return hours * 15.0 * kPi / 180.0;
}

double extraterrestrialHorizontal(int n, double cosZenith) {
    // The negated test also turns a NaN into 0.
    if (!(cosZenith > 0.0)) return 0.0;
    return 1367.0 * (1.0 + 0.033 * std::cos(2.0 * kPi * n / 365.0)) * cosZenith;
}

double sunsetHourAngle(double latitudeDeg, double declination) {
    const double phi = latitudeDeg * kPi / 180.0;
    // Near the poles the product leaves [−1, 1], where acos would return NaN.
    return std::acos(std::clamp(-std::tan(phi) * std::tan(declination), -1.0, 1.0));
}

Vec3 viewSunVector(int n, double latitudeDeg, double longitudeDeg, double clockHour) {
    const double declination = 23.45 * kPi / 180.0 * std::sin(2.0 * kPi * (n + 284) / 365.0);
    // The 1.0 taken off is the UTC+1 offset; π / 12 is one hour of rotation.
    const double omega =
        (clockHour - 1.0 + longitudeDeg / 15.0 + equationOfTime(n) / 60.0 - 12.0) * kPi / 12.0;
    const SunVector s = sunVector(latitudeDeg, declination, omega);
    return {s.east, s.north, s.up};
}

}  // namespace vantero
