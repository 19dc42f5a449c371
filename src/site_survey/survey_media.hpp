#pragma once
// Originals entering a survey: photo type by content, the shown file name,
// the media record and its save, and the motif and section a photo goes to.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/json.hpp"
#include "site_survey/survey_session.hpp"
#include "site_survey/survey_template.hpp"

namespace vantero {

// One original may hold at most 20 MB; exactly this many bytes are accepted.
inline constexpr std::uint64_t kMaxSurveyOriginalBytes = 20971520;

inline constexpr const char* kPhotoTooLarge = "Ein Foto darf höchstens 20 MB groß sein.";
inline constexpr const char* kPhotoTypeRefused = "Bitte ein JPEG-, PNG-, WebP- oder HEIC-Foto verwenden.";
inline constexpr const char* kDocumentTooLarge = "Unterlage größer als 20 MB.";
inline constexpr const char* kRoofSheetFirst = "Zuerst ein Dachblatt anlegen und auswählen.";

// "image/jpeg", "image/png", "image/webp" or "image/heic"; the content
// decides before the name. Anything else fails with kPhotoTypeRefused.
std::string detectPhotoType(std::string_view name, std::string_view bytes);

// The base name of a picked path, split at "/" and at "\".
std::string surveyMediaName(std::string_view path);

// "Sprachnotiz-<ms since 1970>.wav" for the current instant.
std::string voiceNoteFileName();

// The record addSurveyMedia appends (keys in stored order).
Json newSurveyMediaRecord(std::string_view bytes, const std::string& name, const std::string& mime,
                          const std::string& section, const std::string& roofId, const std::string& motif);

// Appends the record to a validated copy of the working document, makes
// it the working document and queues a save with the bytes; done gets that
// save's outcome. A broken document rule throws at once and leaves the
// working document as it was.
void addSurveyMedia(SurveySession& session, std::string bytes, const std::string& name, const std::string& mime,
                    const std::string& section, const std::string& roofId = "", const std::string& motif = "",
                    SurveyDone done = {});

// The template motifs a photo taken on this page may show, in template
// order: those of the page's section, all of them on the page "media".
std::vector<Json> photoMotifCandidates(const SurveyTemplate& surveyTemplate, const std::string& pageId);
// The section of the motif, or the page's id without a matching motif.
std::string photoTargetSection(const SurveyTemplate& surveyTemplate, const std::string& motif,
                               const std::string& pageId);

}  // namespace vantero
