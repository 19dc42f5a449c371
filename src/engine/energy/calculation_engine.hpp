#pragma once
// The calculation engine object: it carries the reference data and nothing
// else, so every engine that needs a reference value reads it from here.
#include <memory>

#include "document/json.hpp"

namespace vantero {

class CalculationEngine {
public:
    explicit CalculationEngine(Json referenceData);
    // Shares the reference data; a calculation builds an engine for every
    // run, and the data are never changed.
    explicit CalculationEngine(std::shared_ptr<const Json> referenceData);

    const Json& referenceData() const { return *referenceData_; }
    const std::shared_ptr<const Json>& sharedReferenceData() const { return referenceData_; }
    // defaults.moduleFactor of the reference data; 0 when the asset lacks it.
    double defaultModuleFactor() const;

private:
    std::shared_ptr<const Json> referenceData_;
};

}  // namespace vantero
