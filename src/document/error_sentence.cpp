#include "document/error_sentence.hpp"

#include <stdexcept>
#include <string_view>

namespace vantero {

std::string errorSentence(const std::exception& error) {
    // The message start of VANTERO_PENDING.
    constexpr std::string_view marker = "not built yet: ";
    if (dynamic_cast<const std::logic_error*>(&error) && std::string_view(error.what()).starts_with(marker)) {
        return kFunctionNotAvailable;
    }
    return error.what();
}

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
