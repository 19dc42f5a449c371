#pragma once
// Stationary load flow of a radial LV/MV network: the checks of the stored
// network study and a backward/forward sweep in per unit on one base of
// 1000 kVA for every voltage level. Pure; safe to run on several threads.
#include "document/json.hpp"

namespace vantero {

inline constexpr const char* kLoadFlowScope =
    "Symmetrisches radiales PQ-Netz, stationärer Betrieb, keine Schaltzustands-/Erdschluss-/"
    "Oberschwingungsrechnung. Sollwerte sind Lastfälle, keine Jahresverluste.";
inline constexpr const char* kParkNetworkStale =
    "Park oder Leitungen geändert. Netzmodell neu übernehmen und fehlende Angaben ergänzen.";

// The network study of studies (an ElectricalStudies record) against the
// project: source texts, the park cable stamp when one is stored, then
// solveRadialLoadFlow. Returns the LoadFlowResult {nodes, iterations,
// gridKw, gridKvar, lossKw, residualKw, scope}; a broken rule throws a
// FormatError with its sentence.
Json runParkLoadFlow(const Json& project, const Json& studies);

// branches: a list of NetworkBranch objects {id, parent, kv (kV), rOhm,
// xOhm (Ω at the branch's own voltage), pKw, qKvar (> 0 draw, < 0 feed)};
// sourcePu: voltage magnitude at "grid", angle 0. Nodes come in layer
// order from the grid (parents before children).
Json solveRadialLoadFlow(const Json& branches, double sourcePu);

}  // namespace vantero
