/*
 * Gives the engine form of computeShading a body that only invokes the pending macro.
 */
#include "document/pending.hpp"
#include "engine/shading/shading_calculation.hpp"

namespace vantero {

Json computeShading(const Json&, const CalculationEngine&, const std::vector<DayRecord>&) {
    VANTERO_PENDING("computeShading");
}

}  // namespace vantero
