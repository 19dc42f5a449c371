/*
 * Collects the planning data that bear on metering into one JSON object and hashes it, then
 * compares the hash with the one stored beside an approval. Changing a collected value makes the
 * stored stamp differ, so the approval lapses without anyone resetting its flag. Adding or
 * removing a collected key can likewise outdate approvals already stored.
 */
#include "single_line/metering_stamp.hpp"

#include "design/electrician_plan_defaults.hpp"
#include "electrician_plan/cabinet_assessment.hpp"
#include "electrician_plan/connection_checklist.hpp"
#include "electrician_plan/single_line_settings.hpp"
#include "engine/energy/ground_park.hpp"

namespace vantero {

namespace {

// Picks the metering settings out of the full single-line settings, so that settings not taken
// here can change without affecting an approval.
Json singleLineMetering(const Json& project) {
    const Json settings = readSingleLineSettings(project);
    Json metering = Json::object();
    const auto take = [&](std::string_view key) { metering[std::string(key)] = jsonAt(settings, key); };
    for (std::string_view key :
         {"meterLocation", "mainMeterMode", "pvMeterMode", "meterType", "meterRatio", "pvMeterId", "unitMeters"}) {
        take(key);
    }
    // Station equipment only counts where stations exist.
    if (isGroundParkProject(project)) take("stationEquipment");
    // Modes and texts are taken from the plan's own lists, so an entry added there enters the
    // stamp without a change here.
    for (const SingleLinePlanMode& mode : singleLinePlanModes()) take(mode.key);
    // The protection texts are plan texts too; a key taken twice stays one member.
    for (const SingleLinePlanText& text : singleLinePlanTexts()) take(text.key);
    // The protection points are listed by bare name, while their settings are stored under that
    // name followed by "Type".
    for (std::string_view point : singleLineProtectionPoints()) take(std::string(point) + "Type");
    return metering;
}

}  // namespace

std::string computeMeteringStamp(const Json& project) {
    const Json& stored = jsonAt(project, "electricalDesign");
    // The defaults need a named local because plan is only a reference and must stay valid until
    // the last field is read.
    const Json defaults = stored.is_null() ? defaultElectricalDesign() : Json();
    const Json& plan = stored.is_null() ? defaults : stored;
    Json input = Json::object();
    for (const char* key : {"voltageLevel", "gridOperator", "tabSource", "tabDate", "connectionKw", "exportKw",
                            "metering", "meteringReference", "meteringAdvisor", "cabinet", "transformer",
                            "protection"}) {
        input[key] = jsonAt(plan, key);
    }
    // Keys are sorted before hashing, so the place of this member does not matter.
    input["cabinetAssessment"] = assessmentForOtherStamps(jsonAt(plan, "cabinetAssessment"));
    // These sections enter whole, so a change to any member counts, even one that has no bearing
    // on metering.
    for (const char* key : {"system", "electrical", "battery", "ggv", "groundPark"}) input[key] = jsonAt(project, key);
    input["singleLineMetering"] = singleLineMetering(project);
    input["fullFeedIn"] = jsonAt(jsonAt(project, "economics"), "fullFeedIn");
    return fingerprint(input);
}

bool isMeteringApprovalCurrent(const Json& project) {
    const Json& approved = jsonAt(jsonAt(project, "electricalDesign"), "meteringApproved");
    // Only a JSON true counts. The text "true" or the number 1 is no approval.
    if (!approved.is_boolean() || !approved.get<bool>()) return false;
    if (!checkMeteringAgainstFeedIn(project).empty()) return false;
    const Json& stamp = jsonAt(jsonAt(project, "electricalDesign"), "meteringStamp");
    // The hash is computed last, once flag and conflict check have passed and a stored text exists
    // to compare it with.
    return stamp.is_string() && stamp.get_ref<const std::string&>() == computeMeteringStamp(project);
}

}  // namespace vantero
