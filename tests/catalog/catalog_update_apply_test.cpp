/*
 * Applies signed catalog updates to an in-memory store and checks the articles, rules, settings
 * and preview rows that result, then the receipt files kept on disk. Payloads come from the shared
 * fixture, are signed with the test's own key and go through readSignedCatalogUpdate before the
 * preview or apply call sees them. A preview has to be built before its update is applied, because
 * afterwards the same release counts as stale. The receipt tests add a temporary folder to the
 * same store.
 */
#include "catalog/catalog_update_apply.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "catalog/catalog_receipts.hpp"
#include "catalog/catalog_store.hpp"
#include "catalog_update_fixture.hpp"
#include "product_rows.hpp"
#include "workspace/sqlite_statement.hpp"

namespace vantero {
namespace {

using namespace testing_update;
using samples::sentenceOf;
namespace fs = std::filesystem;

using test::productCount;
using test::storedArticle;

class ApplyUpdateTest : public SignedUpdateFixture {
protected:
    // The base class is constructed first, so the fixed clock is already in place when the store
    // opens. Each test gets a new fixture object and with it an empty store.
    ProjectStore store = openProjectStore(kInMemoryStorePath);

    // Goes through the real signature check, so a payload that the reader refuses throws here and
    // not in the call under test.
    VerifiedCatalogUpdate verified(const Json& payload) const {
        return readSignedCatalogUpdate(signedEnvelope(payload, keys), keys.publicKey);
    }
};

TEST_F(ApplyUpdateTest, KeepsTheInstallersPricesAndNotes) {
    // The installer's version is stored first. The payload carries the same inverter with a null
    // price, which must not replace 1234.5.
    Json priced = samples::inverterArticle();
    priced["price"] = 1234.5;
    priced["pricePending"] = false;
    priced["notes"] = "Lager Nord";
    upsertCatalogArticle(store, priced);
    const Json payload = validPayload();
    applySignedCatalogUpdate(store, verified(payload));

    const Json inverter = storedArticle(store, "inv-10");
    EXPECT_EQ(inverter["price"], Json(1234.5));
    EXPECT_EQ(inverter["pricePending"], Json(false));
    EXPECT_EQ(inverter["notes"], "Lager Nord");
    // Index 1 is the inverter in validPayload's order of module, inverter, battery. The release
    // record comes from the update although the price does not.
    EXPECT_EQ(inverter["release"], payload["products"][1]["release"]);
    // The module was not in the store, so there is no price to keep and it arrives with its price
    // pending.
    const Json module = storedArticle(store, "mod-400");
    EXPECT_TRUE(module["price"].is_null());
    EXPECT_EQ(module["pricePending"], Json(true));
    EXPECT_EQ(readSetting(store, "signedCatalogReleaseId"), "2026-03");
    EXPECT_EQ(readSetting(store, "equipmentReleasedAt"), "2026-03-15T11:00:00Z");
    // Ed25519 signatures are deterministic, so signing the same payload again gives the same text
    // to compare with.
    EXPECT_EQ(readSetting(store, "signedCatalogEnvelope"), signedEnvelope(payload, keys));
    EXPECT_EQ(parseJson(*readSetting(store, "compatibilityRules")), payload["compatibilityRules"]);
}

TEST_F(ApplyUpdateTest, RevocationsBlockArticlesAndRules) {
    Json old = samples::inverterArticle();
    old["id"] = "inv-old";
    old["registry"] = samples::registryRecord("HX-10");
    old = samples::released(old);
    upsertCatalogArticle(store, old);
    Json oldRule = rulePair(samples::inverterArticle(), samples::batteryArticle(), "r-old");
    // The copy takes the id "r1", which the payload's rule also uses, so it is replaced, while
    // "r-old" is only revoked.
    Json replaced = oldRule;
    replaced["id"] = "r1";
    writeSetting(store, "compatibilityRules", writeJson(Json::array({oldRule, replaced})));

    Json payload = validPayload();
    // Each list names one id that the store holds and one that it lacks; the unknown ones must not
    // make the update fail.
    payload["revokedIds"] = Json::array({"inv-old", "nicht-da"});
    payload["revokedRuleIds"] = Json::array({"r-old", "r-fehlt"});
    const VerifiedCatalogUpdate update = verified(payload);
    // Built before applying, since the applied release would make the preview throw as stale.
    const Json rows = buildCatalogUpdatePreview(store, update);
    applySignedCatalogUpdate(store, update);

    const Json blocked = storedArticle(store, "inv-old");
    EXPECT_EQ(blocked["price"], Json(2400));
    EXPECT_EQ(blocked["release"]["status"], "blocked");
    EXPECT_EQ(blocked["release"]["reason"], kPublisherRevokedReason);
    EXPECT_EQ(blocked["release"]["revision"], Json(1));
    EXPECT_EQ(blocked["registry"]["eligible"], Json(false));
    EXPECT_EQ(blocked["electrical"]["reviewed"], Json(false));
    const Json rules = parseJson(*readSetting(store, "compatibilityRules"));
    // Revoking blocks a rule but keeps it in the list, so the count stays at two.
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0]["id"], "r-old");
    EXPECT_EQ(rules[0]["status"], "blocked");
    // The update's rule replaced the stored one in its place.
    EXPECT_EQ(rules[1], payload["compatibilityRules"][0]);

