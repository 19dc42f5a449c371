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

// Terminal voltage in V of the state carrying current (A, any sign): a
// bracketed Newton solve on the junction voltage, never below −Vb.
// Allocates nothing and never throws.
double diodeVoltageAtCurrent(const DiodeCellState& state, double current);

// The reference parameters read once and checked for their form, so that
// the many states of one module need no Json.
struct DiodeReference {
    bool pvsyst = false;
    double il = 0.0, io = 0.0, rsh = 0.0, a = 0.0, rs = 0.0, alpha = 0.0, bypass = 0.0;
    double gamma = 0.0, muGamma = 0.0, rsh0 = 0.0, rshExp = 0.0, cellsSeries = 0.0, gref = 0.0, tref = 0.0,
           eg = 0.0;
};

// The parameter and model checks of diodeCellParameters; FormatError at the
// first broken rule.
DiodeReference readDiodeReference(const Json& parameters);

// diodeCellParameters on a reference already read: the operating-point
// checks only.
DiodeCellState diodeStateAt(const DiodeReference& reference, double irradiance, double cellTemperature,
                            int sections = 1);

}  // namespace vantero
