/*
 * Fits a surface's polygon and modules into a canvas and colours the modules by string. The
 * polygon alone fixes bounds and scale; outline and rectangles then go through the same mapping,
 * so they stay aligned. Colours are settled for all modules before the rectangles are built.
 */
#include "planner/string_plan.hpp"

#include <algorithm>
#include <cmath>

#include "planner/string_colors.hpp"

namespace vantero {

namespace {

// Missing coordinates read as 0, so a short row still yields a point or rectangle.
double at(const Json& list, std::size_t i) { return list.is_array() && i < list.size() ? readNumber(list[i]) : 0.0; }

}  // namespace

StringPlan layoutStringPlan(const Json& surface, const Json& strings, double widthPx, double heightPx) {
    StringPlan plan;
    const Json& polygon = jsonAt(surface, "polygon");
    const Json& modules = jsonAt(surface, "modules");
    double minU = 0, maxU = 0, minV = 0, maxV = 0;
    bool first = true;
    if (polygon.is_array()) {
        for (const Json& p : polygon) {
            const double u = at(p, 0), v = at(p, 1);
            minU = first ? u : std::min(minU, u);
            maxU = first ? u : std::max(maxU, u);
            minV = first ? v : std::min(minV, v);
            maxV = first ? v : std::max(maxV, v);
            first = false;
        }
    }
    // The tighter axis decides: a 10 × 8 m polygon on 432 × 232 px gives min(40, 25) = 25 px per
    // metre. The negated test below also catches NaN.
    double m = std::min((widthPx - 32) / (maxU - minU), (heightPx - 32) / (maxV - minV));
    if (!(m > 0.0) || !std::isfinite(m)) m = 0.0;  // a flat or empty polygon draws at one point
    auto toCanvas = [&](double u, double v) { return Point2{(u - minU) * m + 16, (maxV - v) * m + 16}; };
    if (polygon.is_array()) {
        for (const Json& p : polygon) plan.polygon.push_back(toCanvas(at(p, 0), at(p, 1)));
    }

    const bool haveStrings = strings.is_array() && !strings.empty();
    std::vector<std::uint32_t> colourOf;
    if (haveStrings && modules.is_array()) {
        // Fills in the first string's colour, which modules named by no string keep.
        colourOf.assign(modules.size(), stringColorArgb(strings[0]));
        for (const Json& s : strings) {
            const std::uint32_t colour = stringColorArgb(s);
            const Json& indices = jsonAt(s, "moduleIndices");
            if (!indices.is_array()) continue;
            for (const Json& index : indices) {
                const double i = readNumber(index, -1);
                // Skips negative, fractional and too large indices; a missing number becomes −1
                // and drops out too.
                if (i >= 0 && i < static_cast<double>(colourOf.size()) && i == std::floor(i)) {
                    colourOf[static_cast<std::size_t>(i)] = colour;
                }
            }
        }
    }
    if (modules.is_array()) {
        for (std::size_t j = 0; j < modules.size(); ++j) {
            const Json& r = modules[j];
            StringPlanModule module;
            module.left = (at(r, 0) - minU) * m + 16;
            // v grows upwards but canvas y downwards, so the top edge comes from v plus depth:
            // with maxV 5, v 1, depth 2 and m 20 it lies at 2 · 20 + 16 = 56.
            module.top = (maxV - (at(r, 1) + at(r, 3))) * m + 16;
            module.width = at(r, 2) * m;
            module.height = at(r, 3) * m;
            module.fillArgb = haveStrings ? colourOf[j] : kUnstrungModuleArgb;
            module.number = static_cast<int>(j) + 1;
            module.showsNumber = module.width > 14 && module.height > 12;
            plan.modules.push_back(module);
        }
    }
    return plan;
}

}  // namespace vantero
