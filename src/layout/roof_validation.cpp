/*
 * Checks roof outlines one by one and the relations between a planner's roofs, dormers and
 * obstacles. validateRoofPolygon judges a single outline. checkRoofsDoNotOverlap first runs
 * validateRoofsObstaclesAndDormers, because its exemption for a dormer and its parent relies on
 * the links and the containment tested there. A broken rule ends the check with an exception, and
 * the planner is only read.
 */
#include "layout/roof_validation.hpp"

#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "layout/polygon_geometry.hpp"
#include "layout/polygon_validation.hpp"

namespace vantero {

namespace {

const Json& listAt(const Json& object, std::string_view key) {
    // The static list lets the function return a reference even when the key is absent or holds no
    // list.
    static const Json empty = Json::array();
    const Json& value = jsonAt(object, key);
    return value.is_array() ? value : empty;
}

std::string nameOf(const Json& record) {
    const Json& name = jsonAt(record, "name");
    return name.is_string() ? name.get<std::string>() : std::string();
}

// The kind alone decides, whether or not the roof names a parent.
bool isDormer(const Json& roof) { return isPresent(roof, "dormerKind"); }

bool properCrossing(const LocalPoint& a0, const LocalPoint& a1, const LocalPoint& b0, const LocalPoint& b1) {
    const double f = crossProduct2d(b0, b1, a0);
    const double g = crossProduct2d(b0, b1, a1);
    // The ends of a must lie strictly on opposite sides of b, and then the reverse. An end on the
    // other line makes the product 0, so touching does not count; the negated test also turns a
    // NaN into no crossing.
    if (!(f * g < 0.0)) return false;
    return crossProduct2d(a0, a1, b0) * crossProduct2d(a0, a1, b1) < 0.0;
}

// Ids in list order; roofs without id are not indexed.
std::unordered_map<std::string, std::size_t> indexRoofIds(const Json& roofs) {
    std::unordered_map<std::string, std::size_t> index;
    for (std::size_t i = 0; i < roofs.size(); ++i) {
        const Json& id = jsonAt(roofs[i], "id");
        if (id.is_null()) continue;
        requireTextMaxLength(id, "Dachflächenkennung", 200);
        const std::string text = id.get<std::string>();
        // Empty and repeated ids are refused, so each indexed id leads to exactly one roof.
        requireCondition(!text.empty() && index.find(text) == index.end(),
                         "Dachflächenkennungen müssen eindeutig sein.");
        index.emplace(text, i);
    }
    return index;
}

// The pointer refers into roofs and is valid only while that list stays unchanged. A reference
// that is no string finds nothing, just like an unknown id.
const Json* findRoof(const std::unordered_map<std::string, std::size_t>& index, const Json& roofs,
                     const Json& id) {
    if (!id.is_string()) return nullptr;
    const auto it = index.find(id.get<std::string>());
    return it == index.end() ? nullptr : &roofs[it->second];
}

// A null id must match nothing: otherwise a roof without a parent could pass as the child of a
// roof without an id, and their overlap would go unchecked.
bool sameId(const Json& reference, const Json& id) { return !id.is_null() && jsonEquals(reference, id); }

}  // namespace

void validateRoofPolygon(const Json& polygon) {
    // Comes first, because the steps below rely on at least three points with numeric coordinates.
    validatePolygonCoordinates(polygon, true);
    const std::vector<LocalPoint> p = toLocalPolygon(polygon);
    // From here on lengths are in local metres; the absolute value accepts either winding.
    requireCondition(std::fabs(signedPolygonArea(p)) >= 0.1, "Fläche zu klein oder Punkte auf einer Linie.");
    const std::size_t n = p.size();
    for (std::size_t j = 0; j < n; ++j) {
        const LocalPoint& a = p[j];
        const LocalPoint& b = p[(j + 1) % n];
        requireCondition(pointLength({b.x - a.x, b.y - a.y}) > 0.01, "Benachbarte Punkte müssen verschieden sein.");
        // Edge j + 1 shares a corner with edge j, so the search starts two further on and meets
        // each pair once. With four points, edge 0 is tested against edge 2 only, since edge 3
        // ends where edge 0 begins. The limit of 200 points bounds this at 19,700 pairs.
        for (std::size_t l = j + 2; l < n; ++l) {
            if ((l + 1) % n == j) continue;  // the edge before edge 0, across the closing point
            requireCondition(!properCrossing(a, b, p[l], p[(l + 1) % n]), "Kanten dürfen sich nicht kreuzen.");
        }
    }
}

void validateRoofsObstaclesAndDormers(const Json& planner) {
    const Json& roofs = listAt(planner, "roofs");
    // Indexed before the loop, so a dormer may stand in the list ahead of its main roof.
    const auto index = indexRoofIds(roofs);

    for (const Json& roof : roofs) {
        const bool dormer = isDormer(roof);
        if (dormer) {
            const Json& kind = jsonAt(roof, "dormerKind");
            requireCondition(textIs(kind, "shed") || textIs(kind, "flat") || textIs(kind, "gable") ||
                                 textIs(kind, "model"),
                             "Gaubenform unbekannt.");
            requireCondition(isPresent(roof, "id"), "Gaube benötigt eine Dachflächenkennung.");
            const Json& confirmed = jsonAt(roof, "heightConfirmed");
            requireCondition(confirmed.is_null() || confirmed.is_boolean(), "Prüfstatus der Gaubenhöhe ungültig.");
        }
        if (isPresent(roof, "parentClearanceM")) {
            requireNumberInRange(jsonAt(roof, "parentClearanceM"), "Abstand zur Gaube", Json(0.0), Json(5.0));
        }
        const Json& parentId = jsonAt(roof, "parentRoofId");
        if (parentId.is_null()) {
            // Only the kind "model" may go without a parent; an ordinary roof without one is done
            // here.
            requireCondition(!dormer || textIs(jsonAt(roof, "dormerKind"), "model"),
                             "Gezeichnete Gaube benötigt eine Hauptdachfläche.");
            continue;
        }
        const Json* parent = findRoof(index, roofs, parentId);
        // The parent must not be a dormer itself, which limits nesting to one level and also
        // refuses a roof that names itself.
        requireCondition(parent != nullptr && !isDormer(*parent) && dormer,
                         "Gaube benötigt eine vorhandene Hauptdachfläche.");
        if (!polygonContainsPolygon(jsonAt(*parent, "polygon"), jsonAt(roof, "polygon"))) {
            throw FormatError("„" + nameOf(roof) + "“ liegt nicht vollständig auf „" + nameOf(*parent) +
                              "“. Gaubenumriss oder Hauptdach korrigieren.");
        }
    }

    for (const Json& obstacle : listAt(planner, "obstacles")) {
        const Json& roofId = jsonAt(obstacle, "roofId");
        // An obstacle without a roofId is allowed; one that names a roof must find it.
        if (roofId.is_null()) continue;
        requireCondition(findRoof(index, roofs, roofId) != nullptr,
                         "Sperrfläche verweist auf eine fehlende Dachfläche.");
    }
}

void checkRoofsDoNotOverlap(const Json& planner) {
    validateRoofsObstaclesAndDormers(planner);
    const Json& roofs = listAt(planner, "roofs");
    for (std::size_t j = 0; j < roofs.size(); ++j) {
        const Json& later = roofs[j];
        // Each pair is compared once, the later roof against those before it.
        for (std::size_t l = 0; l < j; ++l) {
            const Json& earlier = roofs[l];
            // A dormer lies on its parent by design, so the pair is skipped whichever comes first
            // in the list. Two dormers on one parent are still compared, as is a dormer with any
            // other roof.
            if (sameId(jsonAt(earlier, "parentRoofId"), jsonAt(later, "id")) ||
                sameId(jsonAt(later, "parentRoofId"), jsonAt(earlier, "id"))) {
                continue;
            }
            if (polygonsOverlap(jsonAt(later, "polygon"), jsonAt(earlier, "polygon"))) {
                throw FormatError("„" + nameOf(later) + "“ und „" + nameOf(earlier) +
                                  "“ überlappen. Doppelte Flächen entfernen oder die gemeinsamen Dachkanten "
                                  "korrigieren.");
            }
        }
    }
}

}  // namespace vantero
