#pragma once
// The one rule that turns the blocks of a questionnaire section into its
// ordered fields with their ids ("p03_flaeche") and options.
#include <string>
#include <vector>

#include "document/json.hpp"
#include "site_survey/survey_template.hpp"

namespace vantero {

struct SurveyFieldSpec {
    // "p" + two-digit section position (from 1, "usage" counted) + "_" + local id.
    std::string id;
    std::string label;
    // "text", "multiline", "choice" or "check".
    std::string kind;
    // Option texts of a "choice" field.
    std::vector<std::string> options;
    // Copy of the template's fieldOptions entry under id, or {}.
    Json fieldOptions = Json::object();
};

// The fields of section, which must be one of the objects of the
// template's sections list (std::invalid_argument otherwise). Pure.
std::vector<SurveyFieldSpec> surveySectionFields(const SurveyTemplate& surveyTemplate, const Json& section);

// The section's position in the template (from 1) written as the field id
// prefix "pNN_".
std::string surveyFieldPrefix(std::size_t position);

}  // namespace vantero
