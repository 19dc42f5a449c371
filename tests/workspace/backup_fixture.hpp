/*
 * Gives backup and restore tests a store on disk with two customers, and an object that answers
 * what a restore asks of its surroundings. The fixture puts a fixed clock in place, opens the
 * store and fills it in SetUp, and backupNow() then copies whatever the store holds at that
 * moment. The fake target works on the same store and records the calls it receives. Store
 * contents and exceptions are turned into plain text, so a test can compare whole states with one
 * equality check.
 */
#pragma once
// Stores with real project documents, their backups and a stand-in for the
// workspace controller's side of a restore.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "document/clock.hpp"
#include "document/project_document.hpp"
#include "workspace/backup_restore.hpp"
#include "workspace/backups.hpp"
#include "workspace/reference_data.hpp"
#include "workspace/sqlite_statement.hpp"
#include "workspace/stored_projects.hpp"
#include "workspace/temp_dir.hpp"

namespace vantero::test {

inline constexpr const char* kCompany = "solar-nord";
// 2024-03-05T06:07:08.123Z
inline constexpr std::int64_t kBackupMorning = 1709618828123000;

// Sets all eight fields to an empty string first, so the result can be compared with a complete
// profile and no key is absent.
inline Json companyProfileNamed(const std::string& name) {
    Json profile = Json::object();
    for (const char* key : {"name", "contact", "phone", "email", "web", "street", "city", "logo"}) profile[key] = "";
    profile["name"] = name;
    return profile;
}

// The service is built on the first call and then shared by the whole test process, which loads
// the reference data only once. It is handed out as const because tests share it.
inline const ProjectDocumentService& backupDocuments() {
    static const ProjectDocumentService service(loadReferenceData(assetsDirectory()),
                                                companyProfileNamed("Solar Nord GmbH"));
    return service;
}

inline Json customerProject(const std::string& customer) {
    Json project = backupDocuments().createProjectDocument();
    project["meta"]["customerName"] = customer;
    return project;
}

inline void storeProject(const ProjectStore& store, const std::string& id, const std::string& customer) {
    writeProjectMap(store, id, customerProject(customer));
}

// Every row of the store's tables, in a fixed order, as one text.
inline std::string dumpStore(const ProjectStore& store) {
    std::string out;
    // The ORDER BY clauses make the text independent of how rows lie in the file, so a store and
    // its backup give equal dumps when their rows are equal.
    for (const char* sql : {"SELECT id,name,updated,content FROM projects ORDER BY id",
                            "SELECT id,name,content FROM products ORDER BY id",
                            "SELECT key,value FROM settings ORDER BY key",
                            "SELECT id,project_id,name,created,reason,content FROM project_history ORDER BY id",
                            "SELECT project_id,search_text FROM project_index ORDER BY project_id"}) {
        Statement st(store.connection(), sql);
        while (st.step()) {
            // NULL gets its own mark, otherwise it would look the same as an empty text.
            for (int c = 0; c < st.columnCount(); ++c) out += (st.isNull(c) ? "<null>" : st.text(c)) + "|";
            out += "\n";
        }
        // Closes each table even when it has no rows, so a row cannot move from one table to the
        // next without changing the dump.
        out += "--\n";
    }
    return out;
}

// Only exceptions derived from std::exception become text; anything else passes through and fails
// the test. The fixed text for "nothing thrown" lets a test expect either outcome with the same
// comparison.
inline std::string errorText(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(kein Fehler)";
}

// Keeps a reference to the store, which therefore has to outlive the target. Tests set the public
// members to steer a restore and read them afterwards to see how far it came.
class FakeRestoreTarget : public RestoreTarget {
public:
    FakeRestoreTarget(const ProjectStore& store, std::filesystem::path companyFolder)
        : store_(store), folder_(std::move(companyFolder)) {}

    const ProjectStore& openStore() const override { return store_; }
    std::string activeCompanyId() const override { return companyId; }
    std::string activeCompanyName() const override { return "Solar Nord GmbH"; }
    Json defaultCompanyProfile() const override { return companyProfileNamed("Solar Nord GmbH"); }
    std::filesystem::path companyFolder() const override { return folder_; }
    std::string publisherKey() const override { return key; }
    // Resolved from the store's settings on each call, so a backup directory written after
    // construction takes effect.
    std::filesystem::path backupFolder() const override { return resolveBackupFolder(store_, folder_, companyId); }
    const ProjectDocumentService& documents() const override { return backupDocuments(); }
    void settleBeforeRestore() override { ++settled; }
    // Hands the project back unchanged and only notes the call, which is why the counter and the
    // catalog are mutable in a const method.
    Json applyCatalogToProject(Json project, const Json& catalog) const override {
        ++catalogChecks;
        lastCatalog = catalog;
        return project;
    }
    void adoptRestoredState(RestoredState state) override { adopted = std::move(state); }

    std::string companyId = kCompany;
    std::string key;
    int settled = 0;
    mutable int catalogChecks = 0;
    mutable Json lastCatalog;
    // Stays empty until a restore hands over its result, so having a value means the restore
    // reached that point.
    std::optional<RestoredState> adopted;

private:
    const ProjectStore& store_;
    std::filesystem::path folder_;
};

// A company folder with its store holding two customers, the second one
// current, and the company's own profile.
struct BackupStoreFixture : ::testing::Test {
    // The order of these members matters: the scoped clock needs the clock, the folder needs dir,
    // and openStore() reads companyFolder. Destruction runs backwards, so the store is closed
    // before dir goes.
    TempDir dir;
    FixedClock clock{kBackupMorning};
    ScopedClock scoped{clock};
    std::filesystem::path companyFolder = dir.path() / kCompany;
    ProjectStore store = openStore();

    ProjectStore openStore() {
        std::filesystem::create_directories(companyFolder);
        return openProjectStore((companyFolder / "vantero.sqlite").string());
    }

    void SetUp() override {
        writeSetting(store, "companyId", kCompany);
        storeProject(store, "p1", "Familie Weiß");
        storeProject(store, "p2", "Öztürk");
        writeSetting(store, "currentProject", "p2");
        // The name differs from the target's default profile, so a test can tell which of the two
        // a restore used.
        writeSetting(store, "reportInstaller", writeJson(companyProfileNamed("Solar Nord Sicherung")));
    }

    std::filesystem::path backupFolder() const { return companyFolder / "backups"; }

    // A fresh manual backup of the store as it is now.
    std::filesystem::path backupNow() {
        // One millisecond further, so backups made in a row do not share the same time.
        clock.advanceMicros(1000);
        return createManualBackup(store, backupFolder(), kBackupReasonManual).file;
    }
};

}  // namespace vantero::test
