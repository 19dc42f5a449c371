/*
 * Reads and changes the answers of a survey document, either its general ones or those of one roof
 * sheet, and derives the names and labels shown for them. An empty roofId selects the document's
 * own answers; another id must match a roof sheet, or surveyAnswers throws. Changes are merged
 * into the stored record and queued for saving through the session.
 */
#include "site_survey/survey_answers.hpp"

#include <cmath>
#include <stdexcept>

#include "consumption/german_number_input.hpp"
#include "document/figure_text.hpp"
#include "document/format_error.hpp"
#include "document/trim_text.hpp"
#include "forms/number_field_state.hpp"
#include "site_survey/survey_fields.hpp"

namespace vantero {

namespace {

// Anything other than a string reads as empty, so damaged entries do not throw.
std::string textAt(const Json& object, const char* key) {
    const Json& value = jsonAt(object, key);
    return value.is_string() ? value.get<std::string>() : std::string();
}

// The pointer leads into the roofs array and is valid only until that array changes.
Json* findRoof(Json& document, const std::string& roofId) {
    Json& roofs = document["roofs"];
    if (!roofs.is_array()) return nullptr;
    for (Json& roof : roofs) {
        if (textAt(roof, "id") == roofId) return &roof;
    }
    return nullptr;
}

}  // namespace

const Json& surveyAnswers(const Json& document, const std::string& roofId) {
    // Static, because the function returns a reference that must outlive the call.
    static const Json none = Json::object();
    if (roofId.empty()) {
        const Json& answers = jsonAt(document, "answers");
        return answers.is_object() ? answers : none;
    }
    const Json& roofs = jsonAt(document, "roofs");
    if (roofs.is_array()) {
        for (const Json& roof : roofs) {
            if (textAt(roof, "id") != roofId) continue;
            const Json& answers = jsonAt(roof, "answers");
            // A sheet without an answers object counts as unanswered; the exception below is only
            // for an id that no sheet has.
            return answers.is_object() ? answers : none;
        }
    }
    throw std::invalid_argument("no roof sheet " + roofId);
}

Json& surveyAnswers(Json& document, const std::string& roofId) {
    Json* owner = &document;
    if (!roofId.empty()) {
        owner = findRoof(document, roofId);
        if (!owner) throw std::invalid_argument("no roof sheet " + roofId);
    }
    Json& answers = (*owner)["answers"];
    // Creates the answers object on first use, so the caller can write into the returned reference
    // directly.
    if (!answers.is_object()) answers = Json::object();
    return answers;
}

std::string surveyAnswerText(const Json& document, const std::string& fieldId, const std::string& roofId) {
    const Json& value = jsonAt(jsonAt(surveyAnswers(document, roofId), fieldId), "value");
    if (value.is_null()) return "";
    if (value.is_string()) return value.get<std::string>();
    return writeJson(value);
}

// Builds the record in three layers, later ones winning: defaults, the existing record, then the
// parts set in change. Keys this function does not know are carried over from the existing record.
Json changedSurveyAnswer(const Json& existing, const SurveyAnswerChange& change) {
    Json record = Json::object({{"value", ""}, {"status", "open"}, {"source", "unknown"}, {"note", ""}});
    if (existing.is_object()) {
        for (auto it = existing.begin(); it != existing.end(); ++it) record[it.key()] = it.value();
    }
    if (change.value) {
        record["value"] = *change.value;
        // A new value sets the status too: "12" becomes recorded, while an empty or blank text
        // becomes open again.
        record["status"] = trimWhitespace(*change.value).empty() ? "open" : "recorded";
    }
    // Comes after the value, so an explicit status overrides the one derived from it.
    if (change.status) record["status"] = *change.status;
    if (change.source) record["source"] = *change.source;
    if (change.note) record["note"] = *change.note;
    return record;
}

void recordSurveyAnswer(SurveySession& session, const std::string& fieldId, const std::string& roofId,
                        const SurveyAnswerChange& change) {
    Json& answers = surveyAnswers(session.document(), roofId);
    answers[fieldId] = changedSurveyAnswer(jsonAt(answers, fieldId), change);
    // queueSurveySave turns a ready survey back to draft.
    queueSurveySave(session);
}

// Puts back a record as it was, without the merging and status rules of changedSurveyAnswer. A
// null record stands for a field that had no answer, so its key is removed instead of storing
// null.
void restoreSurveyAnswer(SurveySession& session, const std::string& fieldId, const std::string& roofId,
                         const Json& record) {
    Json& answers = surveyAnswers(session.document(), roofId);
    if (record.is_null()) {
        answers.erase(fieldId);
    } else {
        answers[fieldId] = record;
    }
    queueSurveySave(session);
}

// Blank text is valid and returned as typed. A readable number comes back in display form without
// a hint; unreadable text gives no value, only the hint.
SurveyNumberReading readSurveyNumberText(std::string_view text) {
    if (isBlankText(text)) return {std::string(text), {}};
    const std::optional<double> number = parseGermanNumber(text);
    if (!number) return {std::nullopt, numberFieldHint(text)};
    return {numberFieldDisplayText(Json(*number), true), {}};
}

std::vector<Json> walkthroughSections(const SurveyTemplate& surveyTemplate) {
    std::vector<Json> pages;
    for (const Json& section : templateSections(surveyTemplate)) {
        if (textAt(section, "id") != "usage") pages.push_back(section);
    }
    return pages;
}

std::string roofSheetName(const Json& document, const std::string& roofId) {
    const Json& roofs = jsonAt(document, "roofs");
    // One-based, with 0 meaning that no sheet has this id.
    std::size_t position = 0;
    if (roofs.is_array()) {
        for (std::size_t k = 0; k < roofs.size(); ++k) {
            if (textAt(roofs[k], "id") == roofId) {
                position = k + 1;
                break;
            }
        }
    }
    // surveyAnswerText throws for an unknown sheet, so the name is read only after a match. A
    // second sheet without a name becomes "Dachblatt 2".
    if (position > 0) {
        const std::string name = surveyAnswerText(document, "p03_flaeche", roofId);
        if (!name.empty()) return name;
    }
    return "Dachblatt " + std::to_string(position);
}

// The id may name a section or a field. In each section its own id is compared before its fields,
// and an id found in neither is returned unchanged.
std::string officeQueryTargetLabel(const SurveyTemplate& surveyTemplate, const std::string& id) {
    const Json& sections = templateSections(surveyTemplate);
    for (const Json& section : sections) {
        if (textAt(section, "id") == "usage") continue;
        if (textAt(section, "id") == id) return textAt(section, "title");
        for (const SurveyFieldSpec& field : surveySectionFields(surveyTemplate, section)) {
            if (field.id == id) return field.label;
        }
    }
    return id;
}

// Unlike officeQueryTargetLabel, this also finds the "usage" section.
std::string surveySectionTitle(const SurveyTemplate& surveyTemplate, const std::string& sectionId) {
    for (const Json& section : templateSections(surveyTemplate)) {
        if (textAt(section, "id") == sectionId) return textAt(section, "title");
    }
    return sectionId;
}

std::string surveySketchKey(const std::string& sectionId, const std::string& roofId) {
    // Only the roof section has sketches per sheet: "roof" with sheet "r1" gives "roof/r1". Other
    // sections drop the roofId and end in the slash, so their key does not depend on the selected
    // sheet.
    return sectionId + "/" + (sectionId == "roof" ? roofId : std::string());
}

std::string surveyOriginalSizeText(std::uint64_t bytes) {
    return "Original · " + fileSizeText(bytes);
}

}  // namespace vantero
