#pragma once
// The adopted electrical design: its currency test and the adoption of a
// proposal of the string and inverter design search.
#include "document/json.hpp"

namespace vantero {

// Why a ground-park project takes no roof design proposal.
inline constexpr const char* kParkStringsElsewhere =
    "Wechselrichter und Strings für das aktive Parkmodell unter Elektrische Infrastruktur & Vermarktung zuordnen.";

// system.electricalYield.enabled is the boolean true (false when system or
// electricalYield is missing): the cell-level electrical model is on.
bool isElectricalYieldEnabled(const Json& project);

// True when electrical.selected exists, its fingerprint matches the project's
// electrical inputs, a required load limitation was accepted and
// system.inverterKw equals the selected acKw within 1e-6 kW. Never throws.
bool isElectricalSelectionCurrent(const Json& project);

// A new project with the proposal adopted after the design search ran again
// for its inverter: electrical, system.inverterKw and system.phases. The
// given project stays untouched; catalog may be null. Throws a FormatError
// for a park project, changed inputs or a proposal that no longer fits.
Json applyStringDesignProposal(const Json& project, const Json& designResult, const Json& proposal,
                               const Json& catalog = Json(), bool loadLimitAccepted = false);

}  // namespace vantero
