#pragma once
// The completion check of a site survey: what the questionnaire asks for
// that is neither recorded nor left open with a reason and a person, and
// the step that marks a survey "ready".
#include <string>
#include <vector>

#include "document/json.hpp"
#include "site_survey/survey_session.hpp"
#include "site_survey/survey_template.hpp"

namespace vantero {

inline constexpr const char* kSurveyNotComplete =
    "Fehlende Angaben aufnehmen oder mit Grund und Zuständigkeit offenlassen.";

struct CompletionIssue {
    // Also the key of its leave-open entry in the document's exceptions.
    std::string id;
    std::string label;
    // Walkthrough page where the point is fixed.
    std::string section;
    // Roof sheet concerned, "" for none.
    std::string roofId;
    // Waivable with a leave-open entry whose reason and owner are not blank.
    bool explained = false;
    bool blocking = true;
    // False for the number and source checks.
    bool waivable = true;
};

// The number of a recorded value with "," read as ".": the whole text must
// be one decimal number, so "1.234,5" (read "1.234.5") is none.
bool readSurveyDecimal(std::string text, double& out);

// The open points in the order found: fields, roof sheets, photos, office
// queries. Reads only.
std::vector<CompletionIssue> evaluateSurvey(const SurveyTemplate& surveyTemplate, const Json& document);

// Throws kSurveyNotComplete, changing nothing, while any blocking point is
// unexplained; otherwise sets "ready" and queues a save that keeps it.
void markSurveyReady(SurveySession& session, SurveyDone done = {});

// Stores the leave-open entry {reason, owner, due} (trimmed, empty texts
// kept) under the issue id, replacing an earlier one, and saves.
void storeLeaveOpenEntry(SurveySession& session, const std::string& issueId, const Json& entry,
                         SurveyDone done = {});

}  // namespace vantero
