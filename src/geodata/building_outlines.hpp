#pragma once
// Building outlines around the map centre from the OpenStreetMap building
// data of an Overpass query service: the query, the answer read into
// outline records, and the two roof tags the proposals read.
#include <optional>
#include <string>
#include <string_view>

#include "document/json.hpp"

namespace vantero {

inline constexpr const char* kDefaultBuildingOutlineHost = "https://overpass-api.de";
inline constexpr const char* kSettingBuildingOutlineHost = "buildingOutlineHost";
inline constexpr const char* kBuildingOutlinePath = "/api/interpreter";
// An answer must stay below this many bytes.
inline constexpr std::size_t kBuildingOutlineAnswerLimit = 8000000;

inline constexpr const char* kBuildingServiceUnreachable = "Gebäudedienst nicht erreichbar.";
inline constexpr const char* kBuildingAnswerTooLarge = "Antwort zu groß.";
inline constexpr const char* kBuildingAnswerUnreadable = "Antwort des Gebäudedienstes ist nicht lesbar.";

// "[out:json][timeout:15];way[building](around:120,<lat>,<lng>);out geom;"
// with both in their shortest round-trip form.
std::string buildingOutlineQuery(double lat, double lng);
// The form body "data=<query>" of that query.
std::string buildingOutlineRequestBody(double lat, double lng);

// The outline records {polygon, tags, id} of an answer's text, in the
// answer's order; ways whose outline is no valid roof polygon are left out.
// Throws FormatError(kBuildingAnswerUnreadable) when `elements` is no list.
Json readBuildingOutlines(std::string_view text);

// `roof:direction` (a compass abbreviation or degrees clockwise from north,
// 0 to 360) as the program's azimuth: south 0, east −90, west 90, north
// −180 and 360 gives 180. None for an absent or unreadable value.
std::optional<double> parseRoofDirection(const Json& value);
// `roof:angle` in degrees, 0 to 85, a decimal comma allowed; none
// otherwise.
std::optional<double> parseRoofPitch(const Json& value);

}  // namespace vantero
