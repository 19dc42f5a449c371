/*
 * Gives the two-number validateSiteCoordinates a body that only invokes VANTERO_PENDING.
 */
#include "geodata/site_coordinates.hpp"

#include "document/pending.hpp"

namespace vantero {

void validateSiteCoordinates(double, double) { VANTERO_PENDING("validateSiteCoordinates"); }

}  // namespace vantero
