// The product dialog's and data-sheet editor's rules on the working copy:
// price entries, category and electrical switches, the release after an
// edit, the confirmation withdrawn by every change, trackers and widths.
#include "catalog/product_edit_rules.hpp"

#include <gtest/gtest.h>

#include "catalog/catalog_article.hpp"
#include "catalog/datasheet_values.hpp"
#include "catalog/product_release.hpp"
#include "catalog/product_templates.hpp"
#include "support/catalog_samples.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// Each price entry works on the article left by the step before, so the order of the three calls
// matters. The draft carries a price of 0 and lacks a name, which is filled in before the first
// validation.
TEST(ProductEditRules, NewArticleAndPriceEntries) {
    Json article = newCatalogArticleDraft();
    EXPECT_FALSE(article.contains("pricePending"));
    EXPECT_EQ(article["price"], 0);
    EXPECT_EQ(article["unit"], "Stück");
    EXPECT_EQ(article["category"], "module");
    article["name"] = "Eigenes Modul";
    EXPECT_NO_THROW(validateCatalogArticle(article));

    // A null Json and std::nullopt are two different entries. Null stores a null price and raises
    // pricePending, and the validator accepts that pair as it stands.
    setArticlePriceEntry(article, Json());  // emptied: open price
    EXPECT_TRUE(article["price"].is_null());
    EXPECT_EQ(article["pricePending"], true);
    EXPECT_NO_THROW(validateCatalogArticle(article));

    // The flag has to fall back to false here. With pricePending still true from the step before,
    // the article could pass without a price; with it false the validator insists on a number.
    setArticlePriceEntry(article, std::nullopt);  // letters
    EXPECT_EQ(article["pricePending"], false);
    EXPECT_EQ(sentenceOf([&] { validateCatalogArticle(article); }),
              "Preis: gültige Zahl von 0.0 bis 10000000.0 erforderlich.");

    setArticlePriceEntry(article, Json(99.5));
    EXPECT_EQ(article["price"], 99.5);
    EXPECT_EQ(article["pricePending"], false);
}

TEST(ProductEditRules, CategorySwitchesAndTemplates) {
    Json battery = samples::batteryArticle();
    // The return value tells whether the category changed. Choosing the current category again
    // returns false and must keep batterySpec, while a real change returns true and drops the
    // block.
    EXPECT_FALSE(switchArticleCategory(battery, "battery"));
    EXPECT_TRUE(battery.contains("batterySpec"));
    EXPECT_TRUE(switchArticleCategory(battery, "other"));
    EXPECT_FALSE(battery.contains("batterySpec"));

    Json module = samples::moduleArticle();
    // Leaving the module category removes the electrical block, and no inverter block takes its
    // place until the data are switched on below.
    EXPECT_TRUE(switchArticleCategory(module, "inverter"));
    EXPECT_FALSE(module.contains("electrical"));
    // The template follows the category the article has at this moment, so the new block is an
    // inverter block with one empty tracker.
    setElectricalDataEnabled(module, true);
    // The reference points into module and must not be read once the block is switched off below,
    // because that removes the key it refers to.
    const Json& block = module["electrical"];
    EXPECT_EQ(block["type"], "inverter");
    EXPECT_EQ(block["phases"], 3);
    EXPECT_EQ(block["hybrid"], false);
    EXPECT_EQ(block["trackers"], Json::array({newTrackerTemplate()}));
    // Comparing the written text pins the order of the keys and the explicit nulls, so a renamed,
    // moved or dropped key fails here.
    EXPECT_EQ(writeJson(newTrackerTemplate()),
              R"({"minV":null,"maxV":null,"maxI":null,"maxIsc":null,"inputI":null,"inputIsc":null,"inputs":null,"maxPvKw":null})");
    // A block fresh from the template validates although the tracker values are still null, so an
    // unfinished data sheet can be kept.
    EXPECT_NO_THROW(validateCatalogArticle(module));
    setElectricalDataEnabled(module, false);
    EXPECT_FALSE(module.contains("electrical"));

    // The module template is not all null: maxReverseCurrent starts at 0 and reviewed at false,
    // while wp stays open.
    const Json moduleBlock = newElectricalTemplate("module");
    EXPECT_EQ(moduleBlock["maxReverseCurrent"], 0);
    EXPECT_TRUE(moduleBlock["wp"].is_null());
    EXPECT_EQ(moduleBlock["reviewed"], false);
    EXPECT_FALSE(moduleBlock.contains("trackers"));

    Json stored = samples::batteryArticle();
    // Emptying the capacity keeps the key with a null value and marks the battery data as edited
    // locally.
    setUsableCapacity(stored, Json());
    EXPECT_TRUE(stored["batterySpec"]["usableKwh"].is_null());
    EXPECT_EQ(stored["batterySpec"]["locallyEdited"], true);
}

