#pragma once
// The single-line sheets of rooftop, LV and MV plants: the sheet list and
// the drawers of its sheets, each drawing one sheet of the composer's model
// on its own canvas. A sheet places a device only under the condition
// under which the model builder created it.
#include <string>
#include <string_view>
#include <vector>

#include "document/json.hpp"
#include "single_line/diagram_sheet.hpp"

namespace vantero {

// Builds the project's model afresh and returns its sheets in list order.
// A model build failure or a missing model connection passes its German
// sentence on; no partial list is returned.
std::vector<DiagramSheet> buildSingleLineSheets(const Json& project);
// The rooftop and LV list, or the park list for a ground-mounted park.
std::vector<DiagramSheet> composeSheets(const DiagramComposer& composer);
std::vector<DiagramSheet> composeParkSheets(const ParkDiagramComposer& composer);

// "F-" + suffix when the model holds that fuse, else "Q-" + suffix.
std::string protectionDeviceId(const DiagramComposer& composer, std::string_view suffix);
// The overview U1 is drawn: a single-unit LV plant without planned layout
// or separate metering branches, a DC battery only when it has its inverter.
bool needsMainDistributionSheet(const DiagramComposer& composer);
// The generation record's sldPlanned is true.
bool usesPlannedGenerationLayout(const SingleLineModel& model);

DiagramSheet drawMainDistributionSheet(const DiagramComposer& composer);
DiagramSheet drawMvConnectionSheet(const DiagramComposer& composer);
DiagramSheet drawHouseConnectionSheet(const DiagramComposer& composer);
// The sheet of units firstIndex + 1 and firstIndex + 2 (zero-based first).
DiagramSheet drawGenerationSheet(const DiagramComposer& composer, int firstIndex);
// The sheet of unit n (from 1) with every planned string.
DiagramSheet drawPlannedGenerationSheet(const DiagramComposer& composer, int unit);
DiagramSheet drawBatterySheet(const DiagramComposer& composer);
DiagramSheet drawBackupPowerSheet(const DiagramComposer& composer);
DiagramSheet drawGridProtectionSheet(const DiagramComposer& composer);
DiagramSheet drawRemoteSensingSheet(const DiagramComposer& composer);
DiagramSheet drawMvProtectionSheet(const DiagramComposer& composer);
DiagramSheet drawAuxPowerSheet(const DiagramComposer& composer);
DiagramSheet drawControlSheet(const DiagramComposer& composer);

// The unit outlet sheets M1, M2, …, four units each; none for a ground park
// or without shared supply units.
std::vector<DiagramSheet> drawUnitOutletSheets(const DiagramComposer& composer);
// The SVG texts of the M sheets of the project's model.
std::vector<std::string> buildUnitMeterFields(const Json& project);

}  // namespace vantero
