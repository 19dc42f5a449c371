#include "workspace/company_profile.hpp"

#include "document/company_logo.hpp"
#include "document/trim_text.hpp"

namespace vantero {

Json validateCompanyProfile(const Json& value) {
    requireCondition(value.is_object(), "Firmenprofil fehlt.");
    static constexpr const char* kTextKeys[] = {"name", "contact", "phone", "email", "web", "street", "city"};
    Json profile = Json::object();
    for (const char* key : kTextKeys) {
        const Json& entry = jsonAt(value, key);
        if (entry.is_null()) {
            profile[key] = "";
            continue;
        }
        requireCondition(entry.is_string() && utf16Length(entry.get_ref<const std::string&>()) <= 300,
                         std::string(key) + ": Text mit höchstens 300 Zeichen erforderlich.");
        profile[key] = std::string(trimWhitespace(entry.get_ref<const std::string&>()));
    }
    const Json& logo = jsonAt(value, "logo");
    const Json logoText = logo.is_null() ? Json("") : logo;
    validateLogoDataUrl(logoText);
    requireCondition(!profile["name"].get_ref<const std::string&>().empty(), "Firmenname fehlt.");
    profile["logo"] = logoText;
    return profile;
}

}  // namespace vantero
