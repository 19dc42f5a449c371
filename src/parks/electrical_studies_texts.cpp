/*
 * Joins the figures of a result record into German one-line summaries. Each function picks its
 * keys with jsonAt and leaves digits and units to the figure helpers, so a change of rounding
 * belongs there and not here.
 */
#include "parks/electrical_studies_texts.hpp"

#include "document/figure_text.hpp"

namespace vantero {

std::string describeShortCircuitResult(const Json& r) {
    return figureWithUnit(jsonAt(r, "threePhaseKa"), Figure::ShortCircuitKa) + " · R " +
           figureWithUnit(jsonAt(r, "rOhm"), Figure::Resistance) + " · X " +
           figureWithUnit(jsonAt(r, "xOhm"), Figure::Resistance);
}

std::string describeSelectivityResult(const Json& r) {
    // Only a JSON true counts as passed; a missing key or another value reads as not kept.
    const bool passed = jsonAt(r, "passed") == Json(true);
    return std::string(passed ? "Zeitabstand im untersuchten Bereich eingehalten" : "Zeitabstand nicht eingehalten") +
           " · kleinstes Verhältnis " + figureText(jsonAt(r, "minimumRatio"), Figure::Ratio);
}

std::string describeLoadFlowResult(const Json& r) {
    return "Netzbezug " + figureWithUnit(jsonAt(r, "gridKw"), Figure::PowerKw) + " · Verluste " +
           figureWithUnit(jsonAt(r, "lossKw"), Figure::PowerKw) + " · " +
           figureText(jsonAt(r, "iterations"), Figure::Count) + " Iterationen";
}

std::string describeLoadFlowNode(const Json& node) {
    const Json& pu = jsonAt(node, "voltagePu");
    // Scaled before formatting, so that the rounding applies to the percentage: 0.985 goes in as
    // 98.5. The sign is added in the line below, after the dash too.
    const std::string percent = pu.is_number() ? figureText(readNumber(pu) * 100.0, Figure::Percent) : "–";
    return figureWithUnit(jsonAt(node, "voltageKv"), Figure::VoltageKv) + " · " + percent + " % · " +
           figureWithUnit(jsonAt(node, "currentA"), Figure::Current) + " · " +
           figureWithUnit(jsonAt(node, "lossKw"), Figure::PowerKw) + " Verlust";
}

}  // namespace vantero
