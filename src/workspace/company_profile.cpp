#include "workspace/company_profile.hpp"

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
    requireCondition(!result["name"].get_ref<const std::string&>().empty(), "Firmenname fehlt.");
    return result;
}

}  // namespace vantero
