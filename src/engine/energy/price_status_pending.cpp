/*
 * Gives four of the price status functions bodies that only pass their own name to
 * VANTERO_PENDING; the project parameter is unnamed because none reads it.
 */
#include "engine/energy/price_status.hpp"

#include "document/pending.hpp"

namespace vantero {

std::string computeCostFingerprint(const Json&) { VANTERO_PENDING("computeCostFingerprint"); }
bool arePricesConfirmed(const Json&) { VANTERO_PENDING("arePricesConfirmed"); }
std::vector<std::string> listMissingPrices(const Json&) { VANTERO_PENDING("listMissingPrices"); }
Json describePriceStatus(const Json&) { VANTERO_PENDING("describePriceStatus"); }

}  // namespace vantero
