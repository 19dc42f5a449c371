#include "document/error_sentence.hpp"

#include <stdexcept>
#include <string_view>

namespace vantero {

bool isPendingMarker(const std::exception& error) {
    // The message start of VANTERO_PENDING.
    constexpr std::string_view marker = "not built yet: ";
    return dynamic_cast<const std::logic_error*>(&error) && std::string_view(error.what()).starts_with(marker);
}

std::string errorSentence(const std::exception& error) {
    return isPendingMarker(error) ? std::string(kFunctionNotAvailable) : std::string(error.what());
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
