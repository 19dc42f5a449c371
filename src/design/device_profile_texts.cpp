/*
 * Translates between the texts typed in the profile dialogs and the JSON stored in the profiles,
 * in both directions. Bypass stages use lines, "|" and "," for stages, paths and cells; curves use
 * ";" between points and ":" inside a point. Users count cells from 1, the JSON counts from 0, and
 * the shift happens only in parseCellRange and formatBypassStages. Parsing throws on unreadable
 * numbers, while formatting tolerates wrong types and leaves gaps. Whether a network or curve
 * makes sense is not checked here.
 */
#include "design/device_profile_texts.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

#include "consumption/german_number_input.hpp"
#include "document/trim_text.hpp"

namespace vantero {

namespace {

// The largest allowed distance between both ends, so a single range can cover up to 901 cells.
constexpr std::int64_t kMaxRangeSpan = 900;

// Returns at least one part, even for an empty text, and keeps empty parts: "1,,2" gives three.
// The parts are views into text and must not outlive it.
std::vector<std::string_view> splitAt(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// A whole number of digits only (no sign), else nothing.
bool readCellNumber(std::string_view text, std::int64_t& out) {
    text = trimWhitespace(text);
    // Twelve digits fit easily into 64 bits, so the sum below cannot overflow. Leading zeros count
    // towards the limit.
    if (text.empty() || text.size() > 12) return false;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    out = value;
    return true;
}

std::string shortestPlain(double value) {
    // Fixed notation of the smallest or largest doubles takes well over 300 characters, and 512
    // bytes hold them all. Without a precision, to_chars writes the fewest digits that read back
    // as the same value.
    char buffer[512];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, written.ptr);
}

}  // namespace

// "3-5" gives [2,3,4] and "7" gives [6]. Refused are "0", "5-3", "1-2-3" and a range with an empty
// end such as "4-".
Json parseCellRange(std::string_view token) {
    const std::vector<std::string_view> parts = splitAt(trimWhitespace(token), '-');
    std::int64_t first = 0;
    std::int64_t last = 0;
    bool ok = parts.size() <= 2 && readCellNumber(parts[0], first) && first >= 1;
    if (ok && parts.size() == 2) {
        ok = readCellNumber(parts[1], last) && last >= first;
    } else {
        last = first;
    }
    requireCondition(ok, "Zellbereich ungültig.");
    // Tested before the loop, so a mistyped end such as 99999999 does not first fill a huge array.
    requireCondition(last - first <= kMaxRangeSpan, "Zellbereich zu groß.");
    Json cells = Json::array();
    for (std::int64_t n = first; n <= last; ++n) cells.push_back(n - 1);
    return cells;
}

// The line "1-3 | 4,5" becomes one stage with the two paths [0,1,2] and [3,4]. Cells named twice
// are kept as they come.
Json parseBypassStages(std::string_view text) {
    Json stages = Json::array();
    for (std::string_view line : splitAt(text, '\n')) {
        // Only whole blank lines are skipped; an empty piece within a line, as after a trailing
        // comma, is refused by parseCellRange.
        if (isBlankText(line)) continue;
        Json group = Json::array();
        for (std::string_view pathText : splitAt(line, '|')) {
            Json path = Json::array();
            for (std::string_view token : splitAt(pathText, ',')) {
                for (Json& cell : parseCellRange(token)) path.push_back(std::move(cell));
            }
            group.push_back(std::move(path));
        }
        stages.push_back(std::move(group));
    }
    return stages;
}

// Writes each cell singly, so "1-3" comes back as "1,2,3", which parses to the same cells. A group
// that is no array leaves an empty line, which parseBypassStages skips.
std::string formatBypassStages(const Json& stages) {
    std::string text;
    if (!stages.is_array()) return text;
    for (std::size_t g = 0; g < stages.size(); ++g) {
        if (g > 0) text += '\n';
        const Json& group = stages[g];
        if (!group.is_array()) continue;
        for (std::size_t p = 0; p < group.size(); ++p) {
            if (p > 0) text += " | ";
            const Json& path = group[p];
            if (!path.is_array()) continue;
            for (std::size_t c = 0; c < path.size(); ++c) {
                if (c > 0) text += ',';
                // Cuts a fraction towards zero before the shift: 4.7 becomes 4 and is shown as 5.
                const double cell = std::trunc(readNumber(path[c]));
                text += std::to_string(static_cast<long long>(cell) + 1);
            }
        }
    }
    return text;
}

std::string curveNumberText(const Json& number) {
    if (!number.is_number()) return "";
    const double value = readNumber(number);
    if (!std::isfinite(value)) return "";
    std::string text = numberText(number);
    // Exponent notation is written out in full: a float shown as 1e-07 becomes "0.0000001". Large
    // floats without a point get ".0", so the text still shows a float.
    if (text.find('e') != std::string::npos) {
        text = shortestPlain(value);
        if (number.is_number_float() && text.find('.') == std::string::npos) text += ".0";
    }
    // "5.125" would read as five thousand one hundred twenty-five.
    if (isAmbiguousThousandsNumber(text)) text += '0';
    return text;
}

Json formatCurveRows(const Json& curves) {
    Json rows = Json::array();
    if (!curves.is_array()) return rows;
    for (const Json& curve : curves) {
        std::string points;
        const Json& list = jsonAt(curve, "points");
        if (list.is_array()) {
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (i > 0) points += ';';
                const Json& point = list[i];
                // A missing half becomes an empty text, but the colon is still written, so the
                // other half keeps its side.
                points += curveNumberText(point.is_array() && !point.empty() ? point[0] : Json());
                points += ':';
                points += curveNumberText(point.is_array() && point.size() > 1 ? point[1] : Json());
            }
        }
        Json row = Json::object();
        row["voltage"] = jsonAt(curve, "voltage");
        row["points"] = points;
        rows.push_back(std::move(row));
    }
    return rows;
}

// The points text "0,5:97,2;1:96" becomes [[0.5,97.2],[1.0,96.0]]; the voltage is passed on
// unread. The count of numbers per point is not tested here, so "1:2:3" yields a point of three.
Json parseCurveRows(const Json& rows) {
    Json curves = Json::array();
    if (!rows.is_array()) return curves;
    for (const Json& row : rows) {
        const Json& text = jsonAt(row, "points");
        // get_ref gives the stored string itself; a view of a copy would dangle after this
        // statement. Points that are missing or no text are read as an empty text, which splitAt
        // still hands on as one piece.
        const std::string_view pointsText = text.is_string() ? std::string_view(text.get_ref<const std::string&>())
                                                             : std::string_view();
        Json points = Json::array();
        for (std::string_view piece : splitAt(pointsText, ';')) {
            Json point = Json::array();
            for (std::string_view part : splitAt(piece, ':')) {
                const std::optional<double> value = parseGermanNumber(trimWhitespace(part));
                requireCondition(value.has_value(), "Kennlinienzahl ungültig.");
                point.push_back(*value);
            }
            points.push_back(std::move(point));
        }
        Json curve = Json::object();
        curve["voltage"] = jsonAt(row, "voltage");
        curve["points"] = std::move(points);
        curves.push_back(std::move(curve));
    }
    return curves;
}

}  // namespace vantero
