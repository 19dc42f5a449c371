#pragma once
// The load-flow network of a ground park taken over from its electrical
// assignment: collector line, station feeders, transformers and inverter
// groups, with the impedances of the cable evaluation. The transformer
// reactance and the source of each transformer branch stay for the user.
#include <string>
#include <unordered_map>

#include "document/json.hpp"

namespace vantero {

inline constexpr const char* kParkNetworkSource =
    "Parkzuordnung: Nennwirkleistung aller Wechselrichter; Blindleistung aus Leitungseinstellung. "
    "Lastfall und Trafowerte prüfen.";

// The cables of the electrical design by id. An id that more than one
// cable holds maps to null: which of them the park means is not known.
using ParkCablesById = std::unordered_map<std::string, const Json*>;
ParkCablesById indexParkCables(const Json& project);

// The NetworkStudyInput {source, sourcePu 1.0, branches, inputStamp} of the
// project's enabled park. A broken rule throws a FormatError.
Json buildParkNetworkModel(const Json& project);

// Where a park line belongs, for the refusal that names it: the line's
// place ("Sammelleitung zum Netzanschlusspunkt", "Trafostation „TS1“: MS-Abgang")
// and the choice of the park dialog where it is assigned.
struct ParkLinePlace {
    std::string label;
    std::string field;
};

// The NetworkBranch of one park cable: kv from the cable's voltage (V),
// rOhm and xOhm from its evaluation, the given powers (kW, kvar) and the
// cable's source.
Json buildParkCableBranch(const ParkCablesById& cables, const std::string& id, const std::string& parent,
                          const std::string& cableId, double pKw, double qKvar, const ParkLinePlace& place);

}  // namespace vantero
