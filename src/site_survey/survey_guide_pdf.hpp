#pragma once
// The survey guide "Vantero-Besichtigungsleitfaden.pdf": the questionnaire
// as a blank printable form, every section with its introduction, hints
// and fields with the answers they allow and a line to write on, and for
// "usage" the rules of the survey and the reference documents.
#include <string>

#include "site_survey/survey_template.hpp"

namespace vantero {

inline constexpr const char* kSurveyGuidePdfFileName = "Vantero-Besichtigungsleitfaden.pdf";
inline constexpr const char* kSurveyGuidePdfMimeType = "application/pdf";

// From the template alone; fails only when a font of the survey module
// cannot be loaded or the page layout refuses a block.
std::string buildSurveyGuidePdf(const SurveyTemplate& surveyTemplate);

}  // namespace vantero
