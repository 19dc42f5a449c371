/*
 * Turns an edit of selected modules into a manual layout and lays the planner out again. The
 * selection is first widened to whole units, then the stored modules are copied without the
 * removed ones or with the chosen ones shifted. The new list is frozen onto the roof, and
 * recomputePlannerLayout decides whether it holds. All of this happens on a deep copy.
 */
#include "layout/module_selection.hpp"

#include <algorithm>
#include <unordered_set>

#include "layout/layout_signature.hpp"
#include "layout/planner_layout.hpp"
#include "layout/table_geometry.hpp"

namespace vantero {

namespace {

const Json& planeModules(const Json& roof) { return jsonAt(jsonAt(jsonAt(roof, "result"), "plane"), "modules"); }

}  // namespace

std::vector<std::int64_t> expandModuleSelection(const Json& roof, const std::vector<std::int64_t>& indices) {
    const auto count = static_cast<std::int64_t>(readNumber(jsonAt(jsonAt(roof, "result"), "count")));
    for (const std::int64_t i : indices) requireCondition(i >= 0 && i < count, "Modulauswahl ist veraltet.");
    const std::int64_t unit = std::max(modulesPerLayoutUnit(roof), 1);
    std::vector<std::int64_t> selected;
    std::unordered_set<std::int64_t> seen;
    for (const std::int64_t i : indices) {
        // Rounds down to the start of the unit: with a unit of 3, index 7 gives 6 and selects 6, 7
        // and 8. The set drops repeats when two indices fall into one unit.
        const std::int64_t first = (i / unit) * unit;
        for (std::int64_t k = first; k < first + unit; ++k) {
            if (seen.insert(k).second) selected.push_back(k);
        }
    }
    return selected;
}

Json editSelectedModules(const Json& planner, std::int64_t roofIndex, const std::vector<std::int64_t>& indices,
                         bool remove, double dx, double dy) {
    requireCondition(jsonAt(planner, "layoutReady") == Json(true) && !indices.empty(),
                     "Zuerst Module platzieren und auswählen.");
    const Json& roofs = jsonAt(planner, "roofs");
    requireCondition(roofs.is_array() && roofIndex >= 0 && roofIndex < static_cast<std::int64_t>(roofs.size()),
                     "Dachauswahl ist veraltet.");
    requireNumberInRange(Json(dx), "Seitliche Verschiebung", Json(-100.0), Json(100.0));
    requireNumberInRange(Json(dy), "Verschiebung quer zur Reihe", Json(-100.0), Json(100.0));

    Json copy = deepCopyJson(planner);
    const auto index = static_cast<std::size_t>(roofIndex);
    if (isPresent(copy, "maxKwp")) {
        // The power limit then leaves the other roofs as they stand.
        for (Json& roof : copy["roofs"]) {
            if (!roof.is_object()) continue;
            // The edited roof is frozen here as well; its entry is replaced below by the edited
            // module list.
            roof["manualLayout"] = freezeRoofLayout(roof, copy, planeModules(roof));
        }
    }
    const Json& roof = copy["roofs"][index];
    const std::vector<std::int64_t> selectedList = expandModuleSelection(roof, indices);
    const std::unordered_set<std::int64_t> selected(selectedList.begin(), selectedList.end());

    Json modules = Json::array();
    const Json& stored = planeModules(roof);
    if (stored.is_array()) {
        for (std::size_t i = 0; i < stored.size(); ++i) {
            // Indices count positions in the stored list, so the loop runs over the unedited list
            // while the result is built separately.
            const bool chosen = selected.count(static_cast<std::int64_t>(i)) > 0;
            if (remove && chosen) continue;
            const Json& m = stored[i];
            auto at = [&m](std::size_t k) { return m.is_array() && m.size() > k ? m[k] : Json(); };
            // Unselected modules get a shift of 0, and width and depth are carried over as stored.
            const double s = chosen ? 1.0 : 0.0;
            modules.push_back(Json::array({readNumber(at(0)) + s * dx, readNumber(at(1)) + s * dy, at(2), at(3)}));
        }
    }
    // Built in full before it is assigned, because roof refers into the copy that the next line
    // changes.
    Json manual = freezeRoofLayout(roof, copy, std::move(modules));
    copy["roofs"][index]["manualLayout"] = std::move(manual);
    return recomputePlannerLayout(std::move(copy));
}

}  // namespace vantero
