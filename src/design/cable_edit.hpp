#pragma once
// What the cable editor does to its working copy without any screen: new
// laying segments, the check of one segment entry and the route text.
#include <string>
#include <string_view>

#include "document/json.hpp"

namespace vantero {

// Initial values of a new laying segment of the cable.
Json newCableSegment(const Json& cable);

// Throws the FormatError of validateCableSegments for the cable carrying
// only this entry and no route.
void checkCableSegmentEntry(const Json& cable, const Json& segment);

// One point per line, coordinates joined by ";", plain decimals with a
// point that read back unchanged through parseGermanNumber.
std::string formatCableRoute(const Json& route);

// The route points of the text; "Ungültige Trassenkoordinate." for a part
// that reads as no number. Blank lines are dropped.
Json readCableRoute(std::string_view text);

}  // namespace vantero
