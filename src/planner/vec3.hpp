#pragma once
// Points and directions of the site in metres: x east, y north, z up.
namespace vantero {

struct Vec3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

Vec3 subtractVec3(const Vec3& a, const Vec3& b);
Vec3 addVec3(const Vec3& a, const Vec3& b);
Vec3 scaleVec3(const Vec3& a, double s);
Vec3 crossVec3(const Vec3& a, const Vec3& b);
double dotVec3(const Vec3& a, const Vec3& b);
double lengthVec3(const Vec3& a);
// Unit length; a zero vector gives (0, 0, 1).
Vec3 normalizeVec3(const Vec3& a);

}  // namespace vantero
