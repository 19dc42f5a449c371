#pragma once
// A finished survey taken into a planning project: the released answers
// into their project fields, a full copy in `siteSurveys` and one hand-over
// attachment per original file. Pure; the files are stored elsewhere
// (survey_originals.hpp).
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "document/json.hpp"
#include "site_survey/survey_store.hpp"
#include "site_survey/survey_template.hpp"

namespace vantero {

// The only answers that may reach project fields, in this order.
struct SurveyHandoverField {
    const char* fieldId;
    const char* projectPath;
    const char* label;
};
inline constexpr SurveyHandoverField kSurveyHandoverFields[] = {
    {"p01_projekt", "meta.title", "Projekttitel übernehmen"},
    {"p01_kunde", "meta.customerName", "Kundenname übernehmen"},
};

inline constexpr std::size_t kMaxProjectSurveys = 20;
// Attachment notes are cut to this many UTF-16 units.
inline constexpr std::size_t kSurveyAttachmentNotesLimit = 1000;

inline constexpr const char* kSurveyTargetChanged = "Das Zielprojekt wurde geändert. Übergabe erneut prüfen.";
inline constexpr const char* kNotAHandoverField = "Aufnahmefeld ist kein freigegebenes Übergabefeld.";
inline constexpr const char* kOnlyRecordedAnswers = "Nur erfasste Aufnahmeangaben können übernommen werden.";
inline constexpr const char* kTooManyProjectSurveys = "Höchstens 20 Besichtigungen je Planungsprojekt.";
inline constexpr const char* kOriginalPathMissing = "Ablagepfad für Originaldatei fehlt.";

// SHA-256 text → path of the stored file.
using SurveyOriginalPaths = std::map<std::string, std::string>;

// The hand-over fields, as a list.
std::vector<SurveyHandoverField> surveyHandoverFields();
// True when the survey's main answer to fieldId has a value that is not
// blank and the status "recorded": only then may it be ticked.
bool isReleasableSurveyAnswer(const Json& survey, const std::string& fieldId);

// The attachment made from one media entry of the survey; its notes name
// the medium's section by its title in the questionnaire.
Json surveyMediaAttachment(const Json& survey, const Json& media, const std::string& path,
                           const SurveyTemplate& surveyTemplate);

// "embedded:<sha256>" for every file: the paths of the trial run, which
// tests every rule of the import before a file is written.
SurveyOriginalPaths trialSurveyOriginalPaths(const SurveyFiles& files);

// A new project from a deep copy: the selected fields (ids of the hand-over
// table, recorded answers only), the survey in siteSurveys (replacing an
// entry of the same id; at most 20) and its media as attachments in place
// of the survey's earlier ones. The hand-off section must pass its rules.
Json importSurveyIntoProject(const Json& project, const Json& survey, const SurveyFiles& files,
                             const SurveyOriginalPaths& paths, const std::vector<std::string>& selectedFieldIds,
                             const SurveyTemplate& surveyTemplate);
// The same once requireSurveyOriginals passed for this survey and its files,
// which are then not hashed again.
Json importCheckedSurvey(const Json& project, const Json& survey, const SurveyOriginalPaths& paths,
                         const std::vector<std::string>& selectedFieldIds, const SurveyTemplate& surveyTemplate);

}  // namespace vantero
