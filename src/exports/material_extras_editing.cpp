/*
 * Edits the extra material rows of a project by building a new row list and storing it as a whole.
 * The list functions only read the project; saveMaterialExtras is the one place that replaces it,
 * and removal goes through it too.
 */
#include "exports/material_extras_editing.hpp"

#include "document/clock.hpp"
#include "document/material_extras.hpp"

namespace vantero {
namespace {

// The result refers either into the project or to one shared empty array, so the project must
// outlive it.
const Json& rowsOf(const Json& project) {
    static const Json none = Json::array();
    const Json& rows = jsonAt(project, "materialExtras");
    return rows.is_array() ? rows : none;
}

}  // namespace

Json newMaterialExtraRow() {
    return Json{{"id", newShortId()}, {"kind", "mounting"}, {"name", ""},      {"manufacturer", ""},
                {"sku", ""},          {"quantity", 1.0},    {"unit", "Stück"}, {"notes", ""}};
}

Json materialExtrasWithRow(const Json& project, const Json& row) {
    Json rows = Json::array();
    bool replaced = false;
    for (const Json& current : rowsOf(project)) {
        // Only the first row with the id is replaced and it keeps its place; a later row with the
        // same id is copied as it is.
        if (!replaced && jsonAt(current, "id") == jsonAt(row, "id")) {
            rows.push_back(row);
            replaced = true;
        } else {
            rows.push_back(current);
        }
    }
    if (!replaced) rows.push_back(row);
    return rows;
}

Json materialExtrasWithout(const Json& project, const std::string& id) {
    Json rows = Json::array();
    for (const Json& current : rowsOf(project)) {
        if (!textIs(jsonAt(current, "id"), id)) rows.push_back(current);
    }
    return rows;
}

std::optional<Json> findMaterialExtra(const Json& project, const Json& position) {
    const Json& id = jsonAt(position, "id");
    for (const Json& row : rowsOf(project)) {
        // The string test keeps a position without an id from matching a row that has none either.
        if (id.is_string() && jsonAt(row, "id") == id) return row;
    }
    return std::nullopt;
}

void saveMaterialExtras(HandoffSectionHost& host, const Json& rows) {
    validateMaterialExtras(rows);
    // The change is made on a copy, so the host's project stays as it was until the replacement.
    Json project = deepCopyJson(host.currentProject());
    project["materialExtras"] = rows;
    host.replaceCurrentProject(project, host.currentProjectId());
}

void removeMaterialExtra(HandoffSectionHost& host, const Json& position) {
    const Json& id = jsonAt(position, "id");
    saveMaterialExtras(host, materialExtrasWithout(host.currentProject(), id.is_string() ? id.get<std::string>() : ""));
}

}  // namespace vantero
