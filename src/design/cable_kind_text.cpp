/*
 * Looks up German words for stored keys in small tables, all through wordOf, and joins two end
 * points into a route phrase.
 */
#include "design/cable_kind_text.hpp"

#include <utility>

#include "document/trim_text.hpp"

namespace vantero {

namespace {

using Words = std::pair<std::string_view, std::string_view>;

// Null, a number or blank text all give "offen". The comparison is exact, so "AC3" or " cu" finds
// no entry and comes back unchanged, which keeps unknown kinds visible in the document.
std::string wordOf(const Json& value, std::initializer_list<Words> words) {
    if (!value.is_string() || isBlankText(value.get_ref<const std::string&>())) return "offen";
    const std::string& key = value.get_ref<const std::string&>();
    for (const auto& [stored, shown] : words)
        if (key == stored) return std::string(shown);
    return key;
}

}  // namespace

std::string cableCircuitText(const Json& circuit) {
    return wordOf(circuit, {{"dc", "Gleichstrom"}, {"ac1", "Wechselstrom"}, {"ac3", "Drehstrom"}});
}

std::string conductorMaterialText(const Json& material) {
    return wordOf(material, {{"cu", "Kupfer"}, {"al", "Aluminium"}});
}

std::string connectionKindText(std::string_view type) {
    return wordOf(Json(std::string(type)), {{"ac", "AC"},
                                            {"dc", "DC"},
                                            {"earth", "Erdung"},
                                            {"measurement", "Messsignal"},
                                            {"trip", "Auslösung"},
                                            {"control", "Regelung / Steuerung"},
                                            {"aux", "Schutz-Hilfsenergie"}});
}

std::string routeText(const std::string& from, const std::string& to) { return "von " + from + " nach " + to; }

}  // namespace vantero
