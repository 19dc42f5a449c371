/*
 * Looks up a refusal sentence in a fixed table and returns the field, the step and the extra words
 * that lead to its repair; refusalWithWayOut builds on that lookup. The match compares the whole
 * sentence byte for byte, so a refusal reworded elsewhere no longer finds its entry.
 */
#include "document/refusal_place.hpp"

namespace vantero {

namespace {

// The views point at string literals, which live as long as the program; refusalPlace copies them
// into owned strings.
struct KnownPlace {
    std::string_view sentence;
    std::string_view path;
    int step;
    std::string_view wayOut;
};

// Step 3 is "Anlage & Verbrauch".
constexpr KnownPlace kPlaces[] = {
    {"Ein gemessener Gesamtlastgang enthält alle Verbraucher; zusätzliche Wärmepumpen-, E-Auto- und GGV-Profile "
     "deaktivieren.",
     "consumption.profile", 3, "Oder unter „Lastprofil“ ein Standardprofil wählen."},
    {"Manuelle Ertragsvorgabe entfernen: sie würde die Wetterstreuung überschreiben.",
     "system.specificYieldOverride", 3, "Unter „Manueller spezifischer Ertrag“ 0 eintragen."},
    {"Manuelle Ertragsvorgabe bei bifazialer Simulation entfernen; sonst wäre der Mehrertrag uneindeutig.",
     "system.specificYieldOverride", 3, "Unter „Manueller spezifischer Ertrag“ 0 eintragen."},
    {"Positionssummen passen nicht zur Investition.", "economics.invest", 3,
     ""},
};

}  // namespace

std::optional<RefusalPlace> refusalPlace(std::string_view sentence) {
    for (const KnownPlace& place : kPlaces) {
        if (sentence == place.sentence) {
            return RefusalPlace{std::string(place.path), place.step, std::string(place.wayOut)};
        }
    }
    return std::nullopt;
}

std::string refusalWithWayOut(std::string_view sentence) {
    std::string text(sentence);
    const auto place = refusalPlace(sentence);
    // The entry for "economics.invest" has an empty way out, so its sentence comes back unchanged,
    // without a trailing space.
    if (place && !place->wayOut.empty()) text += " " + place->wayOut;
    return text;
}

}  // namespace vantero
