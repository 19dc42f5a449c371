/*
 * Turns each edit of the plan page into a write of the whole electricalDesign record. A setter
 * takes a private copy of the stored record, changes one part of it and hands it to
 * storeElectricalDesign, which validates it, writes it and then counts the revision. Edits to the
 * metering inputs or the advisor answers also withdraw an approval given for the earlier values.
 */
#include "electrician_plan/electrical_design_writes.hpp"

#include "design/electrician_plan_defaults.hpp"
#include "electrician_plan/cabinet_assessment.hpp"
#include "electrician_plan/connection_checklist.hpp"
#include "electrician_plan/electrician_plan.hpp"
#include "electrician_plan/single_line_settings.hpp"

namespace vantero {

ElectricalDesignWrites::ElectricalDesignWrites(ProjectSource project, FieldWriter setProjectField)
    : project_(std::move(project)), setProjectField_(std::move(setProjectField)) {}

Json ElectricalDesignWrites::storedRecord() const {
    const Json& stored = jsonAt(project_(), "electricalDesign");
    return stored.is_object() ? deepCopyJson(stored) : defaultElectricalDesign();
}

void ElectricalDesignWrites::storeElectricalDesign(Json record) {
    // A version-1 plan counted as included; writing it keeps it so.
    if (jsonAt(record, "enabled").is_null()) record["enabled"] = true;
    record["version"] = 2;
    // Validation comes before the write and the count after it, so an exception from either leaves
    // revision_ as it was.
    validateElectricalDesign(record);
    setProjectField_("electricalDesign", record);
    ++revision_;
}

bool isMeteringApprovalInput(const std::string& key) {
    return key == "metering" || key == "meteringReference" || key == "gridOperator" || key == "voltageLevel";
}

void ElectricalDesignWrites::setElectricalDesignField(const std::string& key, const Json& value) {
    Json record = storedRecord();
    // The approval goes when one of its inputs really changes, not when the
    // same value is written again.
    if (isMeteringApprovalInput(key) && !jsonEquals(jsonAt(record, key), value)) record["meteringApproved"] = false;
    record[key] = value;
    storeElectricalDesign(std::move(record));
}

void ElectricalDesignWrites::answerMeteringQuestion(const std::string& key, const Json& value) {
    // Both sides carry the defaults, so answering "unknown" to a question never answered counts as
    // no change and keeps the approval.
    const Json before = readMeteringAdvisorAnswers(project_());
    Json answers = before;
    answers[key] = value;
    Json record = storedRecord();
    if (!jsonEquals(before, answers)) record["meteringApproved"] = false;
    record["meteringAdvisor"] = std::move(answers);
    storeElectricalDesign(std::move(record));
}

void ElectricalDesignWrites::applyMeteringSuggestion(const std::string& kind) {
    setElectricalDesignField("metering", kind);
}

void ElectricalDesignWrites::setCabinetAssessmentField(const std::string& key, const Json& value) {
    Json assessment = readCabinetAssessment(project_());
    assessment[key] = value;
    Json record = storedRecord();
    record["cabinetAssessment"] = std::move(assessment);
    storeElectricalDesign(std::move(record));
}

void ElectricalDesignWrites::setSingleLineField(const std::string& key, const Json& value) {
    Json settings = readSingleLineSettings(project_());
    settings[key] = value;
    Json record = storedRecord();
    record["singleLine"] = std::move(settings);
    storeElectricalDesign(std::move(record));
}

}  // namespace vantero
