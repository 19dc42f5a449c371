/*
 * Checks a terrain record in two stages. The first goes through the plain fields: mode, origin,
 * axes, heights, sources and accuracies. Only then is a TerrainGrid built from the record, and its
 * triangles are judged for evenness and slope. The first broken rule ends the run, so later steps
 * rely on the earlier ones.
 */
#include "document/terrain_validation.hpp"

#include <cmath>
#include <string>

#include "document/blank_text.hpp"
#include "document/trim_text.hpp"
#include "layout/terrain_grid.hpp"

namespace vantero {

namespace {

void validateAxis(const Json& axis) {
    requireCondition(axis.is_array() && axis.size() >= 2 && axis.size() <= 33,
                     "Geländeraster: 2 bis 33 Stützstellen je Richtung.");
    for (std::size_t i = 0; i < axis.size(); ++i) {
        requireNumberInRange(axis[i], "Gelände-Koordinate (m)", Json(-500.0), Json(500.0));
        if (i > 0) {
            // Both neighbours are known to be numbers in range by now. The minimum step also rules
            // out duplicates and falling values: 0, 0.05 is refused, and so is 5, 4.
            requireCondition(readNumber(axis[i]) - readNumber(axis[i - 1]) >= 0.1,
                             "Geländekoordinaten müssen aufsteigend sein (mindestens 0,1 m Abstand).");
        }
    }
}

void validateSourceText(const Json& value) {
    requireTextMaxLength(value, "Geländequelle / Höhenbezug", 2000);
    // The length rule comes first because the text is taken by reference here, which needs a
    // string.
    requireCondition(!isBlankText(value.get_ref<const std::string&>()), "Geländequelle und Höhenbezug angeben.");
}

}  // namespace

void validateTerrain(const Json& terrain) {
    requireCondition(terrain.is_object() && numberIs(jsonAt(terrain, "version"), 1), "Geländeformat ungültig.");
    const Json& mode = jsonAt(terrain, "mode");
    requireCondition(textIs(mode, "grid") || textIs(mode, "plane"), "Geländemodell unbekannt.");

    const Json& origin = jsonAt(terrain, "origin");
    requireCondition(origin.is_array() && origin.size() == 2, "WGS84-Bezugspunkt für das Gelände fehlt.");
    requireNumberInRange(origin[0], "Gelände-Breitengrad", Json(47.0), Json(56.0));
    requireNumberInRange(origin[1], "Gelände-Längengrad", Json(5.0), Json(16.0));

    const Json& east = jsonAt(terrain, "east");
    const Json& north = jsonAt(terrain, "north");
    validateAxis(east);
    validateAxis(north);

    const Json& heights = jsonAt(terrain, "heights");
    // One row per north coordinate, one column per east coordinate. With 3 east and 2 north
    // points, heights holds 2 rows of 3 values.
    requireCondition(heights.is_array() && heights.size() == north.size(), "Geländeraster unvollständig.");
    for (const Json& row : heights) {
        requireCondition(row.is_array() && row.size() == east.size(), "Geländeraster unvollständig.");
        for (const Json& h : row) requireNumberInRange(h, "Geländehöhe (m)", Json(-500.0), Json(9000.0));
    }

    validateSourceText(jsonAt(terrain, "source"));
    validateSourceText(jsonAt(terrain, "datum"));
    requireIsoDate(jsonAt(terrain, "sourceDate"), "Stand der Höhendaten", false);
    requireNumberInRange(jsonAt(terrain, "accuracyM"), "Vertikale Unsicherheit (m)", Json(0.001), Json(10.0));
    requireNumberInRange(jsonAt(terrain, "horizontalAccuracyM"), "Lageunsicherheit (m)", Json(0.001), Json(100.0));

    const Json& review = jsonAt(terrain, "review");
    // Only the form is checked: empty or 64 lower-case hex digits. Whether the review still fits
    // the terrain is for isReviewCurrent to say.
    requireCondition(review.is_string() && (review.get_ref<const std::string&>().empty() || isLowerHex64(review)),
                     "Gelände-Prüfstatus ungültig.");

    // Built only now, when axes and heights are known to match in size and hold numbers.
    const TerrainGrid grid(terrain);
    if (textIs(mode, "plane")) {
        // A plane is a single cell of two triangles, whose gradients must agree. Corner heights 0,
        // 1, 1 and, opposite the 0, 2 lie in one plane; with 3 instead of 2 the cell is folded.
        // The size test guards the access to both triangles.
        bool even = east.size() == 2 && north.size() == 2 && grid.triangles.size() == 2;
        if (even) {
            const TerrainTriangle& a = grid.triangles[0];
            const TerrainTriangle& b = grid.triangles[1];
            even = std::fabs(a.gradientEast - b.gradientEast) < 1e-7 &&
                   std::fabs(a.gradientNorth - b.gradientNorth) < 1e-7;
        }
        requireCondition(even, "Eine vereinfachte Geländeebene muss durchgehend dieselbe Neigung haben.");
    }
    for (const TerrainTriangle& triangle : grid.triangles) {
        requireCondition(isTerrainSlopeAcceptable(triangle), "Gelände über 60°: Höhen, Einheiten und Raster prüfen.");
    }
}

}  // namespace vantero
