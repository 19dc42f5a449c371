/*
 * Keeps the last list of group variants and decides on each call whether it still holds. A key
 * made of the controller's revisions, the project and group ids and the counters of the SQLite
 * connection is compared with the one stored at the last load. If it differs the list is read
 * again; if only the edit revision moved, just the open project's entry is refreshed.
 */
#include "results/variant_group_cache.hpp"

#include <sqlite3.h>

#include "workspace/workspace_variants.hpp"

namespace vantero {

namespace {

// Changes committed by other connections (the background saves) move
// data_version; this connection's own writes move total_changes.
std::int64_t dataVersionOf(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    std::int64_t version = 0;
    if (sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        version = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
    return version;
}

}  // namespace

VariantGroupCache::Key VariantGroupCache::keyOf(WorkspaceController& c) const {
    Key key;
    key.variantRevision = c.variantRevision();
    key.companyRevision = c.companyRevision();
    key.projectId = c.projectId();
    key.groupId = variantGroupId(c.project(), c.projectId());
    if (c.hasStore()) {
        sqlite3* db = c.store().connection();
        key.connection = db;
        key.dataVersion = dataVersionOf(db);
        key.changes = sqlite3_total_changes64(db);
    }
    return key;
}

const std::vector<GroupVariant>& VariantGroupCache::entries(WorkspaceController& c) {
    // The key is taken before the load, so a commit arriving in between leaves an older key behind
    // and the next call reads again. If the load throws, key_ and loaded_ are untouched and the
    // next call tries once more.
    Key key = keyOf(c);
    if (!loaded_ || !(key == key_)) {
        entries_ = c.listGroupVariants();
        key_ = std::move(key);
        loaded_ = true;
        openEditRevision_ = c.editRevision();
        ++loads_;
        return entries_;
    }
    if (openEditRevision_ != c.editRevision()) {
        for (GroupVariant& entry : entries_) {
            if (entry.id != c.projectId()) continue;
            entry.project = c.project();
            entry.name = projectVariantName(entry.project);
        }
        openEditRevision_ = c.editRevision();
    }
    return entries_;
}

}  // namespace vantero
