#pragma once
// Module voltages and currents at the design's cell temperature limits.
#include "document/json.hpp"

namespace vantero {

// Per module, with the options' voltage and current factors applied.
struct ModuleTemperatures {
    double vocCold = 0.0;
    double vmpCold = 0.0;
    double vocHot = 0.0;
    double vmpHot = 0.0;
    double iscHot = 0.0;
    double impHot = 0.0;
};

// m: the module's electrical data; options: the design options.
ModuleTemperatures moduleTemperatures(const Json& m, const Json& options);

}  // namespace vantero
