/*
 * Defines three of the product checks as bare VANTERO_PENDING bodies; linking it together with
 * product_checks.cpp would define them twice.
 */
#include "design/product_checks.hpp"
#include "document/pending.hpp"

namespace vantero {

std::string fingerprintProduct(const Json&) { VANTERO_PENDING("fingerprintProduct"); }

Json requireReleasedElectricalData(const Json&) { VANTERO_PENDING("requireReleasedElectricalData"); }

void requireOptimizerStringFit(const Json&, const Json&, const Json&, double, double) {
    VANTERO_PENDING("requireOptimizerStringFit");
}

}  // namespace vantero
