#pragma once
// The single-diode state of a cell, a module section or a whole module at one
// operating point, from the module's reference parameters.
#include "document/json.hpp"

namespace vantero {

// I = IL − I0·(exp((V + I·Rs)/a) − 1) − (V + I·Rs)/Rsh for V ≥ −Vb.
struct DiodeCellState {
    double photoCurrent = 0.0;
    double saturationCurrent = 0.0;
    double seriesResistance = 0.0;
    double shuntResistance = 0.0;  // +inf: no shunt path
    double modifiedIdeality = 0.0;
    double bypassVoltage = 0.0;
};

// De Soto ("desoto" or absent) or PVsyst ("pvsyst") state of one of `sections`
// equal series sections of the module, at the irradiance (W/m²) and cell
// temperature (°C). Throws a FormatError at the first broken rule.
DiodeCellState diodeCellParameters(const Json& parameters, double irradiance, double cellTemperature, int sections = 1);

}  // namespace vantero
