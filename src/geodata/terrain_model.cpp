/*
 * Builds terrain records, either from CSV points or from a plane given by height, slope and
 * aspect. Both ways end in gridRecord, which adds axes and heights to the caller's base record,
 * clears the review and validates the whole. Heights are stored in rows by north, with one value
 * per east position. Coordinates are metres from the origin of the base record.
 */
#include "geodata/terrain_model.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "document/terrain_validation.hpp"
#include "document/utf8_text.hpp"
#include "geodata/decimal_text.hpp"
#include "layout/polygon_geometry.hpp"

namespace vantero {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
// The plane reaches this far beyond the outermost corners on each side, so areas at the edge still
// have ground under them.
constexpr double kPlaneMarginM = 20.0;

bool isAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Returns a view into the same characters, so the underlying text must outlive the result.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isAsciiSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isAsciiSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Removes the marks wherever they occur, not only at the start, so one in the middle cannot spoil
// a number.
std::string withoutByteOrderMarks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t next = text.find(kBom, i);
        if (next == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, next - i));
        i = next + kBom.size();
    }
    return out;
}

// Lines at "\n", a "\r" before it dropped.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The last piece is added even when empty, so the result has at least one line and front()
        // is valid for empty text.
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

std::vector<double> sortedDistinct(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // Only exactly equal values merge. Positions 10 and 10.001 stay two columns, and the
    // completeness check then usually fails.
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

Json axisJson(const std::vector<double>& axis) {
    Json out = Json::array();
    for (const double v : axis) out.push_back(v);
    return out;
}

// The value must occur in the ascending axis; for any other, the index of the next greater one
// would come back.
std::size_t indexOf(const std::vector<double>& axis, double value) {
    return static_cast<std::size_t>(std::lower_bound(axis.begin(), axis.end(), value) - axis.begin());
}

Json gridRecord(const Json& baseRecord, const char* mode, const std::vector<double>& east,
                const std::vector<double>& north, Json heights) {
    // Keys of the base record such as source and datum are kept; the ones set below overwrite
    // older values.
    Json record = baseRecord.is_object() ? baseRecord : Json::object();
    record["version"] = 1;
    record["mode"] = mode;
    record["east"] = axisJson(east);
    record["north"] = axisJson(north);
    record["heights"] = std::move(heights);
    // New heights are not covered by an earlier review.
    record["review"] = "";
    validateTerrain(record);
    return record;
}

}  // namespace

