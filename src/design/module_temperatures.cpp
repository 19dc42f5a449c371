/*
 * Scales a module's rated voltages and currents linearly from 25 °C to the coldest and hottest
 * cell temperature.
 */
#include "design/module_temperatures.hpp"

namespace vantero {

namespace {

double value(const Json& block, const char* key) { return readNumber(jsonAt(block, key)); }

}  // namespace

ModuleTemperatures moduleTemperatures(const Json& m, const Json& options) {
    const double tMin = value(options, "minCellTemp") - 25.0;
    const double tMax = value(options, "maxCellTemp") - 25.0;
    const double kV = value(options, "voltageFactor");
    const double kI = value(options, "currentFactor");
    const double betaVoc = value(m, "betaVoc") / 100.0;
    const double betaVmp = value(m, "betaVmp") / 100.0;
    const double alphaIsc = value(m, "alphaIsc") / 100.0;
    ModuleTemperatures t;
    // With betaVoc -0.25 % and a minimum of -10 °C, tMin is -35 and the voltage rises by the
    // factor 1.0875.
    t.vocCold = value(m, "voc") * (1 + betaVoc * tMin) * kV;
    t.vmpCold = value(m, "vmp") * (1 + betaVmp * tMin) * kV;
    // Divided here, so a factor above 1 widens the voltage range at both ends.
    t.vocHot = value(m, "voc") * (1 + betaVoc * tMax) / kV;
    t.vmpHot = value(m, "vmp") * (1 + betaVmp * tMax) / kV;
    t.iscHot = value(m, "isc") * (1 + alphaIsc * tMax) * kI;
    t.impHot = value(m, "imp") * (1 + alphaIsc * tMax) * kI;
    return t;
}

}  // namespace vantero
