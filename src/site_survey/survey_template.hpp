#pragma once
// The questionnaire of a site survey: sections with their blocks, field
// options, photo motifs, status and source labels and the guide's
// references. Read from the installed questions.json; read only.
#include <string>
#include <string_view>

#include "document/json.hpp"

namespace vantero {

struct SurveyTemplate {
    // The decoded asset object, nothing else.
    Json data = Json::object();
};

// Reads <assets>/site_survey/questions.json through the asset reader and
// decodes it afresh, so every caller gets its own object.
SurveyTemplate loadSurveyTemplate();
// The same rules for a questionnaire text (tests bring their own).
SurveyTemplate surveyTemplateFromText(std::string_view text);

// Each throws a FormatError when the template lacks the entry.
std::string templateVersion(const SurveyTemplate& surveyTemplate);
const Json& templateSections(const SurveyTemplate& surveyTemplate);
const Json& templatePhotoMotifs(const SurveyTemplate& surveyTemplate);

}  // namespace vantero
