#pragma once
// Symmetrical three-phase initial short-circuit current at one point from
// equivalent impedances on one voltage level: upstream grid, an optional
// transformer and an optional series cable of the electrical design.
// The voltage factor c applies to the source voltage only, not to the grid
// impedance, and there is no transformer correction factor. Pure.
#include "document/json.hpp"

namespace vantero {

inline constexpr const char* kShortCircuitScope =
    "Symmetrischer dreipoliger Anfangskurzschluss aus Ersatzimpedanzen auf einer Spannungsebene. "
    "Netzimpedanz auf diese Ebene beziehen; weitere Einspeiser und Unsymmetrie gesondert berücksichtigen.";

// The fault study of studies (an ElectricalStudies record): the record's
// source, the chosen cable (fault.cableId, empty for none), then
// computeThreePhaseFault. Returns {rOhm, xOhm, threePhaseKa, scope}.
Json runShortCircuitStudy(const Json& project, const Json& studies);

// cableR, cableX in Ω; gridKa in kA on this level; gridRx the grid's R/X;
// transformerKva in kVA (≤ 0: no transformer); transformerLossKw the load
// losses in kW; ukPercent in %; voltage line-to-line in V; voltageFactor c.
Json computeThreePhaseFault(double cableR, double cableX, double gridKa, double gridRx, double transformerKva,
                            double transformerLossKw, double ukPercent, double voltage, double voltageFactor);

}  // namespace vantero
