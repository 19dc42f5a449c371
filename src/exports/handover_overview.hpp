#pragma once
// What the hand-over screen shows, derived afresh from the project on every
// refresh: the bill of materials, the hand-off section and the two summary
// lines. A part that cannot be derived gives its sentence instead, so the
// screen can still show the rest and the controls that mend it.
#include <cstdint>
#include <string>

#include "document/json.hpp"

namespace vantero {

struct HandoverOverview {
    // The positions of the bill of materials; empty when it failed.
    Json positions = Json::array();
    // The sentence of a failing bill of materials, else empty.
    std::string positionsFailure;
    // The section over its defaults (the defaults when it is refused).
    Json section;
    std::string sectionFailure;
    // "<k> Änderungen seit der letzten Übergabe", "Noch keine
    // Vergleichsbasis gespeichert" or the sentence of a failing material list.
    std::string changesLine;
    // "CSV-Profil: <preset> · <a> Unterlage(n) · <c>/5 Baustellenprüfungen",
    // or the sentence of a refused section.
    std::string profileLine;
};

HandoverOverview deriveHandoverOverview(const Json& project, const Json& catalog, const std::string& projectId,
                                        std::int64_t nowMicros);

// "Vollständig", "Einkauf / Warenwirtschaft", "Kompakt", else "Benutzerdefiniert".
std::string csvPresetShortLabel(const Json& preset);
// "<category label> · <size in KB, one decimal> KB · <first 12 of sha256>".
std::string attachmentSubtitle(const Json& attachment);
// Kind, manufacturer and sku that are not empty, joined with " · ".
std::string positionSubtitle(const Json& position);
// "<quantity> <unit>", the quantity "offen" when it is not a number.
std::string positionQuantity(const Json& position);
// True for a position of the user's extra rows (id not starting "auto-").
bool isExtraMaterialPosition(const Json& position);

}  // namespace vantero
