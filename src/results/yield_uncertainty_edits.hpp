#pragma once
// The edits of the yield uncertainty budget `yieldUncertainty`: every change
// withdraws the confirmation, the confirmation itself runs the full check.
#include "document/json.hpp"

namespace vantero {

// A new default record: switched off, unconfirmed, no components.
Json defaultYieldUncertainty();
// The project's record, or the default when it has none.
Json readYieldUncertainty(const Json& project);
// A new component {id "u-<microseconds>", name "", kind "persistent", source ""}.
Json newUncertaintyComponent();
// A new correlation between the first two components, rho 0.
Json newUncertaintyCorrelation(const Json& record);

// A changed copy, checked by the basic rules of the
// project validation (so the editor never writes what the autosave would
// refuse); unconfirmed when it differs from the stored record. Throws a
// FormatError with the first broken rule.
Json yieldUncertaintyWithValues(const Json& project, const Json& values);
// components replaced; correlations naming a removed component are dropped.
Json yieldUncertaintyWithComponents(const Json& project, const Json& record, const Json& components);
Json yieldUncertaintyWithCorrelations(const Json& project, const Json& record, const Json& correlations);
Json yieldUncertaintyWithEnabled(const Json& project, const Json& record, bool enabled);
// The record with confirmed set, checked strictly when ticking, basically
// when clearing.
Json yieldUncertaintyConfirmed(const Json& project, const Json& record, bool confirmed);

}  // namespace vantero
