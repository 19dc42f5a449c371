#pragma once
// What the route study screen does with its input and result outside the
// screen itself: the stamp that decides whether a result is current, the
// take-over of the park's stations and blocks, the preset name of a route
// variant and the adoption of a result into a copy of the project.
#include <cstdint>
#include <string>

#include "document/json.hpp"

namespace vantero {

inline constexpr const char* kRouteStudyRouteSourceSuffix = " · Trassenvariante, Auslegung erneut prüfen";

// computePlanningStamp of the project directly followed by the canonical
// JSON of the input; compared as text.
std::string computeRouteStudyStamp(const Json& project, const Json& input);

// The input with one station entry per ParkStation and one block entry per
// ParkInverterGroup of groundPark, in park order, nodes left empty and the
// station costs unset; non-numbers count as 0.
Json routeStudyInputWithPark(const Json& input, const Json& groundPark);

// "Trassenvergleich <hour>:<minute>" of the local time at micros, both
// without leading zeros.
std::string defaultRouteVariantName(std::int64_t micros);

// A new project with the routes of the result written into the park's
// cables, each AC group on its station and the unused stations removed;
// the park's input review and the price review open again. Refuses with one
// German sentence; the given project is never changed.
Json adoptRouteStudy(const Json& project, const Json& input, const Json& result);

}  // namespace vantero
