/*
 * Compares a terrain's stored review with its freshly computed stamp; a review that is no text is
 * never current.
 */
#include "document/terrain_review.hpp"

#include "layout/terrain_grid.hpp"

namespace vantero {

bool isReviewCurrent(const Json& terrain) {
    const Json& review = jsonAt(terrain, "review");
    return review.is_string() && review.get_ref<const std::string&>() == computeTerrainStamp(terrain);
}

}  // namespace vantero
