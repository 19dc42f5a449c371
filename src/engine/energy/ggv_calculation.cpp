/*
 * Prepares a project for shared building supply and builds one load series per participating unit.
 * prepareGgvCalculation replaces the building's own consumption with the sum of the units. The
 * base series come from measured data or the standard profile, and addGgvVehicleLoads then puts
 * the simulated vehicle charging on top. The series follow the order of listParticipatingGgvUnits,
 * which is how later steps match them to units and weights.
 */
#include "engine/energy/ggv_calculation.hpp"

#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "consumption/demand_helpers.hpp"
#include "consumption/ggv_section.hpp"
#include "engine/energy/consumption_series.hpp"
#include "engine/energy/coupled_loads.hpp"
#include "engine/energy/price_series.hpp"

namespace vantero {

namespace {

bool isTrue(const Json& value) { return value == Json(true); }

// Switches a sub-record off; a missing one is written as switched off.
void disable(Json& record) {
    // The slot may have just been created as null by the caller's operator[], so it is first
    // turned into an object.
    if (!record.is_object()) record = Json::object();
    record["enabled"] = false;
}

}  // namespace

// A project without GGV comes back unchanged. Otherwise the edits go to a deep copy, and the
// caller's project stays as it was.
Json prepareGgvCalculation(const Json& project) {
    if (!isTrue(jsonAt(jsonAt(project, "ggv"), "enabled"))) return project;
    // A measured profile of the whole building cannot be divided among units, so it is refused
    // instead of being overwritten below.
    if (textIs(jsonAt(jsonAt(project, "consumption"), "profile"), "measured")) {
        throw FormatError("GGV benötigt Einzelprofile. Den Gesamtlastgang vor Aktivierung der GGV abwählen.");
    }
    Json copy = deepCopyJson(project);
    // Runs before the units are listed and summed, so the sum is built from a section that has
    // passed validation.
    validateGgvSection(copy["ggv"], true);
    if (textIs(jsonAt(jsonAt(copy, "system"), "installationType"), "balcony") ||
        isTrue(jsonAt(jsonAt(copy, "economics"), "fullFeedIn"))) {
        throw FormatError("GGV benötigt eine Gebäudeanlage mit Eigenverbrauch.");
    }
    double annualKwh = 0.0;
    for (const Json& unit : listParticipatingGgvUnits(copy)) annualKwh += readNumber(jsonAt(unit, "annualKwh"));
    // Top-level keys first: adding one moves the others in the ordered map.
    disable(copy["phaseComparison"]);
    if (!copy["consumption"].is_object()) copy["consumption"] = Json::object();
    // Taken after the top-level keys exist, because a later insertion could leave this reference
    // dangling.
    Json& consumption = copy["consumption"];
    consumption["annualKwh"] = annualKwh;
    consumption["profile"] = "h0";
    // The building's heat pump and vehicle are switched off, so the load consists of what the
    // units themselves bring.
    disable(consumption["heatPump"]);
    disable(consumption["ev"]);
    return copy;
}

Json listParticipatingGgvUnits(const Json& project) {
    const Json& section = jsonAt(project, "ggv");
    Json storage;
    // storage is handed over for listGgvUnits to use and must live as long as units, which may
    // refer to it. The function therefore returns copies.
    const Json& units = listGgvUnits(section, project, storage);
    Json participating = Json::array();
    if (!units.is_array()) return participating;
    for (const Json& unit : units) {
        if (isParticipatingUnit(unit)) participating.push_back(unit);
    }
    return participating;
}

// Gives hourly values: the measured profile scaled to the unit's annual consumption, or the "h0"
// profile when there is none.
std::vector<double> unitBaseLoadSeries(const CalculationEngine& engine, const Json& unit,
                                       const std::vector<DayRecord>& days) {
    const double annualKwh = readNumber(jsonAt(unit, "annualKwh"));
    std::vector<double> series = isPresent(unit, "measured")
                                     ? scaleMeasuredHourlyProfile(jsonAt(unit, "measured"), annualKwh)
                                     : standardLoadProfileSeries(engine, "h0", days, annualKwh);
    const std::vector<double> charging = unitEvChargingSeries(engine, unit, days);
    // Charging comes on top of annualKwh, and the loop stops at the shorter series.
    for (std::size_t h = 0; h < series.size() && h < charging.size(); ++h) series[h] += charging[h];
    return series;
}

std::vector<std::vector<double>> buildGgvUnitBaseSeries(const CalculationEngine& engine, const Json& project,
                                                        const std::vector<DayRecord>& days, bool quarterHour) {
    std::vector<std::vector<double>> out;
    for (const Json& unit : listParticipatingGgvUnits(project)) {
        // Measured interval values are used directly, because splitting hourly values would lose
        // the course within the hour.
        if (quarterHour && isPresent(jsonAt(unit, "measured"), "intervalKwh")) {
            Json consumption = Json::object();
            consumption["profile"] = "measured";
            consumption["measured"] = jsonAt(unit, "measured");
            consumption["annualKwh"] = jsonAt(unit, "annualKwh");
            // Without a usable result the unit falls through to the hourly path below, so it still
            // gets its series.
            if (std::optional<std::vector<double>> measured = measuredIntervalSeries(consumption)) {
                out.push_back(std::move(*measured));
                continue;
            }
        }
        std::vector<double> hourly = unitBaseLoadSeries(engine, unit, days);
        out.push_back(quarterHour ? splitHourlyToQuarterHours(hourly) : std::move(hourly));
    }
    return out;
}

// vehicles and vehicleStates are both input and output: records are appended, and the states left
// by one call are the starting point of the next.
std::vector<std::vector<double>> addGgvVehicleLoads(const Json& project,
                                                    const std::vector<std::vector<double>>& baseSeries,
                                                    const std::vector<double>& pv,
                                                    const std::vector<double>& prices, Json& vehicles,
                                                    Json& vehicleStates) {
    std::vector<std::vector<double>> out = baseSeries;
    const Json units = listParticipatingGgvUnits(project);
    if (!vehicleStates.is_object()) vehicleStates = Json::object();
    if (!vehicles.is_array()) vehicles = Json::array();
    std::vector<double> pvShare;
    for (std::size_t u = 0; u < units.size() && u < out.size(); ++u) {
        const Json& unit = units[u];
        if (!isPresent(unit, "vehicle")) continue;
        // Worked out once, when the first unit with a vehicle turns up.
        if (pvShare.empty()) {
            pvShare.resize(pv.size());
            const auto count = static_cast<double>(units.size());
            // The PV is divided equally by the number of participating units, with or without a
            // vehicle: 12 kWh among 4 units gives 3 kWh each.
            for (std::size_t i = 0; i < pv.size(); ++i) pvShare[i] = pv[i] / count;
        }
        const Json& id = jsonAt(unit, "id");
        // An id that is not text is written as JSON, since the state map needs a text key.
        const std::string key = id.is_string() ? id.get<std::string>() : writeJson(id);
        // Refers into vehicleStates, so it must be read before the new states are stored under the
        // same key.
        const Json& stored = jsonAt(vehicleStates, key);
        // Each vehicle is simulated against its own unit's load, not that of the building.
        VehicleChargingRun run = simulateVehicleCharging(Json::array({jsonAt(unit, "vehicle")}), out[u], pvShare,
                                                         prices, stored.is_object() ? stored : Json::object());
        vehicleStates[key] = std::move(run.states);
        for (Json& record : run.vehicles) {
            // The records of the units share one list, so each carries its unit's id and name.
            record["unitId"] = id;
            record["unitName"] = jsonAt(unit, "name");
            vehicles.push_back(std::move(record));
        }
        std::vector<double>& series = out[u];
        for (std::size_t i = 0; i < series.size() && i < run.load.size(); ++i) {
            // A value that is not finite is left out, as it would spoil the unit's yearly sum.
            if (std::isfinite(run.load[i])) series[i] += run.load[i];
        }
    }
    return out;
}

// Joins both steps: the base series must be complete first, because charging is simulated against
// them.
std::vector<std::vector<double>> buildGgvUnitLoadSeries(const CalculationEngine& engine, const Json& project,
                                                        const std::vector<DayRecord>& days,
                                                        const std::vector<double>& pv,
                                                        const std::vector<double>& prices, bool quarterHour,
                                                        Json& vehicles, Json& vehicleStates) {
    return addGgvVehicleLoads(project, buildGgvUnitBaseSeries(engine, project, days, quarterHour), pv, prices,
                              vehicles, vehicleStates);
}

}  // namespace vantero
