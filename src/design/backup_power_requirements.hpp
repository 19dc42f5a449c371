#pragma once
// The customer's inverter requirements (brand, supply during a grid
// failure) as the string design and the electrician plan read them.
#include <span>

#include "document/json.hpp"

namespace vantero {

struct BackupLabel {
    const char* key;
    const char* label;
};

// "none", "emergency", "backup" with their German names, in this order.
std::span<const BackupLabel> backupModeLabels();
// The name of a mode as the project reads it: a ground project's plant has
// no house, so "backup" reads "Ersatzstrom für die Anlage".
const char* backupModeLabel(const Json& project, const BackupLabel& mode);
// The six load figures of a grid-failure supply with their field labels.
std::span<const BackupLabel> backupLoadFieldLabels();

// A new inverterRequirements record: any brand, no backup supply, three
// phases, no load figures.
Json defaultBackupPowerRequirements();
// The stored inverterRequirements laid over the defaults; stored keys win,
// further stored keys stay. The defaults when the section is missing.
Json readBackupPowerRequirements(const Json& project);

}  // namespace vantero
