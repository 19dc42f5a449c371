#pragma once
namespace vantero {

// One triangle of a terrain grid cell with its plane gradients in metres of
// height per metre towards east and north.
struct TerrainTriangle {
    double ax = 0, ay = 0, az = 0;
    double bx = 0, by = 0, bz = 0;
    double cx = 0, cy = 0, cz = 0;
    double gradientEast = 0;
    double gradientNorth = 0;
    // (B − A).x · (C − A).y − (B − A).y · (C − A).x: twice the signed area.
    double determinant = 0;
};

// Corners (x east, y north, z height) with determinant and gradients.
TerrainTriangle makeTerrainTriangle(double ax, double ay, double az, double bx, double by, double bz, double cx,
                                    double cy, double cz);

// Slope of the triangle's plane: atan(|gradient|) in degrees.
double terrainSlopeDegrees(const TerrainTriangle& triangle);
// True when the slope is a number of at most 60.0000001 degrees.
bool isTerrainSlopeAcceptable(const TerrainTriangle& triangle);

}  // namespace vantero
