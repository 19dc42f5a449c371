/*
 * Turns a cable record into the editor's working copy and back, with the route held as text in
 * between. initCableEditorDialogState copies the cable and writes its route out as lines;
 * acceptCableEdit parses those lines back into the copy and runs the plan checks on it. Until then
 * the route inside the copy can differ from the text on screen.
 */
#include "design/cable_edit.hpp"

#include <charconv>
#include <cmath>

#include "consumption/german_number_input.hpp"
#include "design/cable_segments.hpp"
#include "design/electrician_plan_defaults.hpp"
#include "document/format_error.hpp"
#include "document/trim_text.hpp"
#include "electrician_plan/electrician_plan.hpp"

namespace vantero {

namespace {

// Shortest round-trip digits without exponent; "12.345" would read as a
// thousands group, so it gets a trailing zero.
std::string coordinateText(double value) {
    // Fixed notation can be long: 1e-300 alone takes 300 decimals. to_chars writes no terminator,
    // so the text is cut at written.ptr.
    char buffer[512];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, written.ptr);
    if (isAmbiguousThousandsNumber(text)) text += '0';
    return text;
}

}  // namespace

// The cable's iz becomes izBase and the three factors start at 1, so the product the run
// evaluation forms is at first the cable's own value: 32 A stays 32 × 1 × 1 × 1 = 32 A.
Json newCableSegment(const Json& cable) {
    Json segment = Json::object();
    for (const char* key : {"length", "section", "temperature", "r20OhmKm", "reactance", "source", "installation"}) {
        segment[key] = jsonAt(cable, key);
    }
    segment["parallel"] = 1;
    segment["izBase"] = jsonAt(cable, "iz");
    segment["temperatureFactor"] = 1.0;
    segment["groupFactor"] = 1.0;
    segment["installationFactor"] = 1.0;
    return segment;
}

void checkCableSegmentEntry(const Json& cable, const Json& segment) {
    // The route is emptied because validateCableSegments refuses segments beside one; the other
    // segments are dropped so that an error can only concern this entry.
    Json copy = cable;
    copy["route"] = Json::array();
    copy["segments"] = Json::array({segment});
    validateCableSegments(copy);
}

std::string formatCableRoute(const Json& route) {
    std::string text;
    if (!route.is_array()) return text;
    for (const Json& point : route) {
        if (!text.empty()) text += '\n';
        if (!point.is_array()) continue;
        for (std::size_t i = 0; i < point.size(); ++i) {
            if (i > 0) text += ';';
            text += coordinateText(readNumber(point[i]));
        }
    }
    return text;
}

Json readCableRoute(std::string_view text) {
    Json route = Json::array();
    std::size_t start = 0;
    // start may equal the text size, after a final line break or with empty text; that last empty
    // line is skipped as blank and the break below ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        if (!isBlankText(line)) {
            Json point = Json::array();
            std::size_t from = 0;
            while (true) {
                const std::size_t semicolon = line.find(';', from);
                const std::string_view part =
                    line.substr(from, semicolon == std::string_view::npos ? std::string_view::npos : semicolon - from);
                const std::optional<double> value = parseGermanNumber(trimWhitespace(part));
                requireCondition(value.has_value(), "Ungültige Trassenkoordinate.");
                point.push_back(*value);
                if (semicolon == std::string_view::npos) break;
                from = semicolon + 1;
            }
            route.push_back(std::move(point));
        }
        if (end == text.size()) break;
        start = end + 1;  // "\r\n" leaves an empty line, which is dropped
    }
    return route;
}

CableEditorDialogState initCableEditorDialogState(const Json& cable) {
    CableEditorDialogState state;
    state.cable = deepCopyJson(cable);
    state.routeText = formatCableRoute(jsonAt(cable, "route"));
    return state;
}

bool acceptCableEdit(CableEditorDialogState& state) {
    try {
        // A bad coordinate throws before the assignment, so the old route stays; if the plan check
        // fails later, the new route is already in the copy.
        state.cable["route"] = readCableRoute(state.routeText);
        // Alone in a fresh plan: clashes with the plan's other cables are
        // the plan's business.
        Json plan = defaultElectricalDesign();
        plan["cables"] = Json::array({state.cable});
        validateElectricalDesign(plan);
    } catch (const FormatError& error) {
        state.error = error.sentence();
        return false;
    }
    state.error.reset();
    return true;
}

}  // namespace vantero
