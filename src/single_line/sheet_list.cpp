// The rooftop and LV sheet list and the composer's own conditions.
#include "electrician_plan/inverter_requirements.hpp"
#include "electrician_plan/single_line_build.hpp"
#include "engine/energy/ground_park.hpp"
#include "single_line/model_predicates.hpp"
#include "single_line/rooftop_sheets.hpp"

namespace vantero {

// The Q id is returned without a lookup, so a caller gets an id even when the model holds neither
// device.
std::string protectionDeviceId(const DiagramComposer& composer, std::string_view suffix) {
    std::string id = "F-";
    id += suffix;
    if (composer.model().hasDevice(id)) return id;
    id[0] = 'Q';
    return id;
}

bool usesPlannedGenerationLayout(const SingleLineModel& model) {
    if (!model.generation) return false;
    const Json& planned = jsonAt(*model.generation, "sldPlanned");
    // Only a real boolean counts: a text "true" or a number 1 gives false, and the type test must
    // come first because get<bool> expects a boolean.
    return planned.is_boolean() && planned.get<bool>();
}

bool needsMainDistributionSheet(const DiagramComposer& composer) {
    const SingleLineModel& m = composer.model();
    if (usesPlannedGenerationLayout(m) || isMediumVoltageConnection(m) || isCascadeMetering(m) ||
        hasSeparateFeedInPath(m) || inverterUnitCount(m) != 1) {
        return false;
    }
    // Reached only for a single-unit plant. Without a battery, or with one that is not DC-coupled,
    // the overview is always drawn; a DC-coupled one must have an inverter index.
    if (!isBatteryEnabled(m) || !isDcCoupledBattery(m)) return true;
    return batteryInverterIndex(m).has_value();
}

// The order of the calls is the order of the sheets in the result. A ground park leaves at once
// with its own list, so none of the conditions below apply to it.
std::vector<DiagramSheet> composeSheets(const DiagramComposer& composer) {
    const SingleLineModel& m = composer.model();
    if (isGroundParkProject(m.project())) return composeParkSheets(ParkDiagramComposer(m));
    std::vector<DiagramSheet> sheets;
    if (needsMainDistributionSheet(composer)) sheets.push_back(drawMainDistributionSheet(composer));
    if (textIs(jsonAt(m.electricalDesign(), "voltageLevel"), "mv")) sheets.push_back(drawMvConnectionSheet(composer));
    sheets.push_back(drawHouseConnectionSheet(composer));
    const int units = inverterUnitCount(m);
    if (usesPlannedGenerationLayout(m)) {
        for (int n = 1; n <= units; ++n) sheets.push_back(drawPlannedGenerationSheet(composer, n));
    } else {
        // Two units share a sheet: five units give first indexes 0, 2 and 4, so the last sheet
        // starts at unit 5 and has no partner for it.
        for (int i = 0; i < units; i += 2) sheets.push_back(drawGenerationSheet(composer, i));
    }
    // A DC-coupled battery with a known inverter gets no battery sheet; without that index it
    // does.
    if (isBatteryEnabled(m) && (!isDcCoupledBattery(m) || !batteryInverterIndex(m))) {
        sheets.push_back(drawBatterySheet(composer));
    }
    if (isBackupPowerSelected(m.project())) sheets.push_back(drawBackupPowerSheet(composer));
    if (needsGridProtectionSheet(m)) sheets.push_back(drawGridProtectionSheet(composer));
    if (m.settingIs("naMode", "remote")) sheets.push_back(drawRemoteSensingSheet(composer));
    if (isMediumVoltageConnection(m) && (m.hasDevice("B-UMZ") || m.hasDevice("B-EKS"))) {
        sheets.push_back(drawMvProtectionSheet(composer));
    }
    if (m.hasDevice("G-AUX")) sheets.push_back(drawAuxPowerSheet(composer));
    if (m.settingIs("controllerMode", "on") || (isBatteryEnabled(m) && m.settingIs("flowMode", "on"))) {
        sheets.push_back(drawControlSheet(composer));
    }
    return sheets;
}

std::vector<DiagramSheet> buildSingleLineSheets(const Json& project) {
    // The model is a named local so that it outlives the composer that works on it.
    const SingleLineModel model = buildSingleLineModel(project);
    return composeSheets(DiagramComposer(model));
}

}  // namespace vantero
