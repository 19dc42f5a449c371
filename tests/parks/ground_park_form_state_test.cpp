// The ground park form's working copies, preview, review and market
// profile on demand, without the dialog.
#include <gtest/gtest.h>

#include "parks/ground_park_form_state.hpp"
#include "parks/park_structure.hpp"
#include "support/park_fixtures.hpp"

namespace vantero {
namespace {

using namespace park_fixtures;

// The complete medium-voltage park of the fixtures on a ground site of
// format 16, with an adopted design that the park replaces.
Json openedPark() {
    Json project = completePark();
    project["schemaVersion"] = 16;
    project["system"]["installationType"] = "ground";
    project["electrical"] = Json::object({{"selected", Json::object()}});
    // The fixture's park is no whole record; laid over the defaults it is.
    Json park = defaultGroundPark();
    // This copies whole values, so the fixture's contract replaces the default one with all its
    // fields. That is why the contract is reset and laid over key by key afterwards.
    for (const auto& [key, value] : project["groundPark"].items()) park[key] = value;
    park["contract"] = defaultGroundPark()["contract"];
    for (const auto& [key, value] : project["groundPark"]["contract"].items()) park["contract"][key] = value;
    // The costs start again from the defaults, so nothing the fixture had there remains; only the
    // import price is set.
    park["costs"] = defaultGroundPark()["costs"];
    park["costs"]["importPriceCt"] = 25.0;
    for (Json& station : park["stations"]) station["powerFactor"] = 1.0;
    project["groundPark"] = park;
    // The stamp has to be taken last, over the finished park. Any change to a reviewed field after
    // this line would make the opened review stale.
    project["groundPark"]["inputReview"] = computeParkReviewStamp(project);
    return project;
}

// Returns the sentence of a failed preview, or an empty text when the preview succeeds.
std::string previewFailure(GroundParkFormState& state) {
    try {
        state.preview();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

TEST(GroundParkFormState, UnchangedParkHandsBackItsPowerWithoutTheAdoptedDesign) {
    const Json opened = openedPark();
    GroundParkFormState state(opened);
    const Json& preview = state.preview();
    // 200 kW comes from two units of 100 kW each; the next test halves it by setting one unit.
    EXPECT_EQ(preview["system"]["inverterKw"], Json(200.0));
    EXPECT_TRUE(preview["electrical"].is_null());
    EXPECT_EQ(preview["groundPark"], opened["groundPark"]);
    EXPECT_TRUE(state.isParkInputReviewCurrent());

    Json off = openedPark();
    off["groundPark"]["enabled"] = false;
    GroundParkFormState offState(off);
    // With the park off, the preview keeps the project's own inverter power and the adopted
    // design. Since that power is also 200, the value 150 set below is what proves that it comes
    // from the system record and not from the blocks.
    EXPECT_EQ(offState.preview()["system"]["inverterKw"], Json(200.0));
    EXPECT_EQ(offState.preview()["electrical"], off["electrical"]);
    off["system"]["inverterKw"] = 150.0;
    GroundParkFormState offOther(off);
    EXPECT_EQ(offOther.preview()["system"]["inverterKw"], Json(150.0));
}

TEST(GroundParkFormState, EditsStayInTheCopiesAndWithdrawTheReview) {
    const Json opened = openedPark();
    GroundParkFormState state(opened);
    // An old error text is planted so that its removal by update can be seen.
    state.setErrorText("alt");
    state.update([](Json& park, Json& electrical) {
        park["blocks"][0]["units"] = 1;
        electrical["gridOperator"] = "Netz GmbH";
    });
    // Edits reach only the working copies, so the project as opened can still be compared or
    // returned to.
    EXPECT_EQ(state.openedProject(), opened);
    EXPECT_FALSE(state.errorText().has_value());
    EXPECT_EQ(state.park()["inputReview"], Json(""));
    EXPECT_FALSE(state.isParkInputReviewCurrent());
    const Json& preview = state.preview();
    EXPECT_EQ(preview["system"]["inverterKw"], Json(100.0));
    EXPECT_EQ(preview["electricalDesign"]["gridOperator"], Json("Netz GmbH"));
    // Cached until the next change.
    EXPECT_EQ(&state.preview(), &preview);
    const std::uint64_t before = state.changeCount();
    state.update([](Json& park, Json&) { park["blocks"][0]["units"] = 2; });
    EXPECT_EQ(state.changeCount(), before + 1);

    ASSERT_TRUE(state.setParkInputReview(true));
    EXPECT_TRUE(state.isParkInputReviewCurrent());
    // The preview was built before the review was set, so this also shows that setting a review
    // refreshes the cached preview.
    EXPECT_EQ(state.preview()["groundPark"]["inputReview"], state.park()["inputReview"]);
    // The same value written again keeps the review; a real change ends it.
    state.update([](Json& park, Json&) { park["collectorCableId"] = "col"; });
    EXPECT_TRUE(state.isParkInputReviewCurrent());
    state.update([](Json& park, Json&) { park["blocks"][0]["units"] = 1; });
    EXPECT_FALSE(state.isParkInputReviewCurrent());
    EXPECT_EQ(state.park()["inputReview"], Json(""));
    // Typed back to what the review saw (the keys of one field on the way),
    // the review holds again, with its stamp.
    state.update([](Json& park, Json&) { park["blocks"][0]["units"] = 2; });
    EXPECT_TRUE(state.isParkInputReviewCurrent());
    EXPECT_NE(state.park()["inputReview"], Json(""));
    ASSERT_TRUE(state.setParkInputReview(true));
    // Unlike an edit, this withdraws the review by hand; the next test shows that typing a value
    // back does not revive it then.
    ASSERT_TRUE(state.setParkInputReview(false));
    EXPECT_EQ(state.park()["inputReview"], Json(""));
}

// A field of the dialog typed again key by key: the review the park was
// opened with ends on the way and holds again with the value it saw.
TEST(GroundParkFormState, TheOpenedReviewHoldsForTheSameValueTypedAgain) {
    const Json opened = openedPark();
    GroundParkFormState state(opened);
    // Copied from the opened project so that the exact value, including its number type, can be
    // written back.
    const Json units = opened["groundPark"]["blocks"][0]["units"];
    state.update([](Json& park, Json&) { park["blocks"][0]["units"] = 7; });
    EXPECT_EQ(state.park()["inputReview"], Json(""));
    state.update([&units](Json& park, Json&) { park["blocks"][0]["units"] = units; });
    EXPECT_EQ(state.park()["inputReview"], opened["groundPark"]["inputReview"]);
    EXPECT_TRUE(state.isParkInputReviewCurrent());
    // The whole park is compared, so the detour over 7 must leave no trace in any field, not just
    // in the stamp.
    EXPECT_EQ(canonicalJson(state.preview()["groundPark"]), canonicalJson(opened["groundPark"]));
    // A review taken away by hand stays away.
    ASSERT_TRUE(state.setParkInputReview(false));
    // The same detour as above, now after a withdrawal by hand: the inputs match the old stamp
    // again, yet the stamp must not return.
    state.update([](Json& park, Json&) { park["blocks"][0]["units"] = 7; });
    state.update([&units](Json& park, Json&) { park["blocks"][0]["units"] = units; });
    EXPECT_EQ(state.park()["inputReview"], Json(""));
}

TEST(GroundParkFormState, ReviewRefusedWhileParkChecksReportIssues) {
    GroundParkFormState state(openedPark());
    // An empty collector cable still lets the preview be built but makes the park checks report an
    // issue, which is enough to refuse a review.
    state.update([](Json& park, Json&) { park["collectorCableId"] = ""; });
    EXPECT_FALSE(state.setParkInputReview(true));
    ASSERT_TRUE(state.errorText().has_value());
    // rfind with position 0 matches only at the start, so this tests the prefix and leaves the
    // rest of the sentence open.
    EXPECT_EQ(state.errorText()->rfind("Elektrische Infrastruktur: ", 0), 0u) << *state.errorText();
    EXPECT_EQ(state.park()["inputReview"], Json(""));
    EXPECT_FALSE(state.isParkInputReviewCurrent());
    // Withdrawing needs no clean park.
    EXPECT_TRUE(state.setParkInputReview(false));
    EXPECT_FALSE(state.errorText().has_value());
}

TEST(GroundParkFormState, PreviewFailuresNameTheFirstBrokenRule) {
    // An empty message marks a change that must still give a preview.
    struct Case {
        const char* name;
        std::function<void(Json& park)> change;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"fifth group", [](Json& park) {
             // Four groups join those the fixture already has, which takes the park over its limit
             // of four.
             for (const char* id : {"g2", "g3", "g4", "g5"}) park["blocks"].push_back(newParkInverterGroup(id));
         }, "Elektrische Infrastruktur: höchstens vier Gruppen und vier Stationen."},
        {"two new allocations", [](Json& park) {
             // Two fresh allocations carry the same default surface, so they collide until one of
             // them is edited.
             park["blocks"][0]["allocations"] = Json::array({newParkStringAllocation(), newParkStringAllocation()});
         }, "Teilfläche innerhalb der Gruppe doppelt zugeordnet."},
        {"market on a park of format 16 is raised", [](Json& park) { setParkContractKind(park, "market"); }, ""},
    };
    for (const Case& c : cases) {
        GroundParkFormState state(openedPark());
        state.update([&](Json& park, Json&) { c.change(park); });
        EXPECT_EQ(previewFailure(state), c.message) << c.name;
        // A failed preview is no current review.
        if (!c.message.empty()) {
            EXPECT_FALSE(state.isParkInputReviewCurrent()) << c.name;
            // Withdrawing fails here although it works while park checks merely report issues: the
            // state refuses when no preview can be built, and it hands on the sentence of that
            // failure.
            EXPECT_FALSE(state.setParkInputReview(false)) << c.name;
            EXPECT_EQ(state.errorText().value_or(""), c.message) << c.name;
        }
    }
    Json rooftop = openedPark();
    rooftop["system"]["installationType"] = "roof";
    GroundParkFormState state(rooftop);
    EXPECT_EQ(previewFailure(state), "Elektrische Infrastruktur benötigt eine Freifläche im Projektformat 16.");
}

TEST(GroundParkFormState, MarketProfileMadeOnFirstChoiceAndKept) {
    Json project = openedPark();
    // Without either record the state has to fill both working copies from the defaults.
    project.erase("groundPark");
    project.erase("electricalDesign");
    GroundParkFormState state(project);
    EXPECT_EQ(state.park(), defaultGroundPark());
    EXPECT_EQ(state.electrical()["version"], Json(2));
    state.update([](Json& park, Json&) { setParkContractKind(park, "market"); });
    ASSERT_TRUE(state.park()["market"].is_object());
    EXPECT_EQ(state.park()["market"]["referenceYear"], Json(2025));
    // Format 16 cannot hold a market contract, so the preview raises the project to 17.
    EXPECT_EQ(state.preview()["schemaVersion"], Json(17));
    // Going to a fixed price and back must not create a new market profile, or the source entered
    // just before would be lost.
    state.update([](Json& park, Json&) {
        park["market"]["source"] = "Prognose";
        setParkContractKind(park, "fixed");
        setParkContractKind(park, "market");
    });
    EXPECT_EQ(state.park()["market"]["source"], Json("Prognose"));
    EXPECT_EQ(state.park()["contract"]["kind"], Json("market"));
}

}  // namespace
}  // namespace vantero
