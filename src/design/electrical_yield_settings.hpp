#pragma once
// The record system.electricalYield as the screens read and store it: its
// defaults, the current value and the one write, which refuses what the
// document validation would refuse before anything is stored.
#include <optional>
#include <string>

#include "document/json.hpp"

namespace vantero {

class WorkspaceController;

// The device profiles editor's only state: the sentence of its hint box.
struct DeviceProfilesEditorState {
    std::optional<std::string> error;
};

// A new record with the defaults, in the stored key order.
Json defaultElectricalYieldSettings();

// A copy of the project's record when it is an object, else the defaults.
Json currentElectricalYieldSettings(const Json& project);

// The lenient record checks on settings as they would be stored; throws
// the FormatError of the first broken rule.
void checkElectricalYieldSettings(const Json& settings);

// Checks the record, then writes it whole at "system.electricalYield" and
// clears the error; a refusal leaves the project unchanged and becomes the
// error text. Never throws.
void storeElectricalYieldSettings(WorkspaceController& controller, DeviceProfilesEditorState& state,
                                  const Json& settings);

}  // namespace vantero
