#pragma once
// Small readings of the planning shared by the planning check, the input
// form, the site planner and the reports.
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

// The German notes on the rules for a plug-in balcony plant; empty unless
// system.installationType is "balcony".
std::vector<std::string> balconyPlantNotes(const Json& project);
// The last of those notes, on a balcony plant with a storage; empty else.
// The form shows it at the storage, below its tick.
std::string balconyStorageNote(const Json& project);
// Whether the direction of one planner roof or area counts as confirmed.
bool isRoofAzimuthConfirmed(const Json& roof);
// "Ausrichtung", "Neigung", "Gaubenhöhe": what the planner has not yet
// confirmed for the roof, in this order.
std::vector<std::string> unconfirmedRoofItems(const Json& roof);

}  // namespace vantero
