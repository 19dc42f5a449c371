/*
 * Exercises variant creation through a running workspace controller and, in one test, through the
 * free derivation functions. The controller tests create a variant of the open project and compare
 * three places that have to agree: the stored documents, the controller's open project and its
 * status text. Creating the first variant also turns the source project into a group member, so
 * the group starts with two entries. The refusal tests look at what was left untouched, since a
 * refused creation must not switch projects.
 */
#include "workspace/workspace_variants.hpp"

#include <gtest/gtest.h>

#include <set>

#include "engine/energy/price_status.hpp"
#include "support/format_failure.hpp"
#include "workspace/workspace_actions.hpp"
#include "workspace/workspace_fixture.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

class Variants : public test::WorkspaceFixture {
protected:
    void SetUp() override {
        WorkspaceFixture::SetUp();
        start();
    }

    void createVariant(const std::string& name, bool withoutStorage = false) {
        tick();
        controller->createVariant(name, withoutStorage);
    }
};

TEST_F(Variants, TheFirstVariantOfANeverSavedProjectStoresBoth) {
    const std::string firstId = controller->projectId();
    const auto edit = controller->editRevision();
    const auto calculation = controller->calculationRevision();
    const auto variants = controller->variantRevision();
    // Sets a result beforehand, so that the empty lastResult below proves creating a variant
    // clears it.
    controller->lastResult = Json::object();
    createVariant("Süd mit Speicher");

    // The source was never saved, yet it must be in the store now. Its own id becomes the group id
    // and it receives the default name, while the new variant carries the same group id under a
    // new project id.
    const Json first = storedProject(firstId).value();
    EXPECT_EQ(canonicalJson(first["variant"]),
              canonicalJson(Json{{"groupId", firstId}, {"name", "Ausgangsplanung"}}));
    const std::string newId = controller->projectId();
    EXPECT_NE(newId, firstId);
    const Json second = storedProject(newId).value();
    EXPECT_EQ(canonicalJson(second["variant"]),
              canonicalJson(Json{{"groupId", firstId}, {"name", "Süd mit Speicher"}}));
    EXPECT_EQ(setting(kCurrentProjectSetting), std::optional<std::string>(newId));
    EXPECT_EQ(controller->status(), "Variante „Süd mit Speicher“ angelegt. Änderungen betreffen nur diese Variante.");
    EXPECT_FALSE(controller->lastResult.has_value());
    EXPECT_GT(controller->editRevision(), edit);
    EXPECT_GT(controller->calculationRevision(), calculation);
    EXPECT_GT(controller->variantRevision(), variants);

    const auto group = controller->listGroupVariants();
    ASSERT_EQ(group.size(), 2u);
    EXPECT_EQ(group[0].name.empty(), false);
    // A set, because the order of the group list is not part of this check. The size assertion
    // above keeps both indexes valid.
    std::set<std::string> names{group[0].name, group[1].name};
    EXPECT_EQ(names, (std::set<std::string>{"Ausgangsplanung", "Süd mit Speicher"}));
}

TEST_F(Variants, NamesAreUniqueWithoutRegardToCaseAndStoredTrimmed) {
    createVariant("Süd");
    EXPECT_EQ(sentenceOf([&] { createVariant("  süd "); }), kVariantNameTaken);
    // Nobody typed this name: the first creation gave it to the source project, and from then on
    // it is taken like any other.
    EXPECT_EQ(sentenceOf([&] { createVariant("AUSGANGSPLANUNG"); }), kVariantNameTaken);
    createVariant("  Ost  ");
    // The status quotes the name as typed, with its spaces; only the stored name is trimmed.
    EXPECT_EQ(controller->status(), "Variante „  Ost  “ angelegt. Änderungen betreffen nur diese Variante.");
    EXPECT_EQ(storedProject(controller->projectId()).value()["variant"]["name"], Json("Ost"));
}

TEST_F(Variants, AGroupHoldsAtMostEightProjects) {
    // Runs seven times for a limit of eight, because the source project itself takes one place in
    // the group.
    for (int i = 1; i < kMaxVariantsPerGroup; ++i) createVariant(test::numbered("Variante ", i));
    EXPECT_EQ(controller->listGroupVariants().size(), 8u);
    const std::string id = controller->projectId();
    EXPECT_EQ(sentenceOf([&] { createVariant("Neunte"); }), kTooManyVariants);
    EXPECT_EQ(controller->projectId(), id);
}

TEST_F(Variants, AStorageFreeVariantOfAPackagePriceIsRefused) {
    controller->project()["economics"]["batteryIncludedInPvPrice"] = true;
    const std::string id = controller->projectId();
    EXPECT_EQ(sentenceOf([&] { createVariant("Ohne Speicher", true); }), kStoragePackagePrice);
    EXPECT_EQ(controller->projectId(), id);
    // A successful creation would have stored the source, so its absence shows the refusal comes
    // before the first write.
    EXPECT_EQ(storedProject(id), std::nullopt);
}

TEST_F(Variants, DeriveVariantDropsRevisionDataAndKeepsTheSource) {
    Json source = controller->project();
    source["revisionInfo"] = Json::object();
    source["compatibilityStatus"] = Json::object();
    const Json copy = deriveVariant(source, "g1", "  West ");
    EXPECT_FALSE(copy.contains("revisionInfo"));
    EXPECT_FALSE(copy.contains("compatibilityStatus"));
    EXPECT_EQ(copy["variant"]["name"], Json("West"));
    EXPECT_TRUE(source.contains("revisionInfo"));
    EXPECT_EQ(variantGroupId(copy, "x"), "g1");
    // Without variant data the group id falls back to the second argument, here "x", and the name
    // to the default one. The source still answers this way after the derivation, so only the copy
    // was changed.
    EXPECT_EQ(variantGroupId(source, "x"), "x");
    EXPECT_EQ(projectVariantName(source), "Ausgangsplanung");
}

TEST_F(Variants, AStorageFreeVariantKeepsConfirmedPricesWhenNothingIsMissing) {
    controller->project()["battery"]["enabled"] = true;
    controller->project()["economics"]["invest"] = 15000;
    controller->project()["economics"]["investBattery"] = 6000;
    controller->project()["battery"]["usableKwh"] = 10.0;
    controller->project()["battery"]["powerKw"] = 5.0;
    confirmPriceReview(controller->project());
    createVariant("Ohne Speicher", true);
    const Json variant = controller->project();
    EXPECT_EQ(variant["battery"]["enabled"], Json(false));
    // The expected fingerprint is computed from the finished variant with its battery switched
    // off, not from the source. The confirmation must therefore fit the changed project and not
    // merely be carried over.
    EXPECT_EQ(variant["economics"]["priceReview"], Json(computeCostFingerprint(variant)));
}

}  // namespace
}  // namespace vantero
