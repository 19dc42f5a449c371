#pragma once
// What the plant can supply during a grid outage, in plain sentences for
// the customer report and the hand-overs.
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

// The statement lines: the inverter wish, then what the adopted (or the
// proposed) inverter's island-operation data confirm. Empty when no backup
// supply is wanted. Never throws for content.
std::vector<std::string> describeBackupPower(const Json& project);

}  // namespace vantero
