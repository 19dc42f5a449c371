/*
 * Gives simulateParkMarketing a body that only hands its name to VANTERO_PENDING.
 */
#include "document/pending.hpp"
#include "engine/energy/park_marketing.hpp"

namespace vantero {

SeriesMap simulateParkMarketing(const Json&, SeriesMap&, int, double, double, double) {
    VANTERO_PENDING("simulateParkMarketing");
}

}  // namespace vantero
