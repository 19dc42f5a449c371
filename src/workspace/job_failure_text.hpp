#pragma once
// The text a screen or a status line shows for a failed background job.
#include <exception>
#include <string>

namespace vantero {

// The failure's message; kJobEndedUnexpectedly for anything that is no
// std::exception.
std::string jobFailureText(const std::exception_ptr& error);

}  // namespace vantero
