#pragma once
// Field edits of the open project: the write at a dotted path and the
// dependent-field rules that keep the document consistent.
#include <string_view>

#include "document/json.hpp"

namespace vantero {

// What the dependent-field rules read besides the project itself.
struct FieldEditContext {
    const Json& referenceData;   // the location rule looks up the reference irradiation
    const Json& catalog;         // the controller's catalog snapshot
    const Json& companyProfile;  // the installer's company profile
};

// Writes value at path and applies the dependent-field rules. Works on a
// copy that replaces the project only on success, so a failure leaves the
// project as it was.
void applyProjectFieldEdit(Json& project, std::string_view path, Json value, const FieldEditContext& context);

// True when stored is a text that, read as JSON and written canonically,
// equals the serialised electrical inputs of the project.
bool matchesFingerprint(const Json& stored, const Json& project);

}  // namespace vantero
