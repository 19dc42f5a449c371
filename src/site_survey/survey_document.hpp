#pragma once
// The survey document "vantero.site-survey": answers, roof sheets, original
// files, sketches, points left open and the team record of one site visit.
#include <string>

#include "document/json.hpp"

namespace vantero {

// 32 lower-case hex digits from 16 secure random bytes.
std::string newSurveyId();
// A new, empty survey with status "draft".
Json newSurveyDocument(const std::string& catalogVersion);

// Each throws a FormatError with the first broken rule; nothing is changed.
void validateSurveyDocument(const Json& value);
void validateSurveyFields(const Json& value);
void validateSurveySketch(const Json& value);
void validateSurveyText(const Json& value, std::size_t maxLength);

// The "p01_projekt" answer, or "Neue Besichtigung" when it is empty.
std::string surveyTitle(const Json& document);
// SHA-256 of the canonical JSON of the document.
std::string surveyDocumentHash(const Json& document);

inline constexpr std::size_t kMaxSurveyDocumentBytes = 2097152;

}  // namespace vantero
