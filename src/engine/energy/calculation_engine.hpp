#pragma once
// The calculation engine object: it carries the reference data, so every
// engine that needs a reference value reads it from here, and the part of
// the product catalog that the strict check of the adopted design needs.
#include <memory>

#include "document/json.hpp"

namespace vantero {

class CalculationEngine {
public:
    explicit CalculationEngine(Json referenceData);
    // Shares the reference data; a calculation builds an engine for every
    // run, and the data are never changed.
    explicit CalculationEngine(std::shared_ptr<const Json> referenceData);
    // storageCatalog: what the storage check of the adopted design reads of
    // the catalog (storageCheckCatalog); null when the caller has none.
    CalculationEngine(std::shared_ptr<const Json> referenceData, Json storageCatalog);

    const Json& referenceData() const { return *referenceData_; }
    const std::shared_ptr<const Json>& sharedReferenceData() const { return referenceData_; }
    const Json& storageCatalog() const { return storageCatalog_; }
    // defaults.moduleFactor of the reference data; 0 when the asset lacks it.
    double defaultModuleFactor() const;

private:
    std::shared_ptr<const Json> referenceData_;
    Json storageCatalog_;
};

}  // namespace vantero
