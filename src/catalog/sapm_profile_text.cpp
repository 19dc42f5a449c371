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

Json emptySapmProfileTemplate() {
    Json range = Json::object();
    for (const char* key : {"irradianceMin", "irradianceMax", "temperatureMin", "temperatureMax"}) range[key] = nullptr;
    Json coefficients = Json::object();
    for (const char* key : {"C0", "C1", "C2", "C3", "Aimp", "Bvmpo", "Mbvmp", "N", "Cells_in_Series", "Vmpo"}) {
        coefficients[key] = nullptr;
    }
    Json profile = Json::object();
    profile["kind"] = kSapmProfileKind;
    profile["version"] = 1;
    profile["module"] = "";
    profile["source"] = "";
    profile["referencePowerW"] = nullptr;
    profile["range"] = std::move(range);
    profile["coefficients"] = std::move(coefficients);
    return profile;
}

}  // namespace vantero
