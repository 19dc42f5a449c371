#include "engine/energy/calculation_engine.hpp"

#include <utility>

namespace vantero {

CalculationEngine::CalculationEngine(Json referenceData) : referenceData_(std::move(referenceData)) {}

double CalculationEngine::defaultModuleFactor() const {
    return readNumber(jsonAt(jsonAt(referenceData_, "defaults"), "moduleFactor"), 0.0);
}

}  // namespace vantero