    // Three new articles, one blocked article, one rule and two revoked rules make seven. The
    // unknown article "nicht-da" gives no row, but the unknown rule "r-fehlt" does, under its id.
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0], Json({{"name", "Sonnwerk 400"}, {"action", "Neu"}, {"detail", "Kundenpreis bleibt erhalten"}}));
    EXPECT_EQ(rows[3], Json({{"name", "Hybrid 10"}, {"action", "Gesperrt"},
                             {"detail", "Für neue Vorschläge nicht freigegeben"}}));
    EXPECT_EQ(rows[4], Json({{"name", "inv-10 + bat-9"}, {"action", "Kompatibilitätsregel"},
                             {"detail", "Revision 2"}}));
    EXPECT_EQ(rows[6], Json({{"name", "r-fehlt"}, {"action", "Kompatibilität zurückgenommen"}, {"detail", ""}}));
}

TEST_F(ApplyUpdateTest, UnchangedArticlesGiveNoRowsAndTheSameFileTwiceIsStale) {
    const Json payload = validPayload();
    const VerifiedCatalogUpdate update = verified(payload);
    applySignedCatalogUpdate(store, update);
    EXPECT_EQ(sentenceOf([&] { buildCatalogUpdatePreview(store, update); }), kCatalogUpdateStale);
    EXPECT_EQ(sentenceOf([&] { applySignedCatalogUpdate(store, update); }), kCatalogUpdateStale);
    // The third argument permits applying the same release once more.
    EXPECT_NO_THROW(applySignedCatalogUpdate(store, update, true));

    // The release is 30 minutes later, but its articles equal the stored ones. The stored rule
    // that it no longer lists gives no row either.
    Json later = validPayload("2026-03-15T11:30:00Z", "2026-03b");
    later["compatibilityRules"] = Json::array();
    EXPECT_EQ(buildCatalogUpdatePreview(store, verified(later)), Json::array());
}

TEST_F(ApplyUpdateTest, CapacityRollsEverythingBack) {
    {
        // The inner scope ends this transaction before the update below starts its own work on the
        // store.
        WriteTransaction tx(store.connection());
        for (int k = 0; k < 4998; ++k) {
            Json article = samples::moduleArticle();
            // Each article needs its own id, or the upsert would overwrite one row again and
            // again. With 4998 stored, the update's three would make 5001.
            article["id"] = test::numbered("m", k);
            upsertCatalogArticle(store, article);
        }
        tx.commit();
    }
    EXPECT_EQ(sentenceOf([&] { applySignedCatalogUpdate(store, verified(validPayload())); }), kCatalogFullMessage);
    EXPECT_EQ(productCount(store), 4998);
    // The settings roll back together with the articles, so the store does not claim a release
    // whose articles it lacks.
    EXPECT_FALSE(readSetting(store, "signedCatalogReleasedAt"));
    EXPECT_FALSE(readSetting(store, "compatibilityRules"));
}

class ReceiptTest : public ApplyUpdateTest {
protected:
    fs::path folder;
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so it needs a writable string, which
        // afterwards holds the real folder name.
        std::string pattern = (fs::temp_directory_path() / "vantero-receipts-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }
};

TEST_F(ReceiptTest, NewestVerifiedReceiptWinsAndBrokenOnesAreSkipped) {
    // With neither a receipt folder nor a stored envelope the result is empty, not an error.
    EXPECT_FALSE(loadNewestCatalogReceipt(folder, store, keys.publicKey));
    const std::string older = signedEnvelope(validPayload("2026-03-01T00:00:00Z", "a"), keys);
    const std::string newer = signedEnvelope(validPayload("2026-03-10T00:00:00Z", "b"), keys);
    writeCatalogReceipt(folder, older);
    writeCatalogReceipt(folder, newer);
    writeCatalogReceipt(folder, newer);
    // An ofstream creates no folders; this one exists because writeCatalogReceipt ran before.
    std::ofstream(folder / kCatalogReceiptFolder / "kaputt.json") << "{nicht json";
    // Its release date, 15 March, is later than that of "b", so this file would win if the foreign
    // key were not noticed.
    std::ofstream(folder / kCatalogReceiptFolder / "fremd.json") << signedEnvelope(validPayload(), makeKeyPair());
    // The store offers the envelope of 1 March as well, so the file of 10 March has to beat it.
    writeSetting(store, "signedCatalogEnvelope", older);
    const auto newest = loadNewestCatalogReceipt(folder, store, keys.publicKey);
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->envelopeText, newer);
    EXPECT_TRUE(fs::exists(catalogReceiptFile(folder, newer)));
}

TEST_F(ReceiptTest, ChangedReceiptFileIsRewrittenAndTooManyFilesRefused) {
    const std::string text = signedEnvelope(validPayload(), keys);
    writeCatalogReceipt(folder, text);
    const fs::path file = catalogReceiptFile(folder, text);
    // The temporary stream closes at the end of the statement, so the changed text is on disk
    // before the receipt is written again. The existing file must not count as already done.
    std::ofstream(file) << "verändert";
    writeCatalogReceipt(folder, text);
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);

    // With the receipt from above this makes 1001 .json files. Reading then throws instead of
    // skipping the useless ones.
    for (int k = 0; k < 1000; ++k) std::ofstream(folder / kCatalogReceiptFolder / test::numbered("", k).append(".json")) << "{}";
    std::ofstream(folder / kCatalogReceiptFolder / "liesmich.txt") << "x";
    EXPECT_EQ(sentenceOf([&] { loadNewestCatalogReceipt(folder, store, keys.publicKey); }),
              "Zu viele Aktualisierungsbelege.");
}

}  // namespace
}  // namespace vantero
