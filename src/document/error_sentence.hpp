#pragma once
// The sentence a user reads for an error in core code that reports to a
// screen: the error's own message, and for a failure that carries none the
// generic sentence of a background task.
#include <exception>
#include <string>

namespace vantero {

std::string errorSentence(const std::exception& error);
std::string errorSentence(std::exception_ptr error);

}  // namespace vantero
