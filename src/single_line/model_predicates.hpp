#pragma once
// The named conditions over a single-line model that the model builder and
// the sheets share, so both decide alike what exists. Each reads the
// model's project and settings; a value equals a text only when it is a
// text of the same characters.
#include <optional>
#include <string>

#include "document/json.hpp"
#include "electrician_plan/single_line_model.hpp"

namespace vantero {

// electricalDesign.voltageLevel is "mv".
bool isMediumVoltageConnection(const SingleLineModel& model);
// Medium voltage and the setting meterLocation is "mv".
bool isMeterOnMediumVoltage(const SingleLineModel& model);
// Not metered on medium voltage, and lvMeasurement is "ct".
bool isLvTransformerMetering(const SingleLineModel& model);
// electricalDesign.metering is "full".
bool isFullFeedInMetering(const SingleLineModel& model);
// electricalDesign.metering is "cascade" and shared supply is off.
bool isCascadeMetering(const SingleLineModel& model);
// ggv.enabled is true.
bool isSharedSupplyEnabled(const SingleLineModel& model);
// Feed-in and a separately metered consumer in separate metering branches.
bool hasSeparateFeedInPath(const SingleLineModel& model);
// Central NA protection, P_AV,E monitoring, or decoupling on the LV side of
// a medium-voltage connection.
bool needsGridProtectionSheet(const SingleLineModel& model);
// naMode is "integrated" or "remote".
bool hasInverterGridProtection(const SingleLineModel& model);
// battery.enabled is true.
bool isBatteryEnabled(const SingleLineModel& model);
// battery.coupling is "dc".
bool isDcCoupledBattery(const SingleLineModel& model);

// The generation record's units as a whole number; 1 without a record or
// without a number there.
int inverterUnitCount(const SingleLineModel& model);
// The unit that carries the DC battery: the whole number of the setting
// batteryInverter when it is from 1 to inverterUnitCount; 1 for a text that
// is no whole number ("unknown") on a one-unit plant; otherwise none.
std::optional<int> batteryInverterIndex(const SingleLineModel& model);
// The central coupling switches of the setting couplingCount: 1 for "1",
// otherwise 2 (the default), so the chain always has a last switch.
int centralCouplingSwitchCount(const SingleLineModel& model);
// "U-PV" for unit 1, "U-PV" followed by the number for any other.
std::string inverterDeviceId(int unit);

// The trimmed text of a text value that is not blank, else "offen".
std::string trimmedTextOrOpen(const Json& value);

}  // namespace vantero
