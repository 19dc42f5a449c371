// The catalog screen's actions over a started workspace, with a scripted host.
#include "catalog/catalog_actions.hpp"

#include <gtest/gtest.h>

#include "catalog/catalog_receipts.hpp"
#include "catalog/catalog_replace.hpp"
#include "catalog/supplier_price_list.hpp"
#include "catalog_update_fixture.hpp"
#include "product_rows.hpp"
#include "workspace/backups.hpp"
#include "workspace/files.hpp"
#include "workspace/workspace_fixture.hpp"

namespace vantero {
namespace {

using namespace testing_update;
namespace fs = std::filesystem;

// Replaces the dialogs of the catalog screen. Preset fields decide what each dialog returns, and
// the others record what the action asked, showed or saved. A record still empty after a run
// therefore shows that the action never got to that dialog.
class ScriptedCatalogHost final : public CatalogActionHost {
public:
    std::optional<std::string> file;
    // One switch answers all three confirmations: the general question, the update preview and the
    // price preview.
    bool answer = true;
    bool shown = true;
    std::vector<std::string> questions;
    std::vector<std::string> snackBars;
    std::optional<Json> previewRows;
    std::optional<Json> pricePreview;
    std::optional<Json> savedJson;
    std::string savedName;
    std::optional<SupplierPriceChoice> priceChoice = SupplierPriceChoice{"gross", true};
    bool busy_ = false;

    bool screenShown() const override { return shown; }
    std::optional<std::string> pickTextFile(const std::string&, const std::vector<std::string>&,
                                            std::uintmax_t) override {
        // Returned whatever the size limit or file types asked for, so tests of those limits
        // cannot rely on this host.
        return file;
    }
    bool confirmAction(const std::string& message) override {
        questions.push_back(message);
        return answer;
    }
    bool confirmCatalogUpdate(const std::string&, const Json& rows) override {
        previewRows = rows;
        return answer;
    }
    std::optional<SupplierPriceChoice> askSupplierPriceOptions(const std::string&) override { return priceChoice; }
    bool confirmPriceUpdates(const Json& preview) override {
        pricePreview = preview;
        return answer;
    }
    void showSnackBar(const std::string& text) override { snackBars.push_back(text); }
    bool saveJsonWithDialog(const std::string& name, const Json& value) override {
        savedName = name;
        savedJson = value;
        return true;
    }
    bool saveBytesWithDialog(const std::string& name, const std::string&, const std::string&) override {
        // Only the name is kept here; savedJson still holds whatever an earlier JSON save left in
        // it.
        savedName = name;
        return true;
    }
    bool busy() const override { return busy_; }
    void setBusy(bool busy) override { busy_ = busy; }
};

// Starts the workspace with a key pair made for the test, so each test can sign files that pass as
// the publisher's.
class CatalogActions : public test::WorkspaceFixture {
protected:
    std::shared_ptr<ScriptedCatalogHost> host = std::make_shared<ScriptedCatalogHost>();
    KeyPair keys = makeKeyPair();
    BackgroundJob job;

