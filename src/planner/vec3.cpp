/*
 * Component-wise arithmetic on points and directions; each function returns a new value and leaves
 * its arguments unchanged.
 */
#include "planner/vec3.hpp"

#include <cmath>

namespace vantero {

Vec3 subtractVec3(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 addVec3(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 scaleVec3(const Vec3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }

// Right-handed: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1), and swapping the arguments flips the
// sign.
Vec3 crossVec3(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double dotVec3(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

double lengthVec3(const Vec3& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

Vec3 normalizeVec3(const Vec3& a) {
    const double length = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    // Prevents a division by zero. Very small vectors such as (1e-200, 0, 0) land here too,
    // because their squares underflow to zero.
    if (length == 0.0) return {0.0, 0.0, 1.0};
    return {a.x / length, a.y / length, a.z / length};
}

}  // namespace vantero
