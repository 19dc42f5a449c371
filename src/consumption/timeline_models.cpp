/*
 * Keeps the flat car and heat pump profiles in step with the quarter-hour timeline, so that
 * neither consumer is counted twice or lost. One function changes the flags after a timeline edit,
 * one gives the reason for refusing a manual switch, and one compares two projects to put the
 * changes into words. All three read the same flags, and a flag that isn't a boolean counts as
 * off.
 */
#include "consumption/timeline_models.hpp"

namespace vantero {

namespace {

bool timelineFlag(const Json& record, const char* key) {
    const Json& value = jsonAt(record, key);
    return value.is_boolean() && value.get<bool>();
}

bool holdsVehicles(const Json& timeline) {
    const Json& vehicles = jsonAt(timeline, "vehicles");
    return vehicles.is_array() && !vehicles.empty();
}

bool holdsHeat(const Json& timeline) { return timelineFlag(jsonAt(timeline, "thermal"), "enabled"); }

// Only an existing block gets the flag; a profile that was never set up isn't turned into one.
void switchFlatProfile(Json& consumption, const char* key, bool on) {
    Json& block = consumption[key];
    if (block.is_object()) block["enabled"] = on;
}

}  // namespace

// wasTimeline has to be a copy of the old record, because consumption already holds the new one.
void followTimelineModels(const Json& wasTimeline, Json& consumption) {
    const Json& timeline = jsonAt(consumption, "timeline");
    if (timelineFlag(timeline, "enabled")) {
        if (holdsVehicles(timeline)) switchFlatProfile(consumption, "ev", false);
        if (holdsHeat(timeline)) switchFlatProfile(consumption, "heatPump", false);
        return;
    }
    // With the timeline unused before and after, the flat profiles stay as they were set.
    if (!timelineFlag(wasTimeline, "enabled")) return;
    // The timeline no longer counts: without its flat profile the car or
    // the heat pump would drop out of the calculation.
    const Json& ev = jsonAt(consumption, "ev");
    // A flat profile returns only with a demand of its own: 12,000 km per year switches it on, 0
    // leaves it off.
    if (holdsVehicles(wasTimeline) && !timelineFlag(ev, "enabled") && readNumber(jsonAt(ev, "kmPerYear")) > 0) {
        switchFlatProfile(consumption, "ev", true);
    }
    const Json& heatPump = jsonAt(consumption, "heatPump");
    if (holdsHeat(wasTimeline) && !timelineFlag(heatPump, "enabled") &&
        readNumber(jsonAt(heatPump, "annualKwh")) > 0) {
        switchFlatProfile(consumption, "heatPump", true);
    }
}

std::string flatProfileRefusal(const Json& consumption, std::string_view key) {
    const Json& timeline = jsonAt(consumption, "timeline");
    // A timeline that is switched off refuses nothing, even if it still holds vehicles or heat.
    if (!timelineFlag(timeline, "enabled")) return {};
    if (key == "ev" && holdsVehicles(timeline)) {
        return "Die Fahrzeuge der Viertelstundenplanung zählen das E-Auto bereits. Für das pauschale Ladeprofil "
               "„Durchgängige Viertelstundenbilanz verwenden“ ausschalten.";
    }
    if (key == "heatPump" && holdsHeat(timeline)) {
        return "Die gekoppelte Wärmepumpe der Viertelstundenplanung zählt die Wärme bereits. Für das pauschale "
               "Wärmepumpenprofil „Durchgängige Viertelstundenbilanz verwenden“ ausschalten.";
    }
    return {};
}

std::vector<std::string> timelineModelSwitches(const Json& before, const Json& after) {
    const Json& was = jsonAt(before, "consumption");
    const Json& now = jsonAt(after, "consumption");
    std::vector<std::string> said;
    // Compares only the enabled flags, whatever caused the change; an unchanged flag adds no
    // sentence.
    const auto sayFlat = [&](const char* key, const char* off, const char* on) {
        const bool wasOn = timelineFlag(jsonAt(was, key), "enabled");
        const bool isOn = timelineFlag(jsonAt(now, key), "enabled");
        if (wasOn && !isOn) said.emplace_back(off);
        if (!wasOn && isOn) said.emplace_back(on);
    };
    sayFlat("ev",
            "„E-Auto berücksichtigen“ ausgeschaltet: die Fahrzeuge der Viertelstundenplanung ersetzen das pauschale "
            "Ladeprofil.",
            "„E-Auto berücksichtigen“ wieder eingeschaltet: ohne Viertelstundenbilanz zählt das Fahrzeug mit dem "
            "pauschalen Ladeprofil.");
    sayFlat("heatPump",
            "„Wärmepumpe berücksichtigen“ ausgeschaltet: die gekoppelte Wärmepumpe der Viertelstundenplanung ersetzt "
            "das pauschale Wärmepumpenprofil.",
            "„Wärmepumpe berücksichtigen“ wieder eingeschaltet: ohne Viertelstundenbilanz zählt die Wärmepumpe mit "
            "dem pauschalen Profil.");
    return said;
}

}  // namespace vantero
