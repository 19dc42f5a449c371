/*
 * Checks the quarter-hour timeline of a project document and builds the empty records it starts
 * from. Validation has two layers: shape, text and range rules apply to whatever timeline is
 * present, while completeness and cross-field rules apply just when the strict check meets an
 * enabled timeline. Control goes from the timeline to its vehicles, then to the thermal block with
 * its COP points, and last to conflicts with other parts of the project. The first broken rule
 * throws, so later steps rely on the shapes that earlier ones have established.
 */
#include "consumption/consumption_timeline.hpp"

#include <string>
#include <vector>

#include "consumption/demand_helpers.hpp"
#include "consumption/range_check.hpp"
#include "document/clock.hpp"

namespace vantero {

using consumption_detail::checkRange;
using consumption_detail::checkText;
using consumption_detail::isBlankValue;
using consumption_detail::isTrue;
using consumption_detail::require;

namespace {

// The validators walk these tables with one loop, so a new numeric field needs a row here and, if
// a calculation cannot do without it, an entry in the matching required list.
struct Bound {
    const char* key;
    double min;
    double max;
    bool whole;
};

// arrival and departure are whole quarter-hour slots of a day, 0 to 95; slot 95 begins at 23:45.
constexpr Bound kVehicleBounds[] = {
    {"capacityKwh", 0.1, 1000.0, false}, {"initialKwh", 0.0, 1000.0, false},  {"targetKwh", 0.0, 1000.0, false},
    {"dailyDriveKwh", 0.0, 1000.0, false}, {"arrival", 0.0, 95.0, true},      {"departure", 0.0, 95.0, true},
    {"powerKw", 0.01, 1000.0, false},     {"minimumKw", 0.0, 1000.0, false}, {"efficiency", 0.5, 1.0, false},
};

// The same fields that defaultTimelineVehicle leaves null. arrival and departure start with values
// and are tested separately in validateVehicle.
constexpr const char* kVehicleRequired[] = {"capacityKwh", "initialKwh", "targetKwh", "dailyDriveKwh",
                                            "powerKw",     "minimumKw",  "efficiency"};

constexpr Bound kThermalBounds[] = {
    {"annualSpaceKwh", 0.0, 10000000.0, false}, {"annualDhwKwh", 0.0, 10000000.0, false},
    {"heatingLimitC", -20.0, 30.0, false},      {"volumeL", 1.0, 1000000.0, false},
    {"minimumC", 0.0, 95.0, false},             {"comfortC", 0.0, 95.0, false},
    {"maximumC", 0.0, 95.0, false},             {"initialC", 0.0, 95.0, false},
    {"roomC", -20.0, 60.0, false},              {"lossWK", 0.0, 10000.0, false},
    {"electricMaxKw", 0.01, 10000.0, false},    {"backupKw", 0.0, 10000.0, false},
};

// The temperatures are not listed because defaultThermalBlock presets them.
constexpr const char* kThermalRequired[] = {"annualSpaceKwh", "annualDhwKwh", "volumeL",
                                            "lossWK",         "electricMaxKw", "backupKw"};

double num(const Json& object, const char* key) { return readNumber(jsonAt(object, key)); }

// The entries before index must already have passed, because their ids are read for the
// comparison; the caller therefore walks the list in order. checkComplete adds the rules that a
// calculation needs.
void validateVehicle(const Json& vehicle, const Json& vehicles, std::size_t index, bool checkComplete) {
    require(vehicle.is_object(), "Fahrzeugeintrag ungültig.");
    checkText(jsonAt(vehicle, "id"), "id", 1000);
    checkText(jsonAt(vehicle, "name"), "name", 1000);
    checkText(jsonAt(vehicle, "source"), "source", 1000);
    const Json& id = jsonAt(vehicle, "id");
    // A blank id starts as not unique, skips the loop and fails with the same message as a
    // duplicate.
    bool unique = !isBlankValue(id);
    for (std::size_t k = 0; unique && k < index; ++k) unique = !jsonEquals(jsonAt(vehicles[k], "id"), id);
    require(unique, "Fahrzeugkennungen müssen eindeutig sein.");
    const Json& mode = jsonAt(vehicle, "mode");
    require(textIs(mode, "immediate") || textIs(mode, "pv") || textIs(mode, "tariff"), "Ladestrategie ungültig.");
    for (const Bound& b : kVehicleBounds) {
        const Json& value = jsonAt(vehicle, b.key);
        // Null stands for a value not entered yet and passes, so a half-filled vehicle can still
        // be saved.
        if (!value.is_null()) checkRange(value, b.key, b.min, b.max, b.whole);
    }
    if (!checkComplete) return;
    for (const char* key : kVehicleRequired) require(isPresent(vehicle, key), "Fahrzeugwerte vollständig eintragen.");
    const Json& arrival = jsonAt(vehicle, "arrival");
    const Json& departure = jsonAt(vehicle, "departure");
    // The is_number tests catch a null arrival or departure, which gets past both the range loop
    // and the required list. The two slots must differ but may come in either order, as a stay can
    // span midnight. A daily drive of 50 kWh against a target of 48 kWh is refused.
    const bool consistent = !isBlankValue(jsonAt(vehicle, "source")) &&
                            num(vehicle, "initialKwh") <= num(vehicle, "capacityKwh") &&
                            num(vehicle, "targetKwh") <= num(vehicle, "capacityKwh") &&
                            num(vehicle, "dailyDriveKwh") <= num(vehicle, "targetKwh") &&
                            num(vehicle, "minimumKw") <= num(vehicle, "powerKw") && arrival.is_number() &&
                            departure.is_number() && readNumber(arrival) != readNumber(departure);
    require(consistent, "Fahrzeugquelle, Kapazität, Ladeleistung oder Anwesenheitsfenster prüfen.");
}

void validateCopPoints(const Json& cop) {
    for (std::size_t i = 0; i < cop.size(); ++i) {
        const Json& point = cop[i];
        require(point.is_object(), "Kennfeldpunkt ungültig.");
        checkRange(jsonAt(point, "airC"), "Außenluft °C", -50.0, 60.0);
        checkRange(jsonAt(point, "waterC"), "Vorlauf/Puffer °C", 0.0, 95.0);
        checkRange(jsonAt(point, "cop"), "COP", 1.0, 15.0);
        checkRange(jsonAt(point, "thermalKw"), "Heizleistung kW", 0.01, 10000.0);
        const double air = num(point, "airC");
        const double water = num(point, "waterC");
        // Each point is compared with the earlier ones by exact equality. A repeated pair of air
        // and water temperature would also upset the grid count in validateThermalComplete.
        for (std::size_t k = 0; k < i; ++k) {
            require(!(num(cop[k], "airC") == air && num(cop[k], "waterC") == water), "Kennfeldpunkt doppelt.");
        }
    }
}

// Values are matched exactly, so 7.0 and 7.001 count as two. The points must have passed
// validateCopPoints.
std::size_t distinctCount(const Json& cop, const char* key) {
    std::vector<double> seen;
    seen.reserve(cop.size());
    for (const Json& point : cop) {
        const double v = num(point, key);
        bool known = false;
        for (double s : seen) known = known || s == v;
        if (!known) seen.push_back(v);
    }
    return seen.size();
}

void validateThermalComplete(const Json& project, const Json& thermal) {
    require(isPresent(jsonAt(project, "location"), "weather"), "Wärmemodell benötigt stündliche Außentemperaturen.");
    require(!isTrue(jsonAt(jsonAt(jsonAt(project, "consumption"), "heatPump"), "enabled")),
            "Pauschales Wärmepumpenprofil abwählen, damit die Wärme nicht doppelt zählt.");
    bool complete = !isBlankValue(jsonAt(thermal, "source"));
    for (const char* key : kThermalRequired) complete = complete && isPresent(thermal, key);
    require(complete, "Wärmebedarf, Puffer, Verluste, Leistung und Quelle vollständig erfassen.");
    const double minimum = num(thermal, "minimumC");
    const double comfort = num(thermal, "comfortC");
    const double maximum = num(thermal, "maximumC");
    const double initial = num(thermal, "initialC");
    const double room = num(thermal, "roomC");
    // The presets pass: room 20, minimum 30, initial 30, comfort 45, maximum 60. Comfort may equal
    // either limit, but minimum and maximum must differ.
    require(minimum <= comfort && comfort <= maximum && minimum < maximum && minimum <= initial &&
                initial <= maximum && room <= minimum,
            "Puffertemperaturen widersprechen sich.");
    const Json& cop = jsonAt(thermal, "cop");
    require(cop.size() >= 4, "COP und Heizleistung für mindestens zwei Luft- und zwei Wassertemperaturen angeben.");
    const std::size_t airs = distinctCount(cop, "airC");
    const std::size_t waters = distinctCount(cop, "waterC");
    // With duplicates already refused, the product equals the number of points just when every
    // pairing is present: 2 air and 3 water temperatures need 6 points, and 5 fail. Four points at
    // a single water temperature pass the size test above but fail here.
    require(airs >= 2 && waters >= 2 && airs * waters == cop.size(),
            "Vollständiges rechteckiges COP-/Leistungskennfeld erforderlich.");
}

}  // namespace

void validateConsumptionTimeline(const Json& project, bool strict) {
    const Json& consumption = jsonAt(project, "consumption");
    const Json& timeline = jsonAt(consumption, "timeline");
    // A project without a timeline is valid in any schema version; the version rule below concerns
    // those that carry one.
    if (timeline.is_null()) return;
    require(timeline.is_object() && numberIs(jsonAt(timeline, "version"), 1) &&
                jsonAt(timeline, "enabled").is_boolean() && jsonAt(timeline, "confirmed").is_boolean(),
            "Zeitachsenformat ungültig.");
    require(readNumber(jsonAt(project, "schemaVersion")) >= 24,
            "Viertelstunden-, Fahrzeug- und Wärmemodell benötigt Projektformat 24.");
    checkText(jsonAt(timeline, "source"), "Quelle der Betriebsplanung", 2000);
    const Json& vehicles = jsonAt(timeline, "vehicles");
    require(vehicles.is_array() && vehicles.size() <= 20, "Höchstens 20 Fahrzeugmodelle.");
    // A disabled timeline gets the lenient check even before a calculation, so unfinished inputs
    // that are switched off do not block it.
    const bool active = strict && isTrue(jsonAt(timeline, "enabled"));
    for (std::size_t i = 0; i < vehicles.size(); ++i) validateVehicle(vehicles[i], vehicles, i, active);

    const Json& thermal = jsonAt(timeline, "thermal");
    require(thermal.is_object() && jsonAt(thermal, "enabled").is_boolean(), "Wärmemodell ungültig.");
    checkText(jsonAt(thermal, "source"), "Wärme-/Herstellerquelle", 2000);
    const Json& thermalMode = jsonAt(thermal, "mode");
    require(textIs(thermalMode, "comfort") || textIs(thermalMode, "pv"), "Wärmestrategie ungültig.");
    for (const Bound& b : kThermalBounds) {
        const Json& value = jsonAt(thermal, b.key);
        if (!value.is_null()) checkRange(value, b.key, b.min, b.max, b.whole);
    }
    const Json& cop = jsonAt(thermal, "cop");
    // Must come before validateCopPoints, which indexes the array and compares its points in
    // pairs; 100 points mean at most 4950 comparisons.
    require(cop.is_array() && cop.size() <= 100, "COP-Kennfeld ungültig.");
    validateCopPoints(cop);

    if (!active) return;
    require(isTrue(jsonAt(timeline, "confirmed")) && !isBlankValue(jsonAt(timeline, "source")),
            "Viertelstunden-Betriebsannahmen prüfen und bestätigen.");
    // Vehicles have no switch of their own, so a non-empty list is enough for the conflicts below,
    // while the thermal block counts just when it is enabled.
    const bool thermalOn = isTrue(jsonAt(thermal, "enabled"));
    if (textIs(jsonAt(consumption, "profile"), "measured")) {
        require(vehicles.empty() && !thermalOn,
                "Ein Gesamtmesslastgang enthält Fahrzeuge und Wärme bereits. Zusätzliche Modelle nur mit getrenntem "
                "Grundverbrauch verwenden.");
    }
    if (!vehicles.empty()) {
        require(!isTrue(jsonAt(jsonAt(consumption, "ev"), "enabled")),
                "Altes pauschales Fahrzeugprofil abwählen, damit die Ladung nicht doppelt zählt.");
    }
    if (thermalOn) validateThermalComplete(project, thermal);
    if (isTrue(jsonAt(jsonAt(project, "ggv"), "enabled"))) {
        require(vehicles.empty() && !thermalOn,
                "GGV: zusätzliche Verbraucher einem konkreten Teilnehmerzähler zuordnen; globale Zusatzmodelle nicht "
                "gleichzeitig verwenden.");
    }
}

// Starts disabled, so even the strict check stops after the format rules until enabled is set.
Json defaultTimelineRecord() {
    Json record = Json::object();
    record["version"] = 1;
    record["enabled"] = false;
    record["confirmed"] = false;
    record["source"] = "";
    record["vehicles"] = Json::array();
    record["thermal"] = defaultThermalBlock();
    return record;
}

Json defaultTimelineVehicle() {
    Json vehicle = Json::object();
    vehicle["id"] = "";
    vehicle["name"] = "";
    vehicle["source"] = "";
    vehicle["capacityKwh"] = nullptr;
    vehicle["initialKwh"] = nullptr;
    vehicle["targetKwh"] = nullptr;
    vehicle["dailyDriveKwh"] = nullptr;
    // Slot 72 is 72 times 15 minutes, or 18:00, and slot 28 is 07:00: an overnight stay.
    vehicle["arrival"] = 72;
    vehicle["departure"] = 28;
    vehicle["powerKw"] = nullptr;
    vehicle["minimumKw"] = nullptr;
    vehicle["efficiency"] = nullptr;
    vehicle["mode"] = "pv";
    return vehicle;
}

Json newTimelineVehicle() {
    Json vehicle = defaultTimelineVehicle();
    // Filled in here because validateVehicle refuses a blank id even in the lenient check.
    vehicle["id"] = "ev-" + std::to_string(activeClock().nowMicros());
    return vehicle;
}

}  // namespace vantero
