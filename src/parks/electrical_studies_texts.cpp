#include "parks/electrical_studies_texts.hpp"

#include "document/german_number.hpp"

namespace vantero {

std::string describeShortCircuitResult(const Json& r) {
    return formatGermanNumber(jsonAt(r, "threePhaseKa"), 3) + " kA · R " + formatGermanNumber(jsonAt(r, "rOhm"), 5) +
           " Ω · X " + formatGermanNumber(jsonAt(r, "xOhm"), 5) + " Ω";
}

std::string describeSelectivityResult(const Json& r) {
    const bool passed = jsonAt(r, "passed") == Json(true);
    return std::string(passed ? "Zeitabstand im untersuchten Bereich eingehalten" : "Zeitabstand nicht eingehalten") +
           " · kleinstes Verhältnis " + formatGermanNumber(jsonAt(r, "minimumRatio"), 2);
}

std::string describeLoadFlowResult(const Json& r) {
    return "Netzbezug " + formatGermanNumber(jsonAt(r, "gridKw"), 3) + " kW · Verluste " +
           formatGermanNumber(jsonAt(r, "lossKw"), 3) + " kW · " + formatGermanNumber(jsonAt(r, "iterations"), 0) +
           " Iterationen";
}

std::string describeLoadFlowNode(const Json& node) {
    const Json& pu = jsonAt(node, "voltagePu");
    const std::string percent = pu.is_number() ? formatGermanNumber(readNumber(pu) * 100.0, 2) : "–";
    return formatGermanNumber(jsonAt(node, "voltageKv"), 3) + " kV · " + percent + " % · " +
           formatGermanNumber(jsonAt(node, "currentA"), 2) + " A · " + formatGermanNumber(jsonAt(node, "lossKw"), 3) +
           " kW Verlust";
}

}  // namespace vantero
