#include "catalog/sapm_profile_text.hpp"

#include "engine/electrical/pv_response_settings.hpp"

namespace vantero {

Json parseSapmProfileText(std::string_view text) {
    // Counted in bytes before decoding, so an umlaut weighs two.
    requireCondition(text.size() <= kSapmProfileMaxBytes, "Kennlinienprofil ist zu groß.");
    const Json profile = parseJson(text);
    checkImportedJson(profile);
    validateSapmProfile(profile);
    return profile;
}

Json emptySapmProfileTemplate() { return emptySapmProfile(); }

}  // namespace vantero
