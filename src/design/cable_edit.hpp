#pragma once
// What the cable editor does to its working copy without any screen: new
// laying segments, the check of one segment entry and the route text.
#include <optional>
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

// What the cable editor holds while it is open.
struct CableEditorDialogState {
    // A deep copy of the cable given to the editor; every control writes here.
    Json cable;
    // The route field's text, read back only on take-over.
    std::string routeText;
    // The sentence of the last failed take-over.
    std::optional<std::string> error;
};

// The editor's state over its own copy of the cable.
CableEditorDialogState initCableEditorDialogState(const Json& cable);

// "Leitung übernehmen": the route from the text, then the plan's cable
// checks on this cable alone. True when the cable may be returned; else the
// error holds the sentence and the route keeps what the text gave.
bool acceptCableEdit(CableEditorDialogState& state);

}  // namespace vantero
