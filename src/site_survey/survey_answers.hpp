#pragma once
// The answer records of a survey as the walkthrough reads and writes them,
// and the names and labels its pages show (roof sheets, office query
// targets, section titles, sketch keys, file sizes).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/json.hpp"
#include "site_survey/survey_session.hpp"
#include "site_survey/survey_template.hpp"

namespace vantero {

// The answers object of the document, or of the roof sheet with that id
// (an empty id means the document's). A sheet that does not exist throws.
const Json& surveyAnswers(const Json& document, const std::string& roofId);
Json& surveyAnswers(Json& document, const std::string& roofId);
// The answer's value as text; "" without an answer or value.
std::string surveyAnswerText(const Json& document, const std::string& fieldId, const std::string& roofId);

// One change of an answer record; each part is optional.
struct SurveyAnswerChange {
    std::optional<std::string> value;
    std::optional<std::string> status;
    std::optional<std::string> source;
    std::optional<std::string> note;
};
// The record after the change: value sets the status from its trimmed
// text, then status, source and note apply; extra keys stay.
Json changedSurveyAnswer(const Json& existing, const SurveyAnswerChange& change);
// Writes the changed record into the working document and queues a save
// without waiting (a ready survey turns back to draft there).
void recordSurveyAnswer(SurveySession& session, const std::string& fieldId, const std::string& roofId,
                        const SurveyAnswerChange& change);

// Puts an answer record back as it was (null: no record at all) and
// queues a save without waiting.
void restoreSurveyAnswer(SurveySession& session, const std::string& fieldId, const std::string& roofId,
                         const Json& record);

// What the text of a number field stands for: the value to record, or the
// German number reader's refusal ("Mehrdeutiger Punkt: … Bitte 4500 oder
// 4,5 eingeben."). A blank text is recorded as typed; a number as the
// reader reads it, with a decimal comma and no thousands separators
// ("4.500,5" → "4500,5"), so every later reading agrees with it.
struct SurveyNumberReading {
    std::optional<std::string> value;
    std::string refusal;
};
SurveyNumberReading readSurveyNumberText(std::string_view text);

// The template's sections without "usage": the walkthrough's pages.
std::vector<Json> walkthroughSections(const SurveyTemplate& surveyTemplate);
// The "p03_flaeche" answer of the sheet, else "Dachblatt <position>".
std::string roofSheetName(const Json& document, const std::string& roofId);
// The page title of the id, else the label of the first field of a page
// with that id, else the id.
std::string officeQueryTargetLabel(const SurveyTemplate& surveyTemplate, const std::string& id);
// The title of the first section (usage included) with that id, else the id.
std::string surveySectionTitle(const SurveyTemplate& surveyTemplate, const std::string& sectionId);
// "<section>/<sheet>" on "roof", "<section>/" elsewhere.
std::string surveySketchKey(const std::string& sectionId, const std::string& roofId);
// "Original · 1,5 MB", "Original · 11 KB": the size by fileSizeText.
std::string surveyOriginalSizeText(std::uint64_t bytes);

}  // namespace vantero
