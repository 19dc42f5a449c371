/*
 * Sets up the engine's shared data so that every constructor leaves referenceData_ pointing to a
 * document: a null pointer is replaced by an empty object, which lets the accessors dereference it
 * without a check.
 */
#include "engine/energy/calculation_engine.hpp"

#include <utility>

namespace vantero {

CalculationEngine::CalculationEngine(Json referenceData)
    : referenceData_(std::make_shared<const Json>(std::move(referenceData))) {}

CalculationEngine::CalculationEngine(std::shared_ptr<const Json> referenceData)
    : referenceData_(referenceData ? std::move(referenceData) : std::make_shared<const Json>(Json::object())) {}

CalculationEngine::CalculationEngine(std::shared_ptr<const Json> referenceData, Json storageCatalog)
    : CalculationEngine(std::move(referenceData)) {
    // A delegating constructor takes no further member initialisers, so the catalog is assigned in
    // the body.
    storageCatalog_ = std::move(storageCatalog);
}

double CalculationEngine::defaultModuleFactor() const {
    return readNumber(jsonAt(jsonAt(*referenceData_, "defaults"), "moduleFactor"), 0.0);
}

}  // namespace vantero
