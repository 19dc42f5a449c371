#pragma once
// The park equipment part of the electrical yield settings: the working
// device list per park group, the working design options, the writes of
// the park section, and "Parkstrings vollständig zuordnen".
#include <string>

#include "design/electrical_yield_settings.hpp"
#include "document/json.hpp"

namespace vantero {

// Per park group of groundPark.blocks, in order, its first equipment entry
// or a new {id, inverter null, curve null}.
Json workingParkEquipment(const Json& project, const Json& settings);
// parkOptions, else the design search defaults.
Json workingParkOptions(const Json& settings);

// The settings with parkModule a deep copy of the article, confirmed false.
Json withParkModule(const Json& settings, const Json& article);
// The settings with the working list stored and the group's entry holding
// the article and its imported curve (null without one), confirmed false.
Json withParkInverter(const Json& project, const Json& settings, const std::string& groupId, const Json& article);
// The settings with parkOptions = options, confirmed false.
Json withParkOptions(const Json& settings, const Json& options);

// The project with the park form of electrical from assignParkStrings and
// the new settings (ids, fingerprints, first device's curve, resistances of
// the new strings only, confirmed false); throws the first refusal.
Json assignParkStringsInto(const Json& project);

// assignParkStringsInto on the current project, stored at once through
// replaceCurrentProject; a failure leaves the project as it was and becomes
// the error text. Never throws.
void applyParkStringAssignment(WorkspaceController& controller, DeviceProfilesEditorState& state);

}  // namespace vantero
