/*
 * Gives moduleCurveFromIrradiance a body that only hands its name to VANTERO_PENDING.
 */
#include "document/pending.hpp"
#include "engine/electrical/module_curve.hpp"

namespace vantero {

IvCurve moduleCurveFromIrradiance(const Json&, const std::vector<double>&, double) {
    VANTERO_PENDING("moduleCurveFromIrradiance");
}

}  // namespace vantero
