#pragma once
// What the two profile dialogs start from and what their results change in
// the settings record: the working module profile and inverter curve, the
// take-over checks, and the settings copies that store them.
#include <optional>
#include <string>
#include <string_view>

#include "document/json.hpp"

namespace vantero {

// The settings' module profile, else a new one from the device import of
// the park module or the adopted module.
Json initialModuleProfile(const Json& project, const Json& settings);
// "Modulprofil übernehmen": the stages read from the text into a copy of
// the profile, checked as a cell network; throws the first broken rule.
Json takeOverModuleProfile(const Json& profile, std::string_view stageText);
// A copy of settings with the profile, the adopted module's id, confirmed false.
Json withModuleProfile(const Json& project, const Json& settings, const Json& profile);

// The curve of the park group (groupId) or of the adopted inverter: the
// stored one, else the one its device import left, else an empty profile.
Json initialInverterCurve(const Json& project, const Json& settings, const std::optional<std::string>& groupId);
// "Kennlinien übernehmen": the curves read from the rows, sorted by voltage
// (missing counts as 0), checked as a curve profile.
Json takeOverInverterCurve(const Json& profile, const Json& rows);
// A copy of settings with the curve stored for the adopted inverter, or in
// every park equipment entry of groupId; confirmed false.
Json withInverterCurve(const Json& project, const Json& settings, const Json& profile,
                       const std::optional<std::string>& groupId);

}  // namespace vantero