// Every case edits a copy of the same released module and hands both states to markEditedRelease,
// which decides from the difference whether the release still stands.
TEST(ProductEditRules, ReleaseAfterEdit) {
    struct Case {
        const char* name;
        std::function<void(Json&)> edit;
        // True where the edit must turn the release into a draft; false where markEditedRelease
        // must leave the edited article exactly as it is.
        bool drafted;
    };
    const Case cases[] = {
        {"price", [](Json& a) { a["price"] = 99.0; }, false},
        {"notes and unit",
         [](Json& a) {
             // Both fields change in one edit, so the case fails if either of them counts as a
             // change of product data.
             a["notes"] = "Lager B";
             a["unit"] = "Stk";
         },
         false},
        {"name", [](Json& a) { a["name"] = "Sonnwerk 405"; }, true},
        {"electrical value", [](Json& a) { a["electrical"]["voc"] = 48.5; }, true},
        // The tick is a statement about the values, not a change of them.
        {"confirmation tick alone", [](Json& a) { a["electrical"]["reviewed"] = false; }, false},
    };
    for (const Case& c : cases) {
        const Json before = samples::released(samples::moduleArticle());
        Json edited = deepCopyJson(before);
        c.edit(edited);
        // Taken after the edit and before the marking, so the comparison in the else branch shows
        // what markEditedRelease did and not what the edit did.
        const Json asEdited = edited;
        markEditedRelease(before, edited);
        if (c.drafted) {
            EXPECT_EQ(edited["release"]["status"], "draft") << c.name;
            EXPECT_EQ(edited["release"]["reason"], kEditedReleaseReason) << c.name;
            // The fallback to draft changes status and reason but keeps the reviewer on record.
            EXPECT_EQ(edited["release"]["reviewer"], before["release"]["reviewer"]) << c.name;
            // The data-sheet tick goes as well, even in the case where just the name changed and
            // the electrical values did not.
            EXPECT_EQ(edited["electrical"]["reviewed"], false) << c.name;
        } else {
            EXPECT_EQ(edited, asEdited) << c.name;
        }
    }
    // A shipped draft ticked: the tick is kept as given, the release as it was.
    Json shipped = samples::moduleArticle();
    shipped["electrical"]["reviewed"] = false;
    shipped["release"] = {{"status", "draft"}, {"reason", "Unsignierter Erstimport – Prüfung offen"}, {"revision", 1}};
    Json ticked = shipped;
    ticked["electrical"]["reviewed"] = true;
    // The state before comes first and the edited one second; the second is the one changed in
    // place.
    markEditedRelease(shipped, ticked);
    EXPECT_EQ(ticked["electrical"]["reviewed"], true);
    EXPECT_EQ(ticked["release"], shipped["release"]);
    // Where the tick cannot release the article, it says why.
    EXPECT_EQ(localReviewRefusal(shipped), std::optional<std::string>(kLocalReviewRefused));
    // A finished release refuses the local tick with the same sentence as the draft. Of the three
    // articles, the one without a release record is the one that gives no refusal.
    EXPECT_EQ(localReviewRefusal(samples::released(samples::moduleArticle())),
              std::optional<std::string>(kLocalReviewRefused));
    EXPECT_EQ(localReviewRefusal(samples::moduleArticle()), std::nullopt);
    // Without a release record nothing is added.
    const Json plain = samples::moduleArticle();
    Json renamed = plain;
    renamed["name"] = "Neu";
    markEditedRelease(plain, renamed);
    EXPECT_FALSE(renamed.contains("release"));
}

