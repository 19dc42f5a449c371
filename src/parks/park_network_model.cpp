/*
 * Turns the park's assignment into a tree of network branches, each naming its parent. The
 * collector hangs on the grid, station feeders on the collector, transformers on their feeder, and
 * inverter groups on a transformer or directly on the collector. Cables are first indexed by id,
 * then each line goes through buildParkCableBranch, which checks it and takes its impedance from
 * the cable evaluation. The first broken rule ends the build with an error, so no partial model is
 * returned. Drawn power is positive and feed-in negative.
 */
#include "parks/park_network_model.hpp"

#include <cmath>
#include <vector>

#include "design/cable_run.hpp"
#include "parks/electrical_studies.hpp"

namespace vantero {

namespace {

std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// Any value that is not an array reads as an empty list, without an error. The static fallback
// keeps the returned reference valid.
const Json& listAt(const Json& object, std::string_view key) {
    static const Json kEmpty = Json::array();
    const Json& value = jsonAt(object, key);
    return value.is_array() ? value : kEmpty;
}

// The cable of cableId, or null when none has it; an id held twice is refused.
const Json* uniqueCable(const ParkCablesById& cables, const std::string& cableId) {
    const auto found = cables.find(cableId);
    if (found == cables.end()) return nullptr;
    // A null entry marks an id held by several cables. It is refused here, so callers see nullptr
    // just for an id that no cable has.
    requireCondition(found->second != nullptr, "Leitungszuordnung fehlt.");
    return found->second;
}

std::string cableName(const Json& cable, const std::string& id) {
    const std::string name = textOf(jsonAt(cable, "name"));
    return name.empty() ? id : name;
}

}  // namespace

// The map points into project, which must outlive it and stay unchanged. Cables whose id is not a
// text are left out.
ParkCablesById indexParkCables(const Json& project) {
    ParkCablesById byId;
    for (const Json& cable : listAt(jsonAt(project, "electricalDesign"), "cables")) {
        const Json& id = jsonAt(cable, "id");
        if (!id.is_string()) continue;
        const auto [it, added] = byId.emplace(id.get<std::string>(), &cable);
        // A third cable with the same id finds the entry present too, so it stays null.
        if (!added) it->second = nullptr;
    }
    return byId;
}

// The checks run from the assignment to the cable's own data, so the user is told the first thing
// to mend. The empty id comes before the unknown one to give its own sentence, and the cable is
// not dereferenced until it is known to exist.
Json buildParkCableBranch(const ParkCablesById& cables, const std::string& id, const std::string& parent,
                          const std::string& cableId, double pKw, double qKvar, const ParkLinePlace& place) {
    const Json* cable = uniqueCable(cables, cableId);
    const std::string where = " In „Elektrische Infrastruktur & Vermarktung“ bei „" + place.field + "“ ";
    requireCondition(!cableId.empty(), place.label + ": keine Leitung zugeordnet." + where + "eine Leitung wählen.");
    requireCondition(cable != nullptr, place.label + ": Leitung „" + cableId + "“ ist nicht geplant." + where +
                                           "eine geplante Leitung wählen.");
    const std::string line = place.label + ": Leitung „" + cableName(*cable, cableId) + "“ ";
    requireCondition(textIs(jsonAt(*cable, "circuit"), "ac3"),
                     line + "ist nicht dreiphasig; unter „Leitungen und Trassen“ den Stromkreis „Drehstrom · "
                            "symmetrisch“ wählen.");
    const Json run = evaluateCableRun(*cable);
    requireCondition(jsonAt(run, "complete") == Json(true),
                     line + "unvollständig; unter „Leitungen und Trassen“ Länge, Betriebsstrom und Betriebsspannung "
                            "ergänzen.");
    const Json& reactance = jsonAt(run, "reactanceOhm");
    // The evaluated reactance has priority. Otherwise it is derived from the cable's value per
    // kilometre and the length in metres: 0.08 × 250 / 1000 = 0.02 Ω.
    const Json xOhm = !reactance.is_null()
                          ? reactance
                          : Json(readNumber(jsonAt(*cable, "reactance")) * readNumber(jsonAt(run, "length")) / 1000.0);
    return Json::object({{"id", id},
                         {"parent", parent},
                         {"kv", readNumber(jsonAt(*cable, "voltage")) / 1000.0},
                         {"rOhm", jsonAt(run, "resistanceOhm")},
                         {"xOhm", xOhm},
                         {"pKw", pKw},
                         {"qKvar", qKvar},
                         {"source", jsonAt(*cable, "source")}});
}

Json buildParkNetworkModel(const Json& project) {
    const Json& park = jsonAt(project, "groundPark");
    // The park must be switched on with a real boolean true; a missing value is refused as well.
    requireCondition(jsonAt(park, "enabled") == Json(true), "Zuerst die Parkelektrik zuordnen.");
    const ParkCablesById cables = indexParkCables(project);
    const Json& stations = listAt(park, "stations");
    const Json& groups = listAt(park, "blocks");

    Json branches = Json::array();
    // The collector carries no load of its own and comes first. Every later branch is also added
    // after its parent.
    branches.push_back(buildParkCableBranch(cables, "collector", "grid", textOf(jsonAt(park, "collectorCableId")), 0.0,
                                            0.0,
                                            {"Sammelleitung zum Netzanschlusspunkt",
                                             "Sammelleitung zum Netzanschlusspunkt"}));
    for (const Json& station : stations) {
        const std::string id = textOf(jsonAt(station, "id"));
        const std::string stationName = "Trafostation „" + textOf(jsonAt(station, "name")) + "“";
        // The transformer's no-load loss is a constant draw at its MV node.
        branches.push_back(buildParkCableBranch(cables, "mv-" + id, "collector", textOf(jsonAt(station, "mvCableId")),
                                                readNumber(jsonAt(station, "noLoadKw")), 0.0,
                                                {stationName + ": MS-Abgang", "MS-Abgang zum Sammelpunkt"}));
        const Json* firstGroup = nullptr;
        for (const Json& group : groups) {
            // A stationId that is not a text reads as empty. The type test keeps such a group from
            // matching a station whose own id is empty.
            if (textOf(jsonAt(group, "stationId")) == id && jsonAt(group, "stationId").is_string()) {
                firstGroup = &group;
                break;
            }
        }
        // Needed before the next step, which takes the transformer's voltage from the line of this
        // group.
        requireCondition(firstGroup != nullptr,
                         stationName + " ohne Abgang: in „Elektrische Infrastruktur & Vermarktung“ eine "
                                       "Wechselrichtergruppe „Anschluss an Station“ dieser Station zuordnen.");
        // The transformer sits at the voltage of its low-voltage side.
        const Json* lowSide = uniqueCable(cables, textOf(jsonAt(*firstGroup, "acCableId")));
        // An unplanned group line gives 0 kV here for the moment. Such a model is never returned,
        // because the group loop below refuses the same line with a sentence that names it.
        const double kv = (lowSide ? readNumber(jsonAt(*lowSide, "voltage")) : 0.0) / 1000.0;
        const double ratedKva = readNumber(jsonAt(station, "ratedKva"));
        // R = Pk · U² / S², referred to the low-voltage side.
        const double rOhm = readNumber(jsonAt(station, "loadLossKw")) * kv * kv * 1000.0 / (ratedKva * ratedKva);
        branches.push_back(Json::object({{"id", "trafo-" + id},
                                         {"parent", "mv-" + id},
                                         {"kv", kv},
                                         {"rOhm", rOhm},
                                         {"xOhm", nullptr},
                                         {"pKw", 0.0},
                                         {"qKvar", 0.0},
                                         {"source", ""}}));
    }
    for (const Json& group : groups) {
        const std::string acCableId = textOf(jsonAt(group, "acCableId"));
        const ParkLinePlace place{"Wechselrichtergruppe „" + textOf(jsonAt(group, "name")) + "“",
                                  "Gemeinsame AC-Gruppenleitung"};
        const Json* cable = uniqueCable(cables, acCableId);
        // The line itself is named first; its power factor only once it exists.
        if (!cable) buildParkCableBranch(cables, "", "", acCableId, 0.0, 0.0, place);
        // A power factor that is not a number becomes 0 and fails the range test that follows. A
        // value of exactly 1 is allowed and gives no reactive power.
        const double c = jsonAt(*cable, "cosPhi").is_number() ? readNumber(jsonAt(*cable, "cosPhi")) : 0.0;
        requireCondition(c > 0.0 && c <= 1.0, place.label + ": cos φ der AC-Leitung „" + cableName(*cable, acCableId) +
                                                  "“ fehlt; unter „Leitungen und Trassen“ bei der Leitung eintragen.");
        // Rated power of the whole group: 10 devices of 100 kW give p = 1,000, passed on as -1,000
        // because it is fed in.
        const double p = readNumber(jsonAt(group, "units")) * readNumber(jsonAt(group, "unitAcKw"));
        const std::string stationId = textOf(jsonAt(group, "stationId"));
        // The ids built here must match those given to the stations above, or the group would hang
        // on a parent that does not exist.
        const std::string parent = stationId.empty() ? "collector" : "trafo-" + stationId;
        // Feed-in of the rated power; reactive power from the cable's power factor and sign.
        branches.push_back(buildParkCableBranch(cables, "block-" + textOf(jsonAt(group, "id")), parent, acCableId, -p,
                                                p * std::tan(std::acos(c)) * readNumber(jsonAt(*cable, "reactiveSign")),
                                                place));
    }
    // The stamp is computed from the same project the branches were read from, so it belongs to
    // exactly this state of the inputs.
    return Json::object({{"source", kParkNetworkSource},
                         {"sourcePu", 1.0},
                         {"branches", std::move(branches)},
                         {"inputStamp", computeParkCableStamp(project)}});
}

}  // namespace vantero
