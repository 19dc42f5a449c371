/*
 * Gives findMaximumPowerPoint a body that only hands its name to VANTERO_PENDING.
 */
#include "document/pending.hpp"
#include "engine/electrical/iv_curve.hpp"

namespace vantero {

MaximumPowerPoint findMaximumPowerPoint(const IvCurve&, double, double, double, double) {
    VANTERO_PENDING("findMaximumPowerPoint");
}

}  // namespace vantero
