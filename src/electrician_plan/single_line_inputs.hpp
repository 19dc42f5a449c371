#pragma once
// What the single-line model reads from the project besides its settings:
// the main meter mode, the generation meter, the generation record, the
// unit meters of a shared building supply and the backup branch decision.
#include <optional>
#include <string>

#include "document/json.hpp"

namespace vantero {

// The stored mainMeterMode; "auto" resolves to "physical" for the metering
// "surplus" or "full", else to "pending".
std::string resolveMainMeterMode(const Json& project);
// pvMeterMode "on", or "auto" with shared supply or the metering "ggv".
bool showsGenerationMeter(const Json& project);
// The adopted design (electrical.selected) while it is current and planned
// generation is off; none otherwise.
std::optional<Json> readSelectedElectrical(const Json& project);
// The planned generation while it is on (none when it no longer fits the
// roof), otherwise the adopted design.
std::optional<Json> readGenerationRecord(const Json& project);
// Empty unless shared supply is on. Otherwise the section must pass its
// validation (its sentence passes on) and each unit comes with
// `provisional` (units not entered one by one) and its `meter` record. The
// units' measured series stay out: no reader of the model uses them.
Json listUnitMeters(const Json& project, const Json& settings);
// Backup power is selected and its concept check has nothing open.
bool shouldDrawBackupBranch(const Json& project);

}  // namespace vantero
