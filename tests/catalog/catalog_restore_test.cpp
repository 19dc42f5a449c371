// A restore re-applies the newest catalog receipt, unless the restored store
// already holds a later release.
#include <gtest/gtest.h>

#include "catalog/catalog_receipts.hpp"
#include "catalog/catalog_update_apply.hpp"
#include "catalog_update_fixture.hpp"
#include "workspace/backup_fixture.hpp"
#include "workspace/backup_restore.hpp"

namespace vantero {
namespace {

using namespace testing_update;

// Keeps one key pair per test, with which updates are signed and later checked during the restore.
struct CatalogRestore : test::BackupStoreFixture {
    FixedClock catalogClock{samples::kNow, 3600};
    ScopedClock catalogScope{catalogClock};
    KeyPair keys = makeKeyPair();
    test::FakeRestoreTarget target{store, companyFolder};

    void SetUp() override {
        test::BackupStoreFixture::SetUp();
        // The restore target needs the public half of the signing key, or the envelopes written by
        // apply would not verify.
        target.key = keys.publicKey;
    }
    // Without a receipt the release exists only in the store, which lets a test make store and
    // receipts folder disagree.
    void apply(const Json& payload, bool withReceipt = true) {
        const std::string text = signedEnvelope(payload, keys);
        applySignedCatalogUpdate(store, readSignedCatalogUpdate(text, keys.publicKey));
        if (withReceipt) writeCatalogReceipt(companyFolder, text);
    }
    VerifiedBackup backupOfNow() {
        const auto file = createManualBackup(store, backupFolder(), kBackupReasonManual).file;
        return verifyBackupFile(file, test::backupDocuments(), test::kCompany);
    }
};

// The backup holds release a, while the receipt of b lies outside the store. After the restore b
// has to be applied again, or the revoked article would return.
TEST_F(CatalogRestore, LaterRevocationsSurviveTheRestore) {
    apply(validPayload("2026-03-10T00:00:00Z", "a"));
    const VerifiedBackup backup = backupOfNow();
    Json later = validPayload("2026-03-14T00:00:00Z", "b");
    later["products"].erase(0);
    later["revokedIds"] = Json::array({"mod-400"});
    apply(later);
    restoreBackup(target, backup);
    EXPECT_EQ(readSetting(store, "signedCatalogReleaseId"), "b");
    ASSERT_TRUE(target.adopted);
    // Starts as false, so an article missing from the catalog fails the test too.
    bool blocked = false;
    for (const Json& article : target.adopted->catalog["products"]) {
        if (article["id"] == "mod-400") blocked = article["release"]["status"] == "blocked";
    }
    EXPECT_TRUE(blocked);
}

// Release b is applied without a receipt, so the folder knows only a, while the backup holds b.
TEST_F(CatalogRestore, ABackupWithALaterReleaseKeepsIt) {
    apply(validPayload("2026-03-10T00:00:00Z", "a"));
    apply(validPayload("2026-03-14T00:00:00Z", "b"), false);
    const VerifiedBackup backup = backupOfNow();
    // The stored envelope is the newest candidate, so drop it from the store.
    deleteSetting(store, "signedCatalogEnvelope");
    // With the date set back as well, the receipt of a is the candidate left, and it must not
    // replace the later b from the backup.
    writeSetting(store, "signedCatalogReleasedAt", "2026-03-10T00:00:00Z");
    EXPECT_NO_THROW(restoreBackup(target, backup));
    EXPECT_EQ(readSetting(store, "signedCatalogReleaseId"), "b");
}

}  // namespace
}  // namespace vantero
