#pragma once
// Photos from the gallery, PDF documents ("Unterlagen") and voice notes
// become media records of the open survey, their bytes unchanged; and the
// office query of a field or page. Each is one run of runSurveyAction:
// finish gets the outcome once the last save answered.
#include "site_survey/survey_session.hpp"
#include "site_survey/ui/survey_walkthrough_state.hpp"

namespace vantero {

void addSurveyPhoto(const std::shared_ptr<SurveyWalkthroughState>& page, bool fromCamera, SurveyDone finish);
void addSurveyDocument(const std::shared_ptr<SurveyWalkthroughState>& page, SurveyDone finish);
void addVoiceNote(const std::shared_ptr<SurveyWalkthroughState>& page, SurveyDone finish);
void addOfficeQuery(const std::shared_ptr<SurveyWalkthroughState>& page, const std::string& targetId,
                    const std::string& targetLabel, SurveyDone finish);

// The bytes of a picked file, at most limit bytes: the size is checked
// before anything is read; a longer file fails with tooLarge.
std::string readPickedFile(const QString& path, std::uint64_t limit, const char* tooLarge);

}  // namespace vantero
