#pragma once
// Solar geometry shared by the weather series, the PV response, the shading
// models and the 3D view. Angles in radians unless named otherwise.
#include "planner/vec3.hpp"

namespace vantero {

inline constexpr double kPi = 3.14159265358979323846;

struct SunVector {
    double east = 0.0;
    double north = 0.0;
    double up = 0.0;  // the zenith cosine; negative below the horizon
};

// Declination of day number n (1 … 365).
double solarDeclination(int n);
// Equation of time of day number n, in minutes.
double equationOfTime(int n);
// Unit vector from the site towards the sun.
SunVector sunVector(double latitudeDeg, double declination, double hourAngle);
// Hour angle of a clock hour: utcOffsetHours is 2 on daylight-saving days,
// 1 otherwise; offsetHours is the irradiance offset of the weather.
double clockHourAngle(int n, double clockHour, double offsetHours, double utcOffsetHours,
                      double longitudeDeg);
// Extraterrestrial irradiance on the horizontal (W/m²); 0 below the horizon.
double extraterrestrialHorizontal(int n, double cosZenith);
// Sunset hour angle; π in polar day, 0 in polar night.
double sunsetHourAngle(double latitudeDeg, double declination);
// The 3D view's sun for a clock hour in standard time (UTC+1).
Vec3 viewSunVector(int n, double latitudeDeg, double longitudeDeg, double clockHour);

}  // namespace vantero
