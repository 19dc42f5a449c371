#pragma once
// Edits of single project fields by dotted path with the dependent-field
// rules that keep the document consistent, and the checks that tie the
// adopted electrical selection to the project and the catalog. Free
// functions over JSON; the workspace controller adds the change step
// (markProjectChanged) and the notification.
#include <string_view>

#include "design/electrical_inputs.hpp"
#include "document/json.hpp"
#include "workspace/selected_products.hpp"  // requireUnchangedProducts

namespace vantero {

// What the dependent-field rules read besides the project.
struct FieldEditContext {
    const Json& referenceData;  // reference irradiation for a new site
    const Json& catalog;        // catalog in memory: products of a selection
};

// Writes value at the dotted path (list steps by index) and applies the
// dependent-field rules. All or nothing: on any failure the project stays
// exactly as it was. Changing system.installationType is refused with
// "Anlagenart ungültig." or, once the planner holds roofs, with
// "Anlagenart vor dem Erfassen der Flächen wählen. …".
void applyProjectFieldEdit(Json& project, std::string_view path, Json value, const FieldEditContext& context);
// Whether an edit at path may change more than the value at path (a
// dependent-field rule or pre-check of its section).
bool fieldEditMayChangeMore(std::string_view path);
// A copy of the project with the edit and its dependent-field rules
// applied; the project stays as it was.
Json editedProjectCopy(const Json& project, std::string_view path, Json value, const FieldEditContext& context);

// Whether an edit at path needs a new calculation: false for meta fields
// other than the customer's street and city, and for analysisWorkspace.
bool fieldEditNeedsRecalculation(std::string_view path);


// requireUnchangedProducts against the catalog in memory.
void checkSelectedProducts(const FieldEditContext& context, const Json& module, const Json& inverter);

// The project with its electrical selection re-applied against the
// catalog; with electrical set to null when that fails. Never fails for
// bad data.
Json applyCatalogToProject(const Json& project, const Json& catalog);

// The document side of storing the planner after a planner edit: the
// planner without roof results, and no adopted roof snapshot.
void storePlannerInProject(Json& project, const Json& planner);

}  // namespace vantero
