#pragma once
// Candidate planners for the layout variant search on one flat or
// east-west roof and on one ground area with module tables: the current
// layout first, then every configuration with its reduced fillings, each
// planner laid out and new by its layout signature.
#include <memory>
#include <optional>

#include "document/json.hpp"

namespace vantero {

// A lazy sequence: each element is computed when it is asked for.
class PlannerVariantSequence {
public:
    virtual ~PlannerVariantSequence() = default;
    // The next planner section with results, or none at the end. The first
    // call validates the input; every refusal is a FormatError.
    virtual std::optional<Json> next() = 0;
};

// flatRoof: {roofIndex, mounting ("both", "flat", "eastWest"), tilts (one to
// six, 5° to 35°), rowGap (m)}. Tries mountings × tilts × azimuth
// candidates × portrait and landscape, each followed by 85 % and 70 %.
std::unique_ptr<PlannerVariantSequence> flatRoofVariants(const Json& planner, const Json& flatRoof);

// groundTables: {roofIndex, mounting ("both", "ground", "eastWest"), tilts,
// rows, rowGaps (one to six values each), columns, tableGap}. At most 48
// table configurations, each followed by its 70 % filling.
std::unique_ptr<PlannerVariantSequence> groundTableVariants(const Json& planner, const Json& groundTables);

}  // namespace vantero
