#pragma once
// The lines the studies panel shows for a result, each figure by its kind
// (figure_text.hpp), so the panel and the pre-planning PDF give the same digits.
#include <string>

#include "document/json.hpp"

namespace vantero {

// "<threePhaseKa> kA · R <rOhm> Ω · X <xOhm> Ω": "4,956 kA · R 0,0125 Ω · X 0,0310 Ω".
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
