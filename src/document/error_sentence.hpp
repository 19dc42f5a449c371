#pragma once
// The sentence a user reads for an error in core code that reports to a
// screen: the message itself, or for a function not built yet the German
// notice (the marker's English text stays in the error for logs).
#include <exception>
#include <string>

namespace vantero {

inline constexpr const char* kFunctionNotAvailable = "Diese Funktion ist in dieser Version noch nicht verfügbar.";

// True for the error of VANTERO_PENDING.
bool isPendingMarker(const std::exception& error);

std::string errorSentence(const std::exception& error);
std::string errorSentence(std::exception_ptr error);

}  // namespace vantero
