/*
 * Builds new project documents for form tests from one reference data set, loaded on first use and
 * shared by later calls, and a company profile in which just the name is filled.
 */
#pragma once
#include "document/json.hpp"
#include "document/project_document.hpp"
#include "workspace/reference_data.hpp"

namespace vantero::forms_test {

inline const Json& referenceData() {
    static const Json data = loadReferenceData(assetsDirectory());
    return data;
}

inline Json companyProfile() {
    return Json{{"name", "Solar Test GmbH"}, {"contact", ""}, {"phone", ""}, {"email", ""},
                {"web", ""},                 {"street", ""},  {"city", ""},  {"logo", ""}};
}

inline Json newProject(const std::string& type = "rooftop") {
    return ProjectDocumentService(referenceData(), companyProfile()).createProjectDocument(type);
}

}  // namespace vantero::forms_test
