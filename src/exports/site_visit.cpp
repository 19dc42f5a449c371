/*
 * Turns the site record into input texts, and the edited texts back into a record that is
 * validated as part of a hand-off section before it is returned.
 */
#include "exports/site_visit.hpp"

#include "document/trim_text.hpp"
#include "exports/handoff_section.hpp"

namespace vantero {

std::string siteVisitInputText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return "";
    std::string text;
    appendJson(text, value);
    return text;
}

Json completeSiteVisit(const Json& working, const std::vector<std::pair<std::string, std::string>>& texts) {
    // Works on a copy, so entries without an input survive and the caller's record stays
    // unchanged.
    Json site = working.is_object() ? deepCopyJson(working) : Json::object();
    for (const auto& [key, text] : texts) site[key] = std::string(trimWhitespace(text));
    // The default section serves only to validate the site; it is not returned.
    Json section = defaultHandoffSection();
    section["site"] = site;
    validateHandoffSection(section);
    return site;
}

Json handoffWithSite(const Json& project, const Json& site) {
    Json section = readHandoffSection(project);
    section["site"] = site;
    validateHandoffSection(section);
    return section;
}

}  // namespace vantero
