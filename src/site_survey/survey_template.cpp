/*
 * Decodes the questionnaire and hands out its main entries. Loading only requires importable JSON
 * with an object at the top; an entry's presence and type are checked when it is asked for, so a
 * gap shows at first use.
 */
#include "site_survey/survey_template.hpp"

#include "site_survey/survey_assets.hpp"

namespace vantero {
namespace {

// list selects the expected type, array or string. The result refers into surveyTemplate.data and
// must not outlive that template.
const Json& requiredEntry(const SurveyTemplate& surveyTemplate, const char* key, bool list) {
    const Json& value = jsonAt(surveyTemplate.data, key);
    requireCondition(list ? value.is_array() : value.is_string(),
                     std::string("Fragenkatalog ohne gültigen Eintrag \"") + key + "\".");
    return value;
}

}  // namespace

SurveyTemplate surveyTemplateFromText(std::string_view text) {
    Json data = parseJson(text);
    checkImportedJson(data);
    requireCondition(data.is_object(), "Fragenkatalog ist kein JSON-Objekt.");
    return SurveyTemplate{std::move(data)};
}

SurveyTemplate loadSurveyTemplate() { return surveyTemplateFromText(surveyAssetBytes("questions.json")); }

std::string templateVersion(const SurveyTemplate& surveyTemplate) {
    return requiredEntry(surveyTemplate, "version", false).get<std::string>();
}

const Json& templateSections(const SurveyTemplate& surveyTemplate) {
    return requiredEntry(surveyTemplate, "sections", true);
}

const Json& templatePhotoMotifs(const SurveyTemplate& surveyTemplate) {
    return requiredEntry(surveyTemplate, "photoMotifs", true);
}

}  // namespace vantero
