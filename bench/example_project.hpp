#pragma once
// The reference data and the example project as the benchmarks of the
// calculation and the studies use them.
#include <memory>

#include "document/json.hpp"
#include "document/project_document.hpp"
#include "engine/energy/price_status.hpp"
#include "workspace/reference_data.hpp"

namespace vantero::bench {

inline const std::shared_ptr<const Json>& referenceData() {
    static const std::shared_ptr<const Json> data = std::make_shared<const Json>(loadReferenceData(assetsDirectory()));
    return data;
}

// The example as a study (no surveyed roof) with its scenarios and
// confirmed prices, opened as the workspace holds every document.
inline Json exampleProject() {
    Json p = (*referenceData())["exampleProject"];
    p["planningWorkflow"] = defaultPlanningWorkflow(true);
    p["scenarios"] = (*referenceData())["scenarios"];
    p = ProjectDocumentService(referenceData(), p["installer"]).openProjectDocument(p);
    confirmPriceReview(p);
    return p;
}

}  // namespace vantero::bench
