#pragma once
// The 2D and 3D vector helpers of the whole program: layout, shading, the 3D
// view and the geodata import all use these, so orientation, area and
// triangulation agree everywhere.
#include <array>
#include <vector>

#include "planner/vec3.hpp"

namespace vantero {

inline Vec3 operator+(const Vec3& a, const Vec3& b) { return addVec3(a, b); }
inline Vec3 operator-(const Vec3& a, const Vec3& b) { return subtractVec3(a, b); }
inline Vec3 operator*(const Vec3& a, double s) { return scaleVec3(a, s); }

// x east, y north, metres.
struct Point2 {
    double x = 0.0;
    double y = 0.0;
};

Point2 makePoint(double x, double y);
// z of (b − a) × (c − a): positive when a, b, c turn counter-clockwise.
double crossProduct2d(const Point2& a, const Point2& b, const Point2& c);
// Shoelace area with the closing edge; positive for a counter-clockwise
// polygon, 0 for an empty one.
double signedPolygonArea(const std::vector<Point2>& points);

// Unit normal of a face from its first three vertices; (0, 0, 1) when they
// are collinear or fewer than three.
Vec3 faceNormal(const std::vector<Vec3>& vertices);

// Ear clipping of a face projected onto the ground plane. Gives index
// triples into vertices, counter-clockwise in the projection. Throws a
// FormatError when the projection crosses itself.
std::vector<std::array<int, 3>> triangulateFace(const std::vector<Vec3>& vertices);

}  // namespace vantero