TEST(ProductEditRules, OwnArticleFromACatalogArticle) {
    Json shipped = samples::moduleArticle();
    // An open price and a draft release together show what is carried over and what is not: price
    // and pricePending pass to the copy, the release does not.
    shipped["pricePending"] = true;
    shipped["price"] = nullptr;
    shipped["release"] = {{"status", "draft"}, {"reason", "Unsignierter Erstimport – Prüfung offen"}, {"revision", 1}};
    // Kept to prove that newOwnArticleFrom leaves its source untouched.
    const Json before = shipped;
    const Json own = newOwnArticleFrom(shipped);
    EXPECT_EQ(shipped, before);
    ASSERT_TRUE(own["id"].is_string());
    EXPECT_NE(own["id"], shipped["id"]);
    EXPECT_FALSE(own.contains("release"));
    // The shipped confirmation does not pass on to the installer's article.
    EXPECT_EQ(own["electrical"]["reviewed"], false);
    // Its name shows that it is the installer's own.
    EXPECT_EQ(own["name"], "Sonnwerk 400 (eigenes Produkt)");
    // Setting id, name and the tick back on the copy, and erasing the release from the source,
    // must make the two equal. Any further field changed by the copying would fail this
    // comparison.
    Json rest = own;
    rest["id"] = shipped["id"];
    rest["name"] = shipped["name"];
    rest["electrical"]["reviewed"] = true;
    shipped.erase("release");
    EXPECT_EQ(rest, shipped);
    EXPECT_NO_THROW(validateCatalogArticle(own));
    // The plain release check gives no reason against an article without a release record, even
    // though its data-sheet tick has just been withdrawn.
    EXPECT_FALSE(checkProductRelease(own).has_value());

    // An article without data-sheet values gets none.
    const Json storage = newOwnArticleFrom(samples::released(samples::batteryArticle()));
    EXPECT_FALSE(storage.contains("electrical"));
    EXPECT_FALSE(storage.contains("release"));
    // The battery data pass over whole; with no electrical block there is no tick to reset.
    EXPECT_EQ(storage["batterySpec"], samples::batteryArticle()["batterySpec"]);
}

// The string constructor taking a count repeats a single char, but "ä" takes two bytes in UTF-8,
// so whole strings are appended instead.
std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// Lengths count UTF-16 code units, not bytes. The suffix takes 18 units and leaves 182 for the
// source name, 200 together.
TEST(ProductEditRules, OwnArticleNamesFitTheNameLimit) {
    const std::string suffix = " (eigenes Produkt)";  // 18 code units
    struct Case {
        const char* name;
        std::string source;
        std::string expected;
    };
    // Worked through: 90 x and 110 umlauts are 200 units, cut to 90 + 92 = 182. After 181 x a
    // two-unit character would end at 183, so it is dropped whole and 181 remain. With a blank as
    // unit 182 the cut would end in that blank, which is removed, again leaving 181. A name that
    // already ends in the suffix does not get a second one.
    const Case cases[] = {
        {"short", "Modul A", "Modul A (eigenes Produkt)"},
        {"exactly fits", std::string(182, 'x'), std::string(182, 'x') + suffix},
        {"cut to fit", std::string(200, 'x'), std::string(182, 'x') + suffix},
        // "ä" is one code unit in two bytes.
        {"cut between umlauts", std::string(90, 'x') + repeated("ä", 110),
         std::string(90, 'x') + repeated("ä", 92) + suffix},
        // A character outside the BMP counts two units and is never split.
        {"surrogate pair at the cut", std::string(181, 'x') + "\xF0\x9F\x94\x86" + "y",
         std::string(181, 'x') + suffix},
        {"blank before the cut", std::string(181, 'x') + " yz", std::string(181, 'x') + suffix},
        {"already own", "Modul A (eigenes Produkt)", "Modul A (eigenes Produkt)"},
    };
    for (const Case& c : cases) {
        Json article = samples::moduleArticle();
        article["name"] = c.source;
        const Json own = newOwnArticleFrom(article);
        EXPECT_EQ(own["name"], c.expected) << c.name;
        // The shortened names must also satisfy the validator, so the cut and the name limit have
        // to stay in step.
        EXPECT_NO_THROW(validateCatalogArticle(own)) << c.name;
    }
}

TEST(ProductEditRules, DeviceImportHintOneWarningPerLine) {
    Json article = samples::moduleArticle();
    EXPECT_FALSE(deviceImportHint(article).has_value());
    // The hint appears once deviceImport is present: the fixed sentence first, then the warnings
    // in array order, one to a line.
    article["manufacturerSpec"] = parseJson(R"({"deviceImport": {"warnings": ["Erstens.", "Zweitens."]}})");
    EXPECT_EQ(*deviceImportHint(article),
              "Geräteimport als ungeprüfter Artikel mit offenem Preis. Fehlende Werte vor der Nutzung ergänzen.\n"
              "Erstens.\nZweitens.");
}

