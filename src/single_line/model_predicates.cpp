/*
 * Answers yes-or-no and counting questions about a plant from the project JSON and the settings of
 * the single-line model. The functions keep no state and read the model afresh on each call.
 * Several build on one another: shared supply overrides cascade metering and the separate feed-in
 * path, and the voltage level decides whether the medium-voltage settings count.
 */
#include "single_line/model_predicates.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "document/trim_text.hpp"
#include "electrician_plan/connection_checklist.hpp"

namespace vantero {

namespace {

// The type is checked before get, so a missing value, a number or a text simply counts as false.
bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

const Json& section(const SingleLineModel& model, std::string_view key) { return jsonAt(model.project(), key); }

bool planIs(const SingleLineModel& model, std::string_view key, std::string_view value) {
    return textIs(jsonAt(model.electricalDesign(), key), value);
}

}  // namespace

bool isMediumVoltageConnection(const SingleLineModel& model) { return planIs(model, "voltageLevel", "mv"); }

bool isMeterOnMediumVoltage(const SingleLineModel& model) {
    return isMediumVoltageConnection(model) && model.settingIs("meterLocation", "mv");
}

bool isLvTransformerMetering(const SingleLineModel& model) {
    // On a low-voltage plant a leftover meterLocation "mv" has no effect, because the first
    // condition already needs a medium-voltage connection.
    return !isMeterOnMediumVoltage(model) && model.settingIs("lvMeasurement", "ct");
}

bool isFullFeedInMetering(const SingleLineModel& model) { return planIs(model, "metering", "full"); }

bool isCascadeMetering(const SingleLineModel& model) {
    return planIs(model, "metering", "cascade") && !isSharedSupplyEnabled(model);
}

bool isSharedSupplyEnabled(const SingleLineModel& model) { return isTrue(jsonAt(section(model, "ggv"), "enabled")); }

bool hasSeparateFeedInPath(const SingleLineModel& model) {
    // Shared supply is tested first and rules out a separate path even when the metering is
    // "full". For "custom" metering the advisor's answer decides.
    if (isSharedSupplyEnabled(model)) return false;
    if (isFullFeedInMetering(model)) return true;
    if (planIs(model, "metering", "custom")) {
        return textIs(jsonAt(readMeteringAdvisorAnswers(model.project()), "separateConsumer"), "without_pv");
    }
    return false;
}

bool needsGridProtectionSheet(const SingleLineModel& model) {
    return model.settingIs("naMode", "central") || model.settingIs("paveMode", "on") ||
           (isMediumVoltageConnection(model) && model.settingIs("decouplingMode", "lv"));
}

bool hasInverterGridProtection(const SingleLineModel& model) {
    return model.settingIs("naMode", "integrated") || model.settingIs("naMode", "remote");
}

bool isBatteryEnabled(const SingleLineModel& model) { return isTrue(jsonAt(section(model, "battery"), "enabled")); }

bool isDcCoupledBattery(const SingleLineModel& model) {
    return textIs(jsonAt(section(model, "battery"), "coupling"), "dc");
}

int inverterUnitCount(const SingleLineModel& model) {
    if (!model.generation) return 1;
    const Json& units = jsonAt(*model.generation, "units");
    if (!units.is_number()) return 1;
    // Cut toward zero; the clamp only keeps the cast defined.
    return static_cast<int>(std::clamp(std::trunc(readNumber(units)), -2147483648.0, 2147483647.0));
}

std::optional<int> batteryInverterIndex(const SingleLineModel& model) {
    const Json& value = model.setting("batteryInverter");
    // A setting that is not a text is treated like an empty one and ends at the one-unit rule at
    // the bottom.
    const std::string_view text = value.is_string() ? std::string_view(value.get_ref<const std::string&>()) : "";
    long long number = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars accepts a minus sign but no plus, so "+2" is read only because the plus is
    // skipped here.
    if (first != last && *first == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, number);
    // The whole text must be consumed. "2a" stops at the "a" and therefore counts as text, not as
    // the number 2.
    const bool digitsOnly = first != last && end == last;
    if (digitsOnly && error == std::errc()) {
        // Unit numbers start at 1: "0" or "-1" names no unit.
        if (number >= 1 && number <= inverterUnitCount(model)) return static_cast<int>(number);
        return std::nullopt;
    }
    // For a number too large for long long, from_chars still consumes all digits. It is a number
    // that names no unit, so it must not fall through to the one-unit rule.
    if (digitsOnly && error == std::errc::result_out_of_range) return std::nullopt;
    if (inverterUnitCount(model) == 1) return 1;
    return std::nullopt;
}

int centralCouplingSwitchCount(const SingleLineModel& model) { return model.settingIs("couplingCount", "1") ? 1 : 2; }

std::string inverterDeviceId(int unit) { return unit == 1 ? "U-PV" : "U-PV" + std::to_string(unit); }

std::string trimmedTextOrOpen(const Json& value) {
    if (!value.is_string()) return "offen";
    // The trimmed view points into value, so the return copies it into a string of its own.
    const std::string_view trimmed = trimWhitespace(value.get_ref<const std::string&>());
    return trimmed.empty() ? "offen" : std::string(trimmed);
}

}  // namespace vantero
