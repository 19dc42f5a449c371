#pragma once
// The park records the editors create (groups, stations, allocations, the
// market profile) and the checks a new or edited list entry must pass
// before the park tile takes it.
#include <cstddef>
#include <string>

#include "document/json.hpp"

namespace vantero {

// "Wechselrichtergruppe": one inverter, nothing else entered yet.
Json newParkInverterGroup(const std::string& id);
// "Trafostation": cos φ 1.0, nothing else entered yet.
Json newParkStation(const std::string& id);
// Surface 0, one string of one module.
Json newParkStringAllocation();
// Reference year 2025 on the CET-fixed clock, no hours, storage off.
Json defaultParkMarketProfile();

// The row checks of the park tile. Each validates the park of a copy of
// project (format 22, so the park's format rules cannot fail) in which
// park carries the edited list — the list as it would be stored, with the
// new or edited entry in place — and throws the FormatError of the first
// broken rule. So rules across entries (unique ids, four inverters,
// 1000 kW AC, one allocation per surface) refuse the entry in its dialog
// instead of blocking the autosave later.
// The same trial for a whole working copy of the park.
void checkParkDraft(const Json& project, const Json& park);
void checkParkStationRow(const Json& project, const Json& park, const Json& stations);
void checkParkGroupRow(const Json& project, const Json& park, const Json& blocks);
void checkParkAllocationRow(const Json& project, const Json& park, std::size_t groupIndex, const Json& allocations);

}  // namespace vantero
