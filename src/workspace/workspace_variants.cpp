/*
 * Turns a project into a group of separately stored projects tied together by variant.groupId. A
 * project without that field counts as the group named by its own id, so the first project founds
 * a group without being changed beforehand. Creating a variant checks the group's size and names,
 * derives a marked copy of the open project and the new document, and stores both under one
 * savepoint. Only after that does the controller switch to the new project.
 */
#include "workspace/workspace_variants.hpp"

#include <sqlite3.h>

#include "document/clock.hpp"
#include "document/schema_version.hpp"
#include "document/trim_text.hpp"
#include "document/variant_info.hpp"
#include "exports/handoff_section.hpp"
#include "workspace/sqlite_statement.hpp"
#include "workspace/stored_projects.hpp"
#include "workspace/text_search.hpp"
#include "workspace/workspace_actions.hpp"
#include "workspace/workspace_controller.hpp"
#include "workspace/workspace_save.hpp"

namespace vantero {

std::string variantGroupId(const Json& project, const std::string& id) {
    // An empty or non-text group id counts as missing.
    const Json& groupId = readValueAtPath(project, "variant.groupId");
    return groupId.is_string() && !groupId.get_ref<const std::string&>().empty() ? groupId.get<std::string>() : id;
}

std::string projectVariantName(const Json& project) {
    const Json& name = readValueAtPath(project, "variant.name");
    return name.is_string() ? name.get<std::string>() : std::string(kDefaultVariantName);
}

Json deriveVariant(const Json& project, const std::string& groupId, const std::string& name, bool withoutStorage) {
    Json copy = project;
    Json variant = Json::object();
    variant["groupId"] = groupId;
    variant["name"] = std::string(trimWhitespace(name));
    copy["variant"] = std::move(variant);
    raiseSchemaVersion(copy);
    validateVariantInfo(copy["variant"]);
    // revisionInfo names a stored version of the source project, so the copy must not carry it.
    copy.erase("revisionInfo");
    copy.erase("compatibilityStatus");
    if (!withoutStorage) return copy;

    // Where the storage is integrated or included in the PV price, there is no separate amount
    // that could be set to zero below.
    requireCondition(!isPresent(copy, "integratedStorage") &&
                         readValueAtPath(copy, "economics.batteryIncludedInPvPrice") != Json(true),
                     kStoragePackagePrice);
    // The battery section is switched off rather than removed, so its other values stay in the
    // document.
    if (copy.contains("battery") && copy["battery"].is_object()) copy["battery"]["enabled"] = false;
    copy.erase("batterySelection");
    if (copy.contains("economics") && copy["economics"].is_object()) {
        for (const char* key : {"investBattery", "batteryReplaceYear", "batteryReplaceCost"}) copy["economics"][key] = 0;
    }
    Json items = Json::array();
    if (jsonAt(copy, "offerItems").is_array()) {
        for (const Json& item : copy["offerItems"]) {
            // Items without a category are kept. A list of module, battery and inverter becomes
            // module and inverter; a missing list becomes an empty one.
            if (!textIs(jsonAt(item, "category"), "battery")) items.push_back(item);
        }
    }
    copy["offerItems"] = std::move(items);
    // Comes last, so that the review is given the copy with all storage changes in it.
    refreshPriceReview(project, copy);
    return copy;
}

std::vector<GroupVariant> WorkspaceController::listGroupVariants() {
    const Json& current = project();
    const std::string group = variantGroupId(current, projectId_);
    ProjectListQuery query;
    query.groupId = group;
    std::vector<GroupVariant> entries;
    bool holdsCurrent = false;
    for (const Json& row : queryProjectList(store(), query)) {
        const std::string id = jsonAt(row, "id").get<std::string>();
        Json document;
        // The open project is taken from memory, as its stored row may lag behind the latest
        // edits.
        if (id == projectId_) {
            document = current;
            holdsCurrent = true;
        } else {
            auto stored = loadStoredProject(store(), id);
            requireCondition(stored.has_value(), "Gespeicherte Variante nicht mehr vorhanden.");
            document = std::move(*stored);
        }
        // The group named in the document decides, not the row the query returned.
        if (variantGroupId(document, id) != group) {
            if (id == projectId_) holdsCurrent = false;
            continue;
        }
        std::string name = projectVariantName(document);
        entries.push_back({id, std::move(document), std::move(name)});
    }
    // An open project with no row in the store yet is still a member, and goes first.
    if (!holdsCurrent) entries.insert(entries.begin(), {projectId_, current, projectVariantName(current)});
    return entries;
}

void WorkspaceController::createVariant(const std::string& name, bool withoutStorage,
                                        const std::optional<Json>& document) {
    documents().validateProjectDocument(project(), false);
    const std::string group = variantGroupId(project(), projectId_);
    const Json base = project();
    const auto variants = listGroupVariants();
    // The list includes the open project, so this passes only while the group has room for one
    // more.
    requireCondition(variants.size() < static_cast<std::size_t>(kMaxVariantsPerGroup), kTooManyVariants);
    // Names are compared trimmed and in lower case, so " Süd " collides with "süd".
    const std::string wanted = lowerCaseUnicode(trimWhitespace(name));
    for (const GroupVariant& entry : variants) {
        requireCondition(lowerCaseUnicode(trimWhitespace(entry.name)) != wanted, kVariantNameTaken);
    }

    // The current project carries its group and name explicitly from now on.
    const Json baseVariant = deriveVariant(base, group, projectVariantName(base));
    // A document passed in replaces the open project as the template, but joins the open project's
    // group all the same.
    Json created = deriveVariant(document ? *document : base, group, name, withoutStorage);
    if (jsonAt(created, "handoff").is_object()) {
        Json handoff = readHandoffSection(created);
        // The new project does not take over the last transfer noted in its source.
        handoff.erase("lastTransfer");
        created["handoff"] = std::move(handoff);
    }
    documents().validateProjectDocument(baseVariant, false);
    documents().validateProjectDocument(created, false);
    const std::string newId = newShortId();

    sqlite3* db = store().connection();
    // The outer savepoint makes both documents and the currentProject setting stand or fall
    // together; releasing the inner ones does not make them final.
    execSql(db, "SAVEPOINT create_variant");
    try {
        writeProjectSavepoint(store(), projectId_, baseVariant);
        writeProjectSavepoint(store(), newId, created);
        // This also stops a later background write of the former project, since
        // storeProjectIfCurrent refuses an id that is not current.
        writeSetting(store(), kCurrentProjectSetting, newId);
        execSql(db, "RELEASE create_variant");
    } catch (...) {
        try {
            execSql(db, "ROLLBACK TO create_variant");
            execSql(db, "RELEASE create_variant");
        } catch (const SqliteError&) {
            // The original failure is the one to report.
        }
        throw;
    }

    // The controller's state changes only from here on, so a failed write leaves the former
    // project open.
    saveTimer_.cancel();
    project_ = std::move(created);
    projectId_ = newId;
    heldEntries.clear();
    currentProjectUntouched_ = false;
    lastResult.reset();
    resultOutdated = false;
    ++editRevision_;
    ++calculationRevision_;
    dropVariantComparison();
    status_ = "Variante „" + name + "“ angelegt. Änderungen betreffen nur diese Variante.";
    notifyListeners();
}

}  // namespace vantero
