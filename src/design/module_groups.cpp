/*
 * Matches the faces of the roof layout with the electrical surfaces of the system and lists each
 * group's modules in row order. The module data are first checked against the project and the
 * layout. Faces are then walked in order, an east-west face giving two groups, and each group
 * takes the next system surface by position, not by name. The first disagreement throws, so the
 * result is returned only when faces and surfaces have been used up together.
 */
#include "design/module_groups.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "document/planning_workflow.hpp"
#include "forms/cost_texts.hpp"
#include "layout/polygon_validation.hpp"

namespace vantero {

namespace {

// One absolute limit for watts, module dimensions, degrees and kWp alike; a difference of exactly
// 0.001 already counts as unequal.
constexpr double kTolerance = 0.001;

bool near(double a, double b) { return std::abs(a - b) < kTolerance; }

// Azimuth of the face's modules for one side of the racks.
double faceAzimuth(const Json& face, int side) {
    // East-west faces take their direction from pairAzimuth, with -90 when it is missing; side 1
    // then faces the opposite way.
    const double azimuth = textIs(jsonAt(face, "mounting"), "eastWest") ? readNumber(jsonAt(face, "pairAzimuth"), -90.0)
                                                                        : readNumber(jsonAt(face, "azimuth"), 0.0);
    return side == 1 ? oppositeAzimuth(azimuth) : azimuth;
}

// A module while it is being sorted; index remembers its place in the face's module list, which is
// what the group finally stores.
struct Position {
    std::int64_t row;  // v in whole millimetres
    double u;
    std::size_t index;
};

// A missing or too short placement reads as 0 instead of failing.
double placementValue(const Json& placement, std::size_t i) {
    return placement.is_array() && placement.size() > i ? readNumber(placement[i]) : 0.0;
}

}  // namespace

Json collectStringSurfaces(const Json& project, const Json& moduleElectrical) {
    // A ground project's planner and layout carry their own names; the
    // sentence is built only once a rule is broken.
    const auto require = [&project](bool condition, auto sentence) {
        if (!condition) throw FormatError(sentence(layoutStepName(project)));
    };
    const Json& roof = jsonAt(project, "roof");
    require(roof.is_object() && isPresent(project, "planner"), [&project](const std::string&) {
        return "Zuerst die Modulbelegung im " + plannerToolName(project) + " übernehmen.";
    });
    const Json& system = jsonAt(project, "system");
    const double wp = readNumber(jsonAt(moduleElectrical, "wp"));
    require(near(readNumber(jsonAt(system, "modulePowerWp")), wp), [](const std::string& layout) {
        return "Modulleistung im Projekt passt nicht zur gewählten " + layout + ".";
    });
    const Json& dimensions = jsonAt(roof, "spec");
    require(near(readNumber(jsonAt(dimensions, "w")), readNumber(jsonAt(moduleElectrical, "width"))) &&
                near(readNumber(jsonAt(dimensions, "h")), readNumber(jsonAt(moduleElectrical, "height"))) &&
                near(readNumber(jsonAt(dimensions, "wp")), wp),
            [](const std::string& layout) {
                return "Modulmaße und Leistung passen nicht zur " + layout + ". Mit diesem Modul neu belegen.";
            });

    const Json& faces = jsonAt(roof, "surfaces");
    const Json& systemSurfaces = jsonAt(system, "surfaces");
    const std::size_t surfaceCount = systemSurfaces.is_array() ? systemSurfaces.size() : 0;
    Json groups = Json::array();
    // Runs on across faces and sides, so the order of system.surfaces must follow the order of the
    // faces, side 0 before side 1.
    std::size_t taken = 0;
    std::vector<Position> positions;
    const std::size_t faceCount = faces.is_array() ? faces.size() : 0;
    for (std::size_t roofIndex = 0; roofIndex < faceCount; ++roofIndex) {
        const Json& face = faces[roofIndex];
        const Json& modules = jsonAt(face, "modules");
        const std::size_t moduleCount = modules.is_array() ? modules.size() : 0;
        const bool eastWest = textIs(jsonAt(face, "mounting"), "eastWest");
        const int sides = eastWest ? 2 : 1;
        for (int side = 0; side < sides; ++side) {
            positions.clear();
            const std::size_t step = eastWest ? 2 : 1;
            // The two sides of an east-west face alternate in the module list: of five modules,
            // side 0 takes indices 0, 2 and 4, side 1 takes 1 and 3.
            for (std::size_t i = static_cast<std::size_t>(side); i < moduleCount; i += step) {
                const Json& placement = modules[i];
                positions.push_back(
                    {std::llround(placementValue(placement, 1) * 1000.0), placementValue(placement, 0), i});
            }
            // Comparing whole millimetres keeps rounding noise from splitting a row: 1.2 and
            // 1.2000001 both become 1200. It also keeps the ordering consistent, which a
            // comparison with a tolerance would not. Modules at the same spot stay in list order.
            std::stable_sort(positions.begin(), positions.end(), [](const Position& a, const Position& b) {
                return a.row != b.row ? a.row < b.row : a.u < b.u;
            });

            // Has to come before the access below, which would otherwise read past the last
            // surface.
            require(taken < surfaceCount, [&project](const std::string&) {
                return describeSurfaceKind(project) + "n und elektrische Flächen stimmen nicht überein.";
            });
            const Json& surface = systemSurfaces[taken++];
            const auto count = static_cast<double>(positions.size());
            // The count must agree exactly, the other values within the tolerance. Twelve modules
            // of 440 W need a surface with 5.28 kWp. A side without modules still uses up a
            // surface, which must then state 0 modules.
            require(readNumber(jsonAt(surface, "modules")) == count &&
                        near(readNumber(jsonAt(surface, "tilt")), readNumber(jsonAt(face, "tilt"))) &&
                        near(readNumber(jsonAt(surface, "azimuth")), faceAzimuth(face, side)) &&
                        near(readNumber(jsonAt(surface, "kwp")), count * wp / 1000.0),
                    [](const std::string& layout) {
                        return "Modulanzahl oder Leistung wurde verändert. " + layout + " erneut übernehmen.";
                    });

            Json indices = Json::array();
            for (const Position& p : positions) indices.push_back(p.index);
            Json group = Json::object();
            group["name"] = jsonAt(surface, "name");
            group["roofIndex"] = roofIndex;
            group["azimuth"] = jsonAt(surface, "azimuth");
            group["tilt"] = jsonAt(surface, "tilt");
            group["moduleIndices"] = std::move(indices);
            group["count"] = positions.size();
            groups.push_back(std::move(group));
        }
    }
    // Catches surfaces left over after the last face, and a layout without faces.
    require(!groups.empty() && taken == surfaceCount,
            [](const std::string& layout) { return layout + " ist unvollständig."; });
    return groups;
}

}  // namespace vantero
