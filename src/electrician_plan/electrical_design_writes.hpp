#pragma once
// What the controls of the electrician plan page write into
// electricalDesign: the metering advisor's answers, a taken-over concept
// kind, single plan fields and the cabinet assessment. Every write starts from the stored record
// (the default one when none is stored) and stores only a record that the
// section rules accept, so the autosave never meets a refused plan.
#include <cstdint>
#include <functional>
#include <string>

#include "document/json.hpp"

namespace vantero {

// `metering`, `meteringReference`, `gridOperator` or `voltageLevel`: a real
// change of one withdraws the metering approval.
bool isMeteringApprovalInput(const std::string& key);

class ElectricalDesignWrites {
public:
    // The project as the page last drew it.
    using ProjectSource = std::function<const Json&()>;
    // The workspace's write of one value at a dotted path.
    using FieldWriter = std::function<void(const std::string& path, const Json& value)>;

    ElectricalDesignWrites(ProjectSource project, FieldWriter setProjectField);

    // Raised after every stored record; the page draws itself again then.
    std::int64_t revision() const { return revision_; }

    // `enabled` true when missing or null, `version` 2, then the record at
    // electricalDesign. A refusal of the section rules or of the field write
    // passes on and leaves the project and the revision unchanged.
    void storeElectricalDesign(Json record);
    // One key of the stored record; a change of the concept, its reference,
    // the grid operator or the connection level withdraws the approval (the
    // same value written again keeps it).
    void setElectricalDesignField(const std::string& key, const Json& value);
    // The advisor's answers with this one changed; a changed answer
    // withdraws the approval.
    void answerMeteringQuestion(const std::string& key, const Json& value);
    // "Als Konzeptart übernehmen": the kind becomes `metering`.
    void applyMeteringSuggestion(const std::string& kind);
    // One key of the cabinet assessment as read over its defaults; the
    // whole record goes into the plan in one edit.
    void setCabinetAssessmentField(const std::string& key, const Json& value);
    // One key of the single-line settings as read over their defaults; the
    // stored settings then hold every key of the defaults.
    void setSingleLineField(const std::string& key, const Json& value);

private:
    Json storedRecord() const;

    ProjectSource project_;
    FieldWriter setProjectField_;
    std::int64_t revision_ = 0;
};

}  // namespace vantero
