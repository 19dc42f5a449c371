#include "site_survey/survey_errors.hpp"

#include "document/error_sentence.hpp"
#include "document/format_error.hpp"
#include "site_survey/survey_session.hpp"

namespace vantero {

std::string surveyErrorText(const std::exception& error) {
    if (isPendingMarker(error)) return kFunctionNotAvailable;
    if (dynamic_cast<const SurveyStateError*>(&error) ||
        dynamic_cast<const SurveySaveError*>(&error)) {
        return std::string("Bad state: ") + error.what();
    }
    return errorFullText(error);
}

std::string surveyErrorText(std::exception_ptr error) {
    if (!error) return "";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return surveyErrorText(e);
    } catch (...) {
        return "Unbekannter Fehler.";
    }
}

}  // namespace vantero
