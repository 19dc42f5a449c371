/*
 * Draws one planned surface as a single SVG string. buildSitePlanSvg checks the two required
 * lists, planFrame derives scale and offsets from the outline, and moduleColors settles one fill
 * per module before drawing starts. The helpers then append to one shared buffer, and positions
 * pass through the same PlanFrame so that all shapes line up. SVG paints in document order, hence
 * the sequence: outline, obstacles, modules with their numbers, table frames on top.
 */
#include "reports/site_plan_svg.hpp"

#include <algorithm>
#include <limits>
#include <vector>

#include "planner/string_colors.hpp"
#include "reports/svg_text.hpp"

namespace vantero {

namespace {

const Json& requireList(const Json& record, const char* key, const char* sentence) {
    const Json& value = jsonAt(record, key);
    if (!value.is_array()) throw FormatError(sentence);
    return value;
}

// A missing entry counts as 0, so a module given as [1, 2] is drawn with zero width and height
// instead of stopping the plan.
double entryNumber(const Json& list, std::size_t i) {
    return list.is_array() && i < list.size() ? readNumber(list[i]) : 0.0;
}

// Maps plane metres to drawing units. The vertical axis is flipped: v grows upwards in the plane
// while y grows downwards in SVG, so y is measured from the top edge v1 and x from the left edge
// u0.
struct PlanFrame {
    double u0 = 0, v1 = 0, s = 1, ox = 0, oy = 0;
    double x(double u) const { return ox + (u - u0) * s; }
    double y(double v) const { return oy + (v1 - v) * s; }
};

// Fits the outline's bounding box and centres it. For 20 × 10 m the scale is the smaller of 440 /
// 20 = 22 and 205 / 10 = 20.5; the drawing is then 410 × 205 units with offsets 45 and 27.5.
// Obstacles, modules and tables do not widen the box.
PlanFrame planFrame(const Json& polygon) {
    double u0 = std::numeric_limits<double>::infinity(), u1 = -u0, v0 = u0, v1 = -u0;
    for (const Json& point : polygon) {
        const double u = entryNumber(point, 0), v = entryNumber(point, 1);
        u0 = std::min(u0, u);
        u1 = std::max(u1, u);
        v0 = std::min(v0, v);
        v1 = std::max(v1, v);
    }
    // Without points the bounds are still infinite and would make the offsets infinite too.
    if (polygon.empty()) u0 = u1 = v0 = v1 = 0;
    PlanFrame f;
    f.u0 = u0;
    f.v1 = v1;
    // One scale for both directions keeps the proportions. The floor of 0.1 m prevents a division
    // by zero when the outline shrinks to a line or a point.
    f.s = std::min(440.0 / std::max(u1 - u0, 0.1), 205.0 / std::max(v1 - v0, 0.1));
    f.ox = (500.0 - (u1 - u0) * f.s) / 2.0;
    f.oy = (260.0 - (v1 - v0) * f.s) / 2.0;
    return f;
}

// Writes "x,y" pairs parted by single spaces. Anything but a list adds nothing, which leaves an
// empty points attribute and still valid markup.
void appendPoints(std::string& out, const PlanFrame& f, const Json& polygon) {
    bool first = true;
    if (!polygon.is_array()) return;
    for (const Json& point : polygon) {
        if (!first) out += ' ';
        first = false;
        appendSvgDec(out, f.x(entryNumber(point, 0)));
        out += ',';
        appendSvgDec(out, f.y(entryNumber(point, 1)));
    }
}

// Colour of each module: the string that names it last, else the first
// string; without strings the mounting's plain colours.
std::vector<std::string> moduleColors(const Json& surface, const Json* strings, std::size_t count) {
    std::vector<std::string> colors(count);
    if (strings != nullptr && strings->is_array() && !strings->empty()) {
        std::vector<std::string> stringColors;
        stringColors.reserve(strings->size());
        for (const Json& record : *strings) {
            std::string color(1, '#');
            color += stringColorHex(record);
            stringColors.push_back(std::move(color));
        }
        // -1 marks a module no string names. Strings are walked in ascending order and overwrite,
        // so the last one wins.
        std::vector<int> owner(count, -1);
        for (std::size_t k = 0; k < strings->size(); ++k) {
            const Json& indices = jsonAt((*strings)[k], "moduleIndices");
            if (!indices.is_array()) continue;
            for (const Json& index : indices) {
                if (!index.is_number()) continue;
                const double i = readNumber(index);
                // Indexes count from 0. The range is tested before the cast, since converting a
                // negative or too large double to an unsigned integer is undefined. With 12
                // modules, 12 and -1 are dropped by the range and 2.5 by the comparison with its
                // whole part.
                if (i >= 0 && i < static_cast<double>(count) && i == static_cast<double>(static_cast<std::size_t>(i)))
                    owner[static_cast<std::size_t>(i)] = static_cast<int>(k);
            }
        }
        for (std::size_t i = 0; i < count; ++i) colors[i] = stringColors[owner[i] < 0 ? 0 : static_cast<std::size_t>(owner[i])];
        return colors;
    }
    // East-west mounting alternates two colours by position in the list, so the picture depends on
    // the order of the modules.
    const bool eastWest = textIs(jsonAt(surface, "mounting"), "eastWest");
    for (std::size_t i = 0; i < count; ++i) colors[i] = eastWest && i % 2 == 1 ? "#16655d" : "#1267a0";
    return colors;
}

// SVG places a rectangle by its top left corner, hence v + height. The tag is left open: the
// caller has to add fill and stroke and close it.
void appendRect(std::string& out, const PlanFrame& f, const Json& entry) {
    const double u = entryNumber(entry, 0), v = entryNumber(entry, 1);
    const double width = entryNumber(entry, 2), height = entryNumber(entry, 3);
    out += "<rect x=\"";
    appendSvgDec(out, f.x(u));
    out += "\" y=\"";
    appendSvgDec(out, f.y(v + height));
    out += "\" width=\"";
    appendSvgDec(out, width * f.s);
    out += "\" height=\"";
    appendSvgDec(out, height * f.s);
    out += '"';
}

}  // namespace

std::string buildSitePlanSvg(const Json& surface, const Json* strings) {
    const char* malformed = "Anlagenfläche des Lageplans ohne gültige Liste „polygon“ oder „modules“.";
    const Json& polygon = requireList(surface, "polygon", malformed);
    const Json& modules = requireList(surface, "modules", malformed);
    const Json& obstacles = jsonAt(surface, "obstacles");
    const Json& tables = jsonAt(surface, "tables");
    const PlanFrame f = planFrame(polygon);
    const std::vector<std::string> colors = moduleColors(surface, strings, modules.size());

    std::string out;
    // An estimate only, larger when each module also gets a text element. It saves reallocations
    // and has no effect on the result.
    out.reserve(400 + modules.size() * (strings != nullptr ? 240 : 140));
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 500 260\"><polygon points=\"";
    appendPoints(out, f, polygon);
    out += "\" fill=\"#edf4ee\" stroke=\"#102e38\"/>";
    if (obstacles.is_array()) {
        for (const Json& obstacle : obstacles) {
            out += "<polygon points=\"";
            appendPoints(out, f, obstacle);
            out += "\" fill=\"#efb9ad\" stroke=\"#a73d35\"/>";
        }
    }
    for (std::size_t i = 0; i < modules.size(); ++i) {
        const Json& module = modules[i];
        appendRect(out, f, module);
        out += " fill=\"";
        out += colors[i];
        out += "\" stroke=\"white\" stroke-width=\"0.5\"/>";
        // Tests the pointer, whereas moduleColors also tests the content: an empty list gives
        // numbered modules in the plain mounting colours.
        if (strings == nullptr) continue;
        const double u = entryNumber(module, 0), v = entryNumber(module, 1);
        const double width = entryNumber(module, 2), height = entryNumber(module, 3);
        out += "<text x=\"";
        appendSvgDec(out, f.x(u + width / 2.0));
        out += "\" y=\"";
        // Text sits on its baseline, so it is moved 2 units down to look centred in the module.
        appendSvgDec(out, f.y(v + height / 2.0) + 2.0);
        out += "\" fill=\"white\" text-anchor=\"middle\" font-size=\"";
        // A third of the drawn width, capped at 8, lets the number shrink with narrow modules:
        // 20.5 units give about 6.83, and from 24 units on it stays 8.
        const double size = std::min(8.0, width * f.s / 3.0);
        if (size >= 8.0)
            out += '8';
        else
            appendSvgDec(out, size);
        out += "\">";
        // Printed numbers start at 1, so the module with index 0 in "moduleIndices" reads "1".
        appendSvgInt(out, static_cast<long long>(i) + 1);
        out += "</text>";
    }
    if (tables.is_array()) {
        for (std::size_t t = 0; t < tables.size(); ++t) {
            const Json& table = tables[t];
            appendRect(out, f, table);
            // No fill, so the modules under the frame stay visible. The label stands 2 units above
            // the top left corner.
            out += " fill=\"none\" stroke=\"#102e38\" stroke-width=\"1\"/><text x=\"";
            appendSvgDec(out, f.x(entryNumber(table, 0)));
            out += "\" y=\"";
            appendSvgDec(out, f.y(entryNumber(table, 1) + entryNumber(table, 3)) - 2.0);
            out += "\" font-size=\"7\" fill=\"#102e38\">T";
            appendSvgInt(out, static_cast<long long>(t) + 1);
            out += "</text>";
        }
    }
    out += "</svg>";
    return out;
}

}  // namespace vantero
