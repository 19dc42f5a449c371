/*
 * Defines isReviewCurrent through VANTERO_PENDING alone; a program links either this or the
 * comparing body.
 */
#include "document/terrain_review.hpp"

#include "document/pending.hpp"

namespace vantero {

bool isReviewCurrent(const Json&) { VANTERO_PENDING("isReviewCurrent"); }

}  // namespace vantero