    void SetUp() override {
        test::WorkspaceFixture::SetUp();
        start();
        // Files signed with keys now verify; a file signed with another fresh pair counts as
        // foreign.
        controller->setPublisherKey(keys.publicKey);
    }
    fs::path companyFolder() const { return support / kDefaultCompanyId; }
    // Runs an import to its end and returns the error text, or an empty string on success. The
    // outer optional tells whether the import has finished, the inner pointer whether it failed.
    // An import that does not finish also returns an empty string, but the expectation on runUntil
    // has failed by then.
    std::string importNow() {
        std::optional<std::exception_ptr> outcome;
        importCatalogFile(*controller, host, job, [&](std::exception_ptr error) { outcome = error; });
        EXPECT_TRUE(dispatcher->runUntil([&] { return outcome.has_value(); }));
        if (!outcome || !*outcome) return "";
        try {
            std::rethrow_exception(*outcome);
        } catch (const std::exception& e) {
            return e.what();
        }
    }
    std::size_t backupCount() {
        const ProjectStore& store = controller->store();
        return listBackupFiles(resolveBackupFolder(store, companyFolder(), kDefaultCompanyId)).size();
    }
};

TEST_F(CatalogActions, SignedUpdateIsPreviewedBackedUpAppliedAndReceipted) {
    const std::string text = signedEnvelope(validPayload(), keys);
    host->file = text;
    EXPECT_EQ(importNow(), "");
    ASSERT_TRUE(host->previewRows);
    EXPECT_EQ(host->snackBars, std::vector<std::string>{kCatalogUpdateApplied});
    EXPECT_EQ(controller->status(), kCatalogUpdateApplied);
    EXPECT_EQ(backupCount(), 1u);
    EXPECT_TRUE(fs::exists(catalogReceiptFile(companyFolder(), text)));
    // Looks in the controller's own catalog, so the update must have reached the running workspace
    // and not just the store.
    bool found = false;
    for (const Json& article : controller->catalog()["products"]) found = found || article["id"] == "inv-10";
    EXPECT_TRUE(found);
    // The same file again is stale already in the preview.
    EXPECT_EQ(importNow(), kCatalogUpdateStale);
    // Still one backup: the stale file is refused before another is made.
    EXPECT_EQ(backupCount(), 1u);
}

TEST_F(CatalogActions, DeclinedOrForeignSignedUpdateChangesNothing) {
    // The whole catalog is compared as text, so a change to any article or rule would show.
    const std::string before = writeJson(controller->catalog());
    host->file = signedEnvelope(validPayload(), keys);
    host->answer = false;
    EXPECT_EQ(importNow(), "");
    // The host still answers no, so the signature error shows that this file fails on its key and
    // not on the answer.
    host->file = signedEnvelope(validPayload(), makeKeyPair());
    EXPECT_EQ(importNow(), "Katalogsignatur ungültig. Datei verändert oder falscher Herausgeber.");
    EXPECT_EQ(writeJson(controller->catalog()), before);
    EXPECT_EQ(backupCount(), 0u);
    EXPECT_FALSE(fs::exists(companyFolder() / kCatalogReceiptFolder));
}

TEST_F(CatalogActions, ExportedCatalogImportsBackAsDraftsWithoutRules) {
    // Puts rules into the store first; without them the empty rule list expected after the import
    // would prove little.
    writeSetting(controller->store(), "compatibilityRules", writeJson(validPayload()["compatibilityRules"]));
    exportCatalogFile(*controller, *host);
    ASSERT_TRUE(host->savedJson);
    EXPECT_EQ(host->savedName, kCatalogExportName);
    ASSERT_FALSE((*host->savedJson)["products"].empty());
    host->file = writeJsonIndented(*host->savedJson);
    EXPECT_EQ(importNow(), "");
    // Exactly one general question is asked for an unsigned file.
    ASSERT_EQ(host->questions.size(), 1u);
    const Json& catalog = controller->catalog();
    EXPECT_EQ(catalog["products"].size(), (*host->savedJson)["products"].size());
    EXPECT_EQ(catalog["compatibilityRules"], Json::array());
    for (const Json& article : catalog["products"]) {
        // Articles without a release section are passed over; those that have one must have gone
        // back to draft.
        if (!article.contains("release")) continue;
        EXPECT_EQ(article["release"]["status"], "draft");
        EXPECT_EQ(article["release"]["reason"], kUnsignedImportReason);
    }
}

TEST_F(CatalogActions, UnsignedRefusalsComeBeforeAnyQuestion) {
    Json technicalFile = validPayload();
    // Even without its purpose field, the unsigned payload must be recognised as a technical
    // update and refused.
    technicalFile.erase("purpose");
    host->file = writeJson(technicalFile);
    EXPECT_EQ(importNow(), kTechnicalUpdateNeedsSignature);
    Json tooMany = controller->catalog();
    Json module = samples::moduleArticle();
    tooMany["products"] = Json::array();
    // The 5001 articles differ in their ids, so the refusal comes from their number and not from
    // duplicates.
    for (int k = 0; k < 5001; ++k) {
        module["id"] = test::numbered("m", k);
        tooMany["products"].push_back(module);
    }
    host->file = writeJson(tooMany);
    EXPECT_EQ(importNow(), "Zu viele Artikel.");
    // Checked once at the end, so it covers both refused files.
    EXPECT_TRUE(host->questions.empty());
}

TEST_F(CatalogActions, ManufacturerMergeAddsOnlyWhatIsMissing) {
    runManufacturerMerge(*controller, *host, assets);
    EXPECT_EQ(host->snackBars, std::vector<std::string>{"Alle Herstellerartikel dieses Programmstands sind bereits vorhanden."});
    const std::string firstId = controller->catalog()["products"][0]["id"].get<std::string>();
    // The article is removed from the table and, below, from the catalog in memory, so that both
    // agree that exactly one is missing.
    execSql(controller->store().connection(), ("DELETE FROM products WHERE id='" + firstId + "'").c_str());
    Json catalog = controller->catalog();
    catalog["products"].erase(0);
    controller->setCatalog(catalog);
    runManufacturerMerge(*controller, *host, assets);
    ASSERT_EQ(host->questions.size(), 1u);
    EXPECT_TRUE(host->questions[0].starts_with("1 fehlende Herstellerartikel ergänzen?\n")) << host->questions[0];
    EXPECT_EQ(host->snackBars.back(), "1 Herstellerartikel ergänzt. Eigene Preise können jetzt hinterlegt werden.");
    EXPECT_EQ(backupCount(), 1u);
    // The action must release the busy flag once it is done.
    EXPECT_FALSE(host->busy_);
}

TEST_F(CatalogActions, SupplierPricesAreWrittenAfterReviewAndBackup) {
    const Json& first = controller->catalog()["products"][0];
    // Copied as text, because first refers into a catalog that the import may replace.
    const std::string id = first["id"].get<std::string>();
    host->file = "id;preis\n" + id + ";12,50\nunbekannt;1\n";
    importSupplierPrices(*controller, *host);
    ASSERT_TRUE(host->pricePreview);
    EXPECT_EQ((*host->pricePreview)["unmatched"], Json::array({"Zeile 3: unbekannt"}));
    EXPECT_EQ(host->snackBars, std::vector<std::string>{"1 Preis aktualisiert."});
    EXPECT_EQ(backupCount(), 1u);
    for (const Json& article : controller->catalog()["products"]) {
        if (article["id"] == id) {
            EXPECT_EQ(article["price"], Json(12.5));
        }
    }
    host->priceChoice = SupplierPriceChoice{"net", true};
    // The net choice is refused for this file, and the unchanged backup count shows that this
    // happens before a backup is made.
    EXPECT_THROW(importSupplierPrices(*controller, *host), FormatError);
    EXPECT_EQ(backupCount(), 1u);
}

// Unlike CatalogActions this fixture does not start the workspace in SetUp, so a test can change
// the shipped catalog first.
class StartupMerge : public test::WorkspaceFixture {};

TEST_F(StartupMerge, AFailingMergeIsRolledBackAndStartupGoesOn) {
    Json shipped = parseJson(readTextFile(assets / "manufacturer_catalog.json"));
    // The second article is spoiled and the first left as shipped, so the empty product list at
    // the end shows that no part of the merge was kept.
    shipped["products"][1]["price"] = 99;
    shipped["products"][1]["pricePending"] = false;
    writeFileReplacing(assets / "manufacturer_catalog.json", writeJson(shipped));
    start();
    // start() returns normally and the reason for the refusal is left in the status.
    EXPECT_EQ(controller->status(), "Hersteller-Erstkatalog muss offene Kundenpreise verwenden.");
    EXPECT_EQ(controller->catalog()["products"], Json::array());
}

}  // namespace
}  // namespace vantero
