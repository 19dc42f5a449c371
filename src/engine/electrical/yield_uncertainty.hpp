#pragma once
// The uncertainty budget of the energy yield (project key yieldUncertainty)
// and the consistency test of its correlations.
#include <vector>

#include "document/json.hpp"

namespace vantero {

// Throws a FormatError at the first broken rule; nothing when the project
// has no yieldUncertainty. strict is the calculation mode.
void validateYieldUncertainty(const Json& project, bool strict);

// The n × n correlation matrix of the components in list order; throws when
// no set of random variables can have it. Expects a record whose component
// ids are unique and whose correlations name existing components.
std::vector<std::vector<double>> checkCorrelationMatrix(const Json& uncertainty);

}  // namespace vantero
