/*
 * Finds the support folder from the environment and loads the active company from the company.json
 * in it. A missing file is replaced by a default one; an existing file is checked step by step,
 * and a failed check throws before an ActiveCompany is built.
 */
#include "workspace/active_company.hpp"

#include <cstdlib>

#include "document/trim_text.hpp"
#include "workspace/company_profile.hpp"
#include "workspace/files.hpp"

namespace vantero {

namespace fs = std::filesystem;

namespace {

// An environment value that is set, not empty and (for XDG) absolute.
const char* environmentPath(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// The profile is left out of the file, so later loads derive it from the name again.
Json companyFileContent(const ActiveCompany& company) {
    Json content = Json::object();
    content["id"] = company.id;
    content["name"] = company.name;
    return content;
}

}  // namespace

fs::path defaultSupportFolder() {
    if (const char* dir = environmentPath("VANTERO_DATA_DIR")) return fs::path(dir);
    // A relative XDG_DATA_HOME such as "data" is passed over and HOME decides; VANTERO_DATA_DIR is
    // taken as it stands.
    if (const char* xdg = environmentPath("XDG_DATA_HOME"); xdg != nullptr && fs::path(xdg).is_absolute()) {
        return fs::path(xdg) / "Vantero";
    }
    const char* home = environmentPath("HOME");
    if (home == nullptr) throw FormatError("Anwendungsordner nicht gefunden: HOME ist nicht gesetzt.");
    return fs::path(home) / ".local" / "share" / "Vantero";
}

Json defaultCompanyProfile(const std::string& companyName) {
    Json profile = emptyCompanyProfile();
    profile["name"] = companyName;
    return profile;
}

ActiveCompany loadActiveCompany(const fs::path& supportFolder) {
    const fs::path file = supportFolder / kCompanyFileName;
    if (!fs::exists(file)) {
        ActiveCompany company{kDefaultCompanyId, kDefaultCompanyName, defaultCompanyProfile(kDefaultCompanyName)};
        writeTextFile(file, writeJsonIndented(companyFileContent(company)) + "\n");
        return company;
    }
    Json content;
    try {
        content = parseJson(readTextFile(file));
        checkImportedJson(content);
    } catch (const FormatError&) {
        // Replaces the parser's own message with one that names the file; errors of other types
        // pass through unchanged.
        throw FormatError("Firmendatei company.json ist beschädigt.");
    }
    requireCondition(content.is_object(), "Firmendatei company.json ist beschädigt.");
    const Json& id = jsonAt(content, "id");
    // The id becomes a folder name, so it is checked before it is used anywhere.
    requireCondition(id.is_string() && isSafeCompanyId(id.get_ref<const std::string&>()),
                     "Firmenkennung in company.json ist kein gültiger Ordnername.");
    const Json& name = jsonAt(content, "name");
    requireCondition(name.is_string() && !isBlankText(name.get_ref<const std::string&>()),
                     "Firmenname in company.json fehlt.");
    ActiveCompany company;
    company.id = id.get<std::string>();
    // Trimmed before the default profile is built from it, so " Solar Nord " appears as "Solar
    // Nord" in both places.
    company.name = std::string(trimWhitespace(name.get_ref<const std::string&>()));
    company.defaultProfile =
        isPresent(content, "profile") ? content["profile"] : defaultCompanyProfile(company.name);
    return company;
}

}  // namespace vantero
