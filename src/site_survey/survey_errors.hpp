#pragma once
// How the survey screens write a failure in their error lines and snack
// bars.
#include <exception>
#include <stdexcept>
#include <string>

namespace vantero {

// A refused or impossible state of the survey's platform layers.
class SurveyStateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A survey failure as the user reads it: its German sentence without the
// error's type name, or the notice for a function not available.
std::string surveyErrorText(const std::exception& error);
std::string surveyErrorText(std::exception_ptr error);

}  // namespace vantero
