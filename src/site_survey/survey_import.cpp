/*
 * Builds the new project in a deep copy, so a rule that fails by exception leaves the caller's
 * project as it was. importSurveyIntoProject checks the original files and hands over to
 * importCheckedSurvey, which writes the selected answers, replaces the survey's entry, then its
 * attachments, and validates the hand-off section last. The paths from trialSurveyOriginalPaths
 * let the same steps run before real paths exist.
 */
#include "site_survey/survey_import.hpp"

#include <algorithm>

#include "document/joined_parts.hpp"
#include "document/trim_text.hpp"
#include "exports/bill_of_materials.hpp"
#include "exports/handoff_section.hpp"
#include "site_survey/survey_answers.hpp"
#include "site_survey/survey_pdf_text.hpp"
#include "site_survey/survey_transfer.hpp"

namespace vantero {

namespace {

// Returns a reference to save a copy; the static empty text keeps it valid for values that are not
// strings. Otherwise it lives only as long as value does.
const std::string& textOf(const Json& value) {
    static const std::string empty;
    return value.is_string() ? value.get_ref<const std::string&>() : empty;
}

// The pointer leads into the constant table and stays valid; null means that the id is no
// hand-over field.
const SurveyHandoverField* handoverField(const std::string& fieldId) {
    for (const SurveyHandoverField& field : kSurveyHandoverFields) {
        if (fieldId == field.fieldId) return &field;
    }
    return nullptr;
}

}  // namespace

std::vector<SurveyHandoverField> surveyHandoverFields() {
    return {std::begin(kSurveyHandoverFields), std::end(kSurveyHandoverFields)};
}

// Both conditions count: an answer of spaces is refused even as "recorded", and a filled one is
// refused under another status.
bool isReleasableSurveyAnswer(const Json& survey, const std::string& fieldId) {
    const Json& answer = jsonAt(jsonAt(survey, "answers"), fieldId);
    return !isBlankText(surveyAnswerText(survey, fieldId, "")) && textIs(jsonAt(answer, "status"), "recorded");
}

Json surveyMediaAttachment(const Json& survey, const Json& media, const std::string& path,
                           const SurveyTemplate& surveyTemplate) {
    const std::string& mime = textOf(jsonAt(media, "mime"));
    Json attachment = Json::object();
    // Made from the two ids alone, so importing the same survey again gives the same attachment
    // ids.
    attachment["id"] = "survey-" + textOf(jsonAt(survey, "id")) + "-" + textOf(jsonAt(media, "id"));
    attachment["name"] = jsonAt(media, "name");
    attachment["path"] = path;
    attachment["category"] = mime.starts_with("image/") ? "photo" : "other";
    attachment["sha256"] = jsonAt(media, "sha256");
    attachment["size"] = jsonAt(media, "size");
    attachment["addedAt"] = jsonAt(media, "addedAt");
    // Cut by UTF-16 units, never between the two halves of a surrogate pair.
    const std::string& section = textOf(jsonAt(media, "section"));
    attachment["notes"] = utf16Prefix(joinedParts({section.empty() ? section : surveyTargetLabel(surveyTemplate, section),
                                                   textOf(jsonAt(media, "caption"))}),
                                      kSurveyAttachmentNotesLimit);
    // importCheckedSurvey finds a survey's earlier attachments by this key when it is imported
    // again.
    attachment["surveyId"] = jsonAt(survey, "id");
    attachment["surveyMediaId"] = jsonAt(media, "id");
    return attachment;
}

SurveyOriginalPaths trialSurveyOriginalPaths(const SurveyFiles& files) {
    SurveyOriginalPaths paths;
    for (const auto& [hash, bytes] : files) paths.emplace(hash, "embedded:" + hash);
    return paths;
}

Json importSurveyIntoProject(const Json& project, const Json& survey, const SurveyFiles& files,
                             const SurveyOriginalPaths& paths, const std::vector<std::string>& selectedFieldIds,
                             const SurveyTemplate& surveyTemplate) {
    requireSurveyOriginals(survey, files);
    return importCheckedSurvey(project, survey, paths, selectedFieldIds, surveyTemplate);
}

Json importCheckedSurvey(const Json& project, const Json& survey, const SurveyOriginalPaths& paths,
                         const std::vector<std::string>& selectedFieldIds, const SurveyTemplate& surveyTemplate) {
    // All ids are checked before the copy is made; this also guarantees that handoverField is not
    // null where it is dereferenced below.
    for (const std::string& fieldId : selectedFieldIds) {
        requireCondition(handoverField(fieldId) != nullptr, kNotAHandoverField);
    }
    Json copy = deepCopyJson(project);
    for (const std::string& fieldId : selectedFieldIds) {
        // One answer that may not be released stops the whole import; it is not skipped.
        requireCondition(isReleasableSurveyAnswer(survey, fieldId), kOnlyRecordedAnswers);
        // The text as recorded, untrimmed.
        setValueAtPath(copy, handoverField(fieldId)->projectPath, surveyAnswerText(survey, fieldId, ""));
    }

    const std::string& surveyId = textOf(jsonAt(survey, "id"));
    Json surveys = Json::array();
    if (const Json& held = jsonAt(copy, "siteSurveys"); held.is_array()) {
        for (const Json& entry : held) {
            // The old entry is left out here and the new one appended below, so a survey imported
            // again moves to the end of the list.
            if (!textIs(jsonAt(entry, "id"), surveyId)) surveys.push_back(entry);
        }
    }
    // Counted without the old entry: with 20 surveys held, importing one of them again leaves 19
    // and passes, while a new one finds 20 and fails.
    requireCondition(surveys.size() < kMaxProjectSurveys, kTooManyProjectSurveys);
    surveys.push_back(deepCopyJson(survey));
    copy["siteSurveys"] = std::move(surveys);

    Json handoff = readHandoffSection(copy);
    Json attachments = Json::array();
    for (const Json& attachment : handoff["attachments"]) {
        // Attachments made by hand or from other surveys stay, in their order and ahead of the new
        // ones.
        if (!textIs(jsonAt(attachment, "surveyId"), surveyId)) attachments.push_back(attachment);
    }
    for (const Json& media : survey["media"]) {
        const auto path = paths.find(textOf(jsonAt(media, "sha256")));
        // Two media entries with the same hash share one stored path; a single hash without a path
        // stops the import.
        requireCondition(path != paths.end(), kOriginalPathMissing);
        attachments.push_back(surveyMediaAttachment(survey, media, path->second, surveyTemplate));
    }
    handoff["attachments"] = std::move(attachments);
    // Checks kept and new attachments together, before the section goes into the copy.
    validateHandoffSection(handoff);
    copy["handoff"] = std::move(handoff);
    return copy;
}

}  // namespace vantero
