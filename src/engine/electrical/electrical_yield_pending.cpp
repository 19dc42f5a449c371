/*
 * Gives the yield calculation and the two DC-to-AC conversions bodies that hand their own name to
 * VANTERO_PENDING and compute nothing from their inputs.
 */
#include "document/pending.hpp"
#include "engine/electrical/electrical_yield.hpp"

namespace vantero {

Json computeElectricalYield(const Json&, const CalculationEngine&, const HourlyWeather&, const Json&) {
    VANTERO_PENDING("computeElectricalYield");
}

SeriesMap convertDevicesToAc(const Json&, const Json&, double) { VANTERO_PENDING("convertDevicesToAc"); }

std::vector<BlockAcResult> convertBlocksToAc(const Json&, const Json&, double) {
    VANTERO_PENDING("convertBlocksToAc");
}

}  // namespace vantero
