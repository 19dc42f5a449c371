#pragma once
// The German words for the stored kind keys of a planned cable and of a
// plan connection, for the documents: "Drehstrom" for "ac3", "Kupfer" for
// "cu", "Auslösung" for a "trip" line. The keys stay in the document.
#include <string>
#include <string_view>

#include "document/json.hpp"

namespace vantero {

// "Gleichstrom" (dc), "Wechselstrom" (ac1), "Drehstrom" (ac3); "offen"
// without a value; another text as it stands.
std::string cableCircuitText(const Json& circuit);
// "Kupfer" (cu), "Aluminium" (al); "offen" without a value; another text as it stands.
std::string conductorMaterialText(const Json& material);
// The kind of a single-line connection: "AC", "DC", "Erdung", "Messsignal",
// "Auslösung", "Regelung / Steuerung", "Schutz-Hilfsenergie"; another type as it stands.
std::string connectionKindText(std::string_view type);

// The way of a cable or connection: "von HAK nach ZS". In words, as the
// document fonts have no arrow glyph and "->" is no German.
std::string routeText(const std::string& from, const std::string& to);

}  // namespace vantero
