/*
 * Builds the starting records for new park entries and tries out edits against the full park
 * validation before they are stored. Each check assembles a trial project holding the edited list
 * and lets the validator throw on the first broken rule; returning normally means the edit is
 * acceptable. The callers' project and park are left unchanged. The allocation check runs through
 * the group check, and all of them end in the same trial.
 */
#include "parks/park_structure.hpp"

#include <stdexcept>

#include "parks/ground_park.hpp"

namespace vantero {
namespace {

// The trial document: the project's keys without a copy of its (possibly
// large) park, then the trial park.
void validateTrial(const Json& project, Json park) {
    // The two removed keys are set again below, so the project's own park and version cannot
    // influence the result. A project that is not an object is tried as an empty one.
    Json trial = project.is_object() ? objectWithout(project, {"groundPark", "schemaVersion"}) : Json::object();
    trial["schemaVersion"] = 22;
    trial["groundPark"] = std::move(park);
    validateGroundPark(trial);
}

}  // namespace

// Null marks a figure not yet entered, as distinct from 0: the report prints such a loss as
// "offen", while 0 would claim a loss-free line.
Json newParkInverterGroup(const std::string& id) {
    Json group = Json::object();
    group["id"] = id;
    group["name"] = "Wechselrichtergruppe";
    group["model"] = "";
    group["source"] = "";
    group["units"] = 1;
    group["unitAcKw"] = nullptr;
    group["stationId"] = "";
    group["acCableId"] = "";
    group["dcLoss"] = nullptr;
    group["allocations"] = Json::array();
    return group;
}

Json newParkStation(const std::string& id) {
    Json station = Json::object();
    station["id"] = id;
    station["name"] = "Trafostation";
    station["model"] = "";
    station["source"] = "";
    station["ratedKva"] = nullptr;
    station["powerFactor"] = 1.0;
    station["noLoadKw"] = nullptr;
    station["loadLossKw"] = nullptr;
    station["mvCableId"] = "";
    return station;
}

Json newParkStringAllocation() {
    Json allocation = Json::object();
    allocation["surface"] = 0;
    allocation["strings"] = 1;
    allocation["modulesPerString"] = 1;
    return allocation;
}

Json defaultParkMarketProfile() {
    Json storage = Json::object();
    storage["enabled"] = false;
    storage["source"] = "";
    // Every storage figure starts as null, so switching the storage on does not bring invented
    // values with it.
    for (const char* key : {"usableKwh", "powerKw", "roundTripEff", "annualDegradation", "chargeBelowCt",
                            "dischargeAboveCt", "standbyKw", "invest", "opexAnnual", "replacementYear",
                            "replacementCost"}) {
        storage[key] = nullptr;
    }
    Json market = Json::object();
    market["version"] = 1;
    market["timeBasis"] = "CET-fixed";
    market["source"] = "";
    market["sourceDate"] = "";
    market["referenceYear"] = 2025;
    market["pricesCt"] = Json::array();
    market["exportLimitsKw"] = Json::array();
    market["curtailBelowCt"] = 0.0;
    market["storage"] = std::move(storage);
    return market;
}

void checkParkDraft(const Json& project, const Json& park) { validateTrial(project, park); }

// Only the station list is replaced. The groups and all other park keys stay in the trial, so
// rules that link stations to the rest of the park are tested too.
void checkParkStationRow(const Json& project, const Json& park, const Json& stations) {
    Json trial = park.is_object() ? objectWithout(park, {"stations"}) : Json::object();
    trial["stations"] = stations;
    validateTrial(project, std::move(trial));
}

void checkParkGroupRow(const Json& project, const Json& park, const Json& blocks) {
    Json trial = park.is_object() ? objectWithout(park, {"blocks"}) : Json::object();
    trial["blocks"] = blocks;
    validateTrial(project, std::move(trial));
}

// The index must name an existing group object. With two groups, index 2 throws out_of_range,
// which signals a wrong call and not a rule the user has broken.
void checkParkAllocationRow(const Json& project, const Json& park, std::size_t groupIndex, const Json& allocations) {
    const Json& blocks = jsonAt(park, "blocks");
    if (!blocks.is_array() || groupIndex >= blocks.size() || !blocks[groupIndex].is_object()) {
        throw std::out_of_range("park allocation check: no group " + std::to_string(groupIndex));
    }
    // Works on a copy of the whole group list, so rules spanning several groups see the edited
    // group among its neighbours.
    Json edited = blocks;
    edited[groupIndex]["allocations"] = allocations;
    checkParkGroupRow(project, park, edited);
}

}  // namespace vantero
