#include "site_survey/survey_errors.hpp"


namespace vantero {

std::string surveyErrorText(const std::exception& error) {
    // The sentence alone: a user reads German, not the error's type name.
    return error.what();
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
