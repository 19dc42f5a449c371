/*
 * Checks the laying segments of a cable and throws at the first broken rule. The list as a whole
 * comes first, with its size and the ban on a route beside it; then each segment is checked
 * against the table of bounds and the text limits. A null or empty list passes without looking at
 * the route.
 */
#include "design/cable_segments.hpp"

#include <iterator>
#include <string>
#include <vector>

namespace vantero {

namespace {

struct SegmentBound {
    const char* key;
    double min;
    double max;
    bool whole;
};

constexpr SegmentBound kSegmentBounds[] = {
    {"length", 0.01, 100000.0, false},     {"section", 0.1, 2500.0, false},
    {"temperature", -40.0, 120.0, false},  {"r20OhmKm", 0.0001, 1000.0, false},
    {"reactance", 0.0, 10.0, false},       {"izBase", 0.01, 100000.0, false},
    {"temperatureFactor", 0.01, 2.0, false}, {"groupFactor", 0.01, 2.0, false},
    {"installationFactor", 0.01, 2.0, false}, {"parallel", 1.0, 20.0, true},
};

// A route without points: missing, null or an empty list.
bool routeIsEmpty(const Json& route) { return route.is_null() || (route.is_array() && route.empty()); }

}  // namespace

void validateCableSegments(const Json& cable) {
    const Json& segments = jsonAt(cable, "segments");
    if (segments.is_null()) return;
    requireCondition(segments.is_array() && segments.size() <= 24, "Höchstens 24 Verlegeabschnitte.");
    if (segments.empty()) return;
    // Route and segments would both state the length, and the segmented evaluation reads only the
    // segments.
    requireCondition(routeIsEmpty(jsonAt(cable, "route")),
                     "Bei Verlegeabschnitten die Gesamttrasse entfernen und ihre Längen auf die Abschnitte "
                     "verteilen.");
    // Labels built once: segment lists are checked in every cable evaluation.
    static const std::vector<std::string> labels = [] {
        std::vector<std::string> built;
        for (const SegmentBound& bound : kSegmentBounds) built.push_back(std::string("Verlegeabschnitt ") + bound.key);
        return built;
    }();
    static const std::string sourceLabel = "Abschnittsquelle";
    static const std::string installationLabel = "Verlegebedingungen";
    for (const Json& segment : segments) {
        requireCondition(segment.is_object(), "Verlegeabschnitt ungültig.");
        // labels is built from the same table in the same order, so index b fits both.
        for (std::size_t b = 0; b < std::size(kSegmentBounds); ++b) {
            const SegmentBound& bound = kSegmentBounds[b];
            requireNumberInRange(jsonAt(segment, bound.key), labels[b], Json(bound.min), Json(bound.max), bound.whole);
        }
        requireTextMaxLength(jsonAt(segment, "source"), sourceLabel, 1500);
        requireTextMaxLength(jsonAt(segment, "installation"), installationLabel, 600);
    }
}

}  // namespace vantero
