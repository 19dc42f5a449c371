/*
 * Normalises a company profile and finds the errors of its entries, both by walking kProfileKeys.
 * validateCompanyProfile throws at the first refused entry; companyProfileFieldErrors calls it
 * once per key on a small probe object to collect a sentence for each.
 */
#include "workspace/company_profile.hpp"

#include <iterator>
#include <string>

#include "document/company_logo.hpp"
#include "document/trim_text.hpp"

namespace vantero {

namespace {
constexpr const char* kProfileKeys[] = {"name", "contact", "phone", "email", "web", "street", "city", "logo"};
}

Json emptyCompanyProfile() {
    Json profile = Json::object();
    for (const char* key : kProfileKeys) profile[key] = "";
    return profile;
}

// The result is built afresh, so unknown keys are dropped, and a null entry becomes an empty text.
Json validateCompanyProfile(const Json& value) {
    requireCondition(value.is_object(), "Firmenprofil fehlt.");
    Json result = Json::object();
    for (const char* key : kProfileKeys) {
        const Json& raw = jsonAt(value, key);
        const Json entry = raw.is_null() ? Json("") : raw;
        if (std::string_view(key) == "logo") {
            validateLogoDataUrl(entry);
            result[key] = entry;
            continue;
        }
        // The limit applies to the text as entered, before trimming.
        requireTextMaxLength(entry, key, kCompanyProfileTextLimit);
        result[key] = std::string(trimWhitespace(entry.get_ref<const std::string&>()));
    }
    // Tested after trimming, so a name of spaces counts as missing, and after the loop, so a
    // refused entry elsewhere is reported first.
    requireCondition(!result["name"].get_ref<const std::string&>().empty(), "Firmenname fehlt.");
    return result;
}

const std::vector<std::string>& companyProfileKeys() {
    static const std::vector<std::string> keys(std::begin(kProfileKeys), std::end(kProfileKeys));
    return keys;
}

std::vector<std::pair<std::string, std::string>> companyProfileFieldErrors(const Json& value) {
    std::vector<std::pair<std::string, std::string>> errors;
    if (!value.is_object()) {
        errors.emplace_back("name", "Firmenprofil fehlt.");
        return errors;
    }
    for (const char* key : kProfileKeys) {
        // The entry alone beside a name that passes, so that the sentence is
        // the validator's own and belongs to this entry only.
        Json probe = Json::object();
        probe["name"] = "-";
        // For the key "name" this replaces the "-" with the real entry, so an empty name is still
        // reported.
        probe[key] = jsonAt(value, key);
        try {
            validateCompanyProfile(probe);
        } catch (const FormatError& error) {
            errors.emplace_back(key, error.what());
        }
    }
    return errors;
}

}  // namespace vantero
