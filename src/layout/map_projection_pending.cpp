/*
 * Defines two projection functions whose bodies hold just the pending macro with the function's
 * name.
 */
#include "layout/map_projection.hpp"

#include "document/pending.hpp"

namespace vantero {

std::array<double, 2> projectLatLngToCrs(double, double, const std::string&) {
    VANTERO_PENDING("projectLatLngToCrs");
}
std::array<double, 2> latLngToUtm(double, double, int) { VANTERO_PENDING("latLngToUtm"); }

}  // namespace vantero
