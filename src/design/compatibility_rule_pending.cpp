/*
 * Hands a call straight to VANTERO_PENDING without looking at the rule.
 */
#include "design/compatibility_rule.hpp"

#include "document/pending.hpp"

namespace vantero {

void validateCompatibilityRule(const Json&) { VANTERO_PENDING("validateCompatibilityRule"); }

}  // namespace vantero
