/*
 * Turns exceptions into text: the pointer overload rethrows to reach the message, and an empty
 * pointer gives an empty string.
 */
#include "document/error_sentence.hpp"

namespace vantero {

std::string errorSentence(const std::exception& error) { return error.what(); }

std::string errorSentence(std::exception_ptr error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return errorSentence(e);
    } catch (...) {
        return "Hintergrundvorgang wurde unerwartet beendet.";
    }
}

}  // namespace vantero
