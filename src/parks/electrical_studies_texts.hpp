#pragma once
// The lines the studies panel shows for a result, in German number format.
#include <string>

#include "document/json.hpp"

namespace vantero {

// "<threePhaseKa> kA · R <rOhm> Ω · X <xOhm> Ω" with 3, 5 and 5 decimals.
std::string describeShortCircuitResult(const Json& result);
// "Zeitabstand im untersuchten Bereich eingehalten" or "Zeitabstand nicht
// eingehalten", then " · kleinstes Verhältnis <minimumRatio>" (2 decimals).
std::string describeSelectivityResult(const Json& result);
// "Netzbezug <gridKw> kW · Verluste <lossKw> kW · <iterations> Iterationen".
std::string describeLoadFlowResult(const Json& result);
// "<voltageKv> kV · <voltagePu × 100> % · <currentA> A · <lossKw> kW Verlust";
// "–" for a value that is not a finite number.
std::string describeLoadFlowNode(const Json& node);

}  // namespace vantero
