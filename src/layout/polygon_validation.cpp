/*
 * Checks an outline's shape, coordinate range and area, and wraps angles into a single turn. The
 * polygon check tests the list first, then every pair, and only then forms the area sum, so the
 * sum can index points and read numbers without tests of its own. The azimuth functions stand
 * apart from it; oppositeAzimuth leaves the wrapping to normalizeAzimuth.
 */
#include "layout/polygon_validation.hpp"

#include <cmath>

namespace vantero {

void validatePolygonCoordinates(const Json& polygon, bool geographic) {
    requireCondition(polygon.is_array() && polygon.size() >= 3 && polygon.size() <= 200,
                     "3 bis 200 Eckpunkte erforderlich.");
    for (const auto& point : polygon) {
        // A text in a pair is no number: the range check below names it.
        requireCondition(point.is_array() && point.size() == 2, "Koordinatenpaar erforderlich.");
        if (geographic) {
            requireNumberInRange(point[0], "Breitengrad", Json(47.0), Json(55.2));
            requireNumberInRange(point[1], "Längengrad", Json(5.5), Json(15.5));
        } else {
            requireNumberInRange(point[0], "Koordinate", Json(-100000.0), Json(100000.0));
            requireNumberInRange(point[1], "Koordinate", Json(-100000.0), Json(100000.0));
        }
    }
    // Shoelace sum relative to the first vertex, so large coordinates keep
    // their precision.
    const double x0 = readNumber(polygon[0][0]);
    const double y0 = readNumber(polygon[0][1]);
    double sum = 0.0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const auto& a = polygon[i];
        const auto& b = polygon[(i + 1) % polygon.size()];
        const double ax = readNumber(a[0]) - x0;
        const double ay = readNumber(a[1]) - y0;
        const double bx = readNumber(b[0]) - x0;
        const double by = readNumber(b[1]) - y0;
        sum += ax * by - bx * ay;
    }
    // The sum is twice the signed area, in square degrees for geographic input; fabs accepts
    // either winding. A crossed outline whose halves cancel fails here too.
    requireCondition(std::fabs(sum) > (geographic ? 1e-16 : 1e-8),
                     "Fläche ist entartet: Eckpunkte dürfen nicht auf einer Linie liegen.");
}

double normalizeAzimuth(double azimuth) {
    double a = std::fmod(azimuth + 180.0, 360.0);
    // fmod keeps the sign of its dividend: −190 gives −10, is lifted to 350 and returns 170, while
    // 180 gives 0 and returns −180.
    if (a < 0) a += 360.0;
    return a - 180.0;
}

double oppositeAzimuth(double azimuth) { return normalizeAzimuth(azimuth + 180.0); }

}  // namespace vantero
