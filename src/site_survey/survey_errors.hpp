#pragma once
// How the survey screens write a failure: the full text form the survey's
// error lines and snack bars show.
#include <exception>
#include <stdexcept>
#include <string>

namespace vantero {

// A refused or impossible state of the survey's platform layers; shown as
// "Bad state: " and the sentence.
class SurveyStateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The complete text form of a survey failure: "FormatException: …" for a
// broken rule, "Bad state: …" for a state error (a failed save included),
// the German notice for a function not built yet, else the error's text.
std::string surveyErrorText(const std::exception& error);
std::string surveyErrorText(std::exception_ptr error);

}  // namespace vantero
