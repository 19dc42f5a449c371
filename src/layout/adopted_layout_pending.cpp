/*
 * Defines the same check as adopted_layout.cpp with a body that only invokes VANTERO_PENDING, so a
 * program can link just one of the two.
 */
#include "layout/adopted_layout.hpp"

#include "document/pending.hpp"

namespace vantero {

void checkAdoptedLayoutIsCurrent(const Json&) { VANTERO_PENDING("checkAdoptedLayoutIsCurrent"); }

}  // namespace vantero
