/*
 * Defines both park functions as bare VANTERO_PENDING bodies; linking it together with
 * park_strings.cpp would define them twice.
 */
#include "design/park_strings.hpp"
#include "document/pending.hpp"

namespace vantero {

Json assignParkStrings(const Json&, const Json&, const Json&, const Json&) { VANTERO_PENDING("assignParkStrings"); }

std::string fingerprintParkStringInputs(const Json&, const Json&, const Json&, const Json&) {
    VANTERO_PENDING("fingerprintParkStringInputs");
}

}  // namespace vantero
