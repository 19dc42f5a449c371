/*
 * Derives display facts from the project and result JSON without keeping state, so each function
 * depends only on its arguments.
 */
#include "reports/layout_surface_texts.hpp"

#include "design/electrical_selection.hpp"
#include "layout/layout_adoption.hpp"
#include "layout/table_geometry.hpp"

namespace vantero {

Json selectedStringDesigns(const Json& project) {
    // A selection that is no longer current counts as none, even if its strings are still stored.
    if (!isElectricalSelectionCurrent(project)) return Json::array();
    const Json& strings = jsonAt(jsonAt(jsonAt(project, "electrical"), "selected"), "strings");
    return strings.is_array() ? strings : Json::array();
}

bool isModuleLandscape(const Json& result, std::size_t moduleIndex) {
    const Json& orientation = jsonAt(result, "orientation");
    if (!textIs(orientation, "mixed")) return textIs(orientation, "landscape");
    const Json& modules = jsonAt(jsonAt(result, "plane"), "modules");
    if (!modules.is_array() || moduleIndex >= modules.size()) return false;
    const Json& entry = modules[moduleIndex];
    // Bad indices and short entries read as portrait.
    if (!entry.is_array() || entry.size() < 4) return false;
    return readNumber(entry[2]) > readNumber(entry[3]);
}

std::string describeTableAzimuth(const Json& surface) {
    // An east-west table has two faces, read as index 0 and 1; others use face 0.
    if (isEastWestMounting(surface))
        return compassNameForAzimuth(surfaceAzimuth(surface, 0)) + " / " + compassNameForAzimuth(surfaceAzimuth(surface, 1));
    return compassNameForAzimuth(surfaceAzimuth(surface, 0));
}

}  // namespace vantero