// updateDatasheetValue takes the whole block and, separately, the record that holds the field: the
// block itself, a tracker or the backup. That lets it clear the block's tick wherever the value
// lies.
TEST(DatasheetValues, EveryChangeButTheTickWithdrawsTheConfirmation) {
    Json block = samples::inverterArticle()["electrical"];
    // Were the sample unconfirmed from the start, the check for a withdrawn tick below would pass
    // without proving anything.
    ASSERT_EQ(block["reviewed"], true);
    updateDatasheetValue(block, block, "startVoltage", Json());
    EXPECT_TRUE(block["startVoltage"].is_null());
    EXPECT_EQ(block["reviewed"], false);

    // The change above cleared the tick, so it is set again; otherwise the tracker change would
    // have nothing to withdraw.
    setDatasheetReviewed(block, true);
    updateDatasheetValue(block, block["trackers"][1], "maxI", Json(20.0));
    EXPECT_EQ(block["trackers"][1]["maxI"], 20.0);
    EXPECT_EQ(block["reviewed"], false);

    // The backup switch writes a fresh record; its own changes clear both ticks.
    updateDatasheetValue(block, block, "backup", newBackupPowerRecord());
    // Written directly, past the helper, to leave a trace. After switching the backup off and on
    // again, the 6.0 must be gone and the record equal to a new one.
    block["backup"]["peakKw"] = 6.0;
    updateDatasheetValue(block, block, "backup", Json());
    updateDatasheetValue(block, block, "backup", newBackupPowerRecord());
    EXPECT_EQ(block["backup"], newBackupPowerRecord());
    EXPECT_EQ(block["backup"]["mode"], "none");
    EXPECT_EQ(block["backup"]["phases"], 3);
    EXPECT_EQ(block["backup"]["requiresBattery"], true);
    // The backup is ticked before the block because setBackupReviewed clears the block's tick. In
    // the other order the block would already be unconfirmed before the change under test.
    setBackupReviewed(block, true);
    setDatasheetReviewed(block, true);
    updateDatasheetValue(block, block["backup"], "continuousKw", Json(5.0));
    EXPECT_EQ(block["backup"]["continuousKw"], 5.0);
    EXPECT_EQ(block["backup"]["reviewed"], false);
    EXPECT_EQ(block["reviewed"], false);

    // Ticking the backup's box clears the block's.
    setDatasheetReviewed(block, true);
    setBackupReviewed(block, true);
    EXPECT_EQ(block["backup"]["reviewed"], true);
    EXPECT_EQ(block["reviewed"], false);
}

TEST(DatasheetValues, TrackersBetweenOneAndSixteen) {
    Json block = newElectricalTemplate("inverter");
    // The template starts with one tracker, and removing the last one does nothing: no error,
    // still one entry.
    removeDatasheetTracker(block, 0);
    EXPECT_EQ(block["trackers"].size(), 1u);
    // One tracker plus twenty would be 21; additions beyond the maximum are ignored without an
    // error.
    for (int k = 0; k < 20; ++k) addDatasheetTracker(block);
    EXPECT_EQ(block["trackers"].size(), kMaxDatasheetTrackers);
    // Marks the fourth tracker, so the loop below can tell that exactly this entry was removed and
    // not simply the last one.
    block["trackers"][3]["minV"] = 123;
    // Ticked after the additions, so that the removal is what has to withdraw the confirmation.
    setDatasheetReviewed(block, true);
    removeDatasheetTracker(block, 3);
    EXPECT_EQ(block["trackers"].size(), 15u);
    EXPECT_EQ(block["reviewed"], false);
    for (const Json& tracker : block["trackers"]) EXPECT_TRUE(tracker["minV"].is_null());

    Json article = newCatalogArticleDraft();
    article["name"] = "WR";
    article["category"] = "inverter";
    // Brings the list back from 15 to the maximum, so the validator is shown to accept a full
    // list.
    addDatasheetTracker(block);
    article["electrical"] = block;
    EXPECT_NO_THROW(validateCatalogArticle(article));
}

TEST(DatasheetValues, FieldWidthRule) {
    // Above 600 the results equal half of the width less 12, rounded down: (1000 - 12) / 2 = 494,
    // and (601 - 12) / 2 = 294.5 becomes 294. Up to and including 600 a field takes the full
    // width.
    EXPECT_EQ(datasheetFieldWidth(1000), 494);
    EXPECT_EQ(datasheetFieldWidth(601), 294);
    EXPECT_EQ(datasheetFieldWidth(600), 600);
    EXPECT_EQ(datasheetFieldWidth(320), 320);
    // The counts are fixed on purpose: adding or removing a field in one of the lists means
    // changing the number here too.
    EXPECT_EQ(moduleDatasheetFields().size(), 13u);
    EXPECT_EQ(inverterDatasheetFields().size(), 5u);
    EXPECT_EQ(trackerDatasheetFields().size(), 9u);
    EXPECT_EQ(backupDatasheetFields().size(), 8u);
}

}  // namespace
}  // namespace vantero
