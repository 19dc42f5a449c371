#pragma once
// The calculation engine object: it carries the reference data and nothing
// else, so every engine that needs a reference value reads it from here.
#include "document/json.hpp"

namespace vantero {

class CalculationEngine {
public:
    explicit CalculationEngine(Json referenceData);

    const Json& referenceData() const { return referenceData_; }
    // defaults.moduleFactor of the reference data; 0 when the asset lacks it.
    double defaultModuleFactor() const;

private:
    Json referenceData_;
};

}  // namespace vantero