Json parseTerrainCsv(std::string_view csvText, const Json& baseRecord) {
    requireCondition(csvText.size() <= kTerrainCsvLimit, "Gelände-CSV darf höchstens 256 KiB groß sein.");
    requireCondition(isValidUtf8(csvText), "Gelände-CSV ist kein gültiger UTF-8-Text.");
    const std::string text = withoutByteOrderMarks(csvText);
    // The lines are views into text, which therefore must live as long as they do. Trimming first
    // removes final line breaks; a blank line between points remains and is refused for not having
    // three parts.
    const std::vector<std::string_view> lines = splitLines(trimmed(text));
    requireCondition(trimmed(lines.front()) == "east_m,north_m,elevation_m",
                     "CSV-Kopf: east_m,north_m,elevation_m (Dezimalpunkt, Komma als Trennzeichen).");
    // The header counts as a line: 5 to 1090 lines are 4 to 1089 points, the upper end being a
    // grid of 33 by 33.
    requireCondition(lines.size() >= 5 && lines.size() <= 1090, "Geländeraster benötigt 4 bis 1.089 Punkte.");

    struct GridPoint {
        double east, north, height;
    };
    std::vector<GridPoint> points;
    points.reserve(lines.size() - 1);
    std::set<std::pair<double, double>> seen;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string line = std::to_string(i + 1);
        const std::string_view text = lines[i];
        double values[3] = {0.0, 0.0, 0.0};
        std::size_t parts = 0;
        std::size_t from = 0;
        for (;;) {
            const std::size_t comma = text.find(',', from);
            // Further parts are counted but not stored, so "1,2,3,4" ends with four parts and is
            // refused without writing past the array.
            if (parts < 3) {
                const std::optional<double> value = parseFiniteDecimal(
                    trimmed(text.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from)));
                // A bad number is reported only for a line of three parts.
                values[parts] = value.value_or(std::numeric_limits<double>::quiet_NaN());
            }
            ++parts;
            if (comma == std::string_view::npos) break;
            from = comma + 1;
        }
        requireCondition(parts == 3, "Gelände-CSV: Zeile " + line + " benötigt drei Zahlen.");
        for (const double v : values) {
            requireCondition(!std::isnan(v), "Gelände-CSV: ungültige Zahl in Zeile " + line + ".");
        }
        // -0 and 0 are one point: the pair is compared by value.
        const double east = values[0] == 0.0 ? 0.0 : values[0];
        const double north = values[1] == 0.0 ? 0.0 : values[1];
        // emplace reports false when the pair is already there. Refusing duplicates is also what
        // makes the count below conclusive.
        requireCondition(seen.emplace(east, north).second, "Doppelter Geländepunkt in Zeile " + line + ".");
        points.push_back({east, north, values[2]});
    }

    std::vector<double> eastValues, northValues;
    for (const GridPoint& p : points) {
        eastValues.push_back(p.east);
        northValues.push_back(p.north);
    }
    const std::vector<double> east = sortedDistinct(std::move(eastValues));
    const std::vector<double> north = sortedDistinct(std::move(northValues));
    // With all points distinct, a count equal to columns times rows means every cell is filled: 3
    // east and 2 north values need 6 points, so 5 are refused.
    requireCondition(east.size() * north.size() == points.size(),
                     "Unvollständiges Höhenraster: Für jede Ost-/Nord-Kombination ist eine Höhe erforderlich.");
    std::vector<std::vector<double>> rows(north.size(), std::vector<double>(east.size(), 0.0));
    // The points may come in any order; each is placed by the position of its coordinates on the
    // axes.
    for (const GridPoint& p : points) rows[indexOf(north, p.north)][indexOf(east, p.east)] = p.height;
    Json heights = Json::array();
    for (const auto& row : rows) heights.push_back(axisJson(row));
    return gridRecord(baseRecord, "grid", east, north, std::move(heights));
}

Json buildTerrainPlane(const Json& planner, const Json& baseRecord, double aspectDeg, double elevationM,
                       double slopeDeg) {
    // The upper limit also keeps the tangent below small, about 1.73 at 60 degrees.
    requireNumberInRange(Json(slopeDeg), "Geländeneigung", Json(0.0), Json(60.0));
    requireNumberInRange(Json(aspectDeg), "Hangrichtung (Nord = 0°)", Json(0.0), Json(360.0));
    // Projected around the origin, so the local point (0, 0) is where elevationM applies.
    const LocalProjection projection = projectionAtPoint(jsonAt(baseRecord, "origin"));
    // Starts as an inverted infinite box that the first corner replaces; the flag any tells
    // whether there was one.
    double minX = std::numeric_limits<double>::infinity(), maxX = -minX, minY = minX, maxY = -minX;
    bool any = false;
    for (const char* key : {"roofs", "obstacles"}) {
        const Json& list = jsonAt(planner, key);
        if (!list.is_array()) continue;
        for (const Json& item : list) {
            for (const LocalPoint& p : projectPolygon(projection, jsonAt(item, "polygon"))) {
                any = true;
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
            }
        }
    }
    requireCondition(any, "Zuerst die tatsächlichen Flächen erfassen.");
    const std::vector<double> east = {minX - kPlaneMarginM, maxX + kPlaneMarginM};
    const std::vector<double> north = {minY - kPlaneMarginM, maxY + kPlaneMarginM};
    const double a = aspectDeg * std::numbers::pi / 180.0;
    const double fall = std::tan(slopeDeg * std::numbers::pi / 180.0);
    Json heights = Json::array();
    for (const double y : north) {
        Json row = Json::array();
        // The bracket is the distance from the origin in the downhill direction. With aspect 180,
        // slope 45 and elevation 100, a point 10 m south (y = -10) gives 100 - 10 = 90, and one 10
        // m north gives 110. Four corners suffice because the height is linear in x and y.
        for (const double x : east) row.push_back(elevationM - (x * std::sin(a) + y * std::cos(a)) * fall);
        heights.push_back(std::move(row));
    }
    return gridRecord(baseRecord, "plane", east, north, std::move(heights));
}

}  // namespace vantero
