/*
 * Drives the loading of building outlines and their adoption as roofs on a planner screen that
 * talks to a loopback server. A test registers an answer, starts a load, lets the worker answers
 * run, picks one of buildingCandidates as selectedBuilding and then adopts it inside a planner
 * edit. The answer has to be registered before the load, because the server replies 404 to a key
 * without one. Results are read from the screen, its planner document and the errors collected by
 * the view.
 */
#include "geodata/outline_roofs.hpp"

#include <gtest/gtest.h>

#include "geodata/outline_answers.hpp"
#include "geodata/planner_geodata_fixture.hpp"
#include "geodata/roof_proposals.hpp"
#include "layout/geo_fixture.hpp"
#include "layout/roof_face.hpp"
#include "layout/roof_validation.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {
namespace {

using test::overpassAnswer;
using test::overpassWay;
using test::rectangleMetres;

// The coordinates are kOutlineOrigin written out. The test compares the whole string, so a change
// of the origin has to be made here too.
constexpr const char* kQueryAtStuttgart = "[out:json][timeout:15];way[building](around:120,48.7758,9.1829);out geom;";

class OutlineRoofsTest : public test::PlannerGeodataFixture {
protected:
    // The base SetUp starts the server and stores its address as the host settings. openScreen
    // reads those settings when it builds the requests object, so it has to come second.
    void SetUp() override {
        PlannerGeodataFixture::SetUp();
        openScreen(test::basePlanner());
        screen->mapReady = true;
    }

    // Returns with the request still running, which lets a test look at the busy state or change
    // the screen before the answer is handled.
    void load() { loadBuildingOutlines(*screen, *requests, test::kOutlineOrigin); }
    void loadAndWait() {
        load();
        awaitRequests();
    }
    void serveOutlines(const Json& elements) { serveJson("outlines", overpassAnswer(elements)); }

    // The outline of a 10 × 6 m house at the origin, selected.
    void selectHouse(Json tags = Json::object()) {
        serveOutlines(Json::array({overpassWay(1, rectangleMetres(0, 0, 10, 6), std::move(tags))}));
        loadAndWait();
        // Guards the index below: an outline that was filtered out would leave nothing at position
        // 0.
        ASSERT_EQ(screen->buildingCandidates.size(), 1u);
        screen->selectedBuilding = screen->buildingCandidates[0];
    }

    // A 2 × 2 m flat roof per index, 5 m apart, west of the house.
    static Json smallRoofs(int count) {
        // Starts at x = -200 and moves east, so 19 roofs end at -200 + 5·18 + 2 = -108 m, well
        // clear of the house at 0 to 10 m. From 41 roofs on, the row would reach the house.
        Json roofs = Json::array();
        for (int i = 0; i < count; ++i) {
            const double x = -200.0 + 5.0 * i;
            roofs.push_back(newRoofFace(test::geoPolygon({{x, 0}, {x + 2, 0}, {x + 2, 2}, {x, 2}}, test::kOutlineOrigin)));
        }
        return roofs;
    }

    // With false the outline becomes two gable halves, with true a single flat roof. A refusal
    // shows up in view.errors instead of reaching the test as an exception.
    void adopt(bool asFlatRoof) {
        runPlannerEdit(*screen, [&] { adoptOutlineRoofs(*screen, asFlatRoof); });
    }
};

TEST_F(OutlineRoofsTest, PostsTheQueryAsFormField) {
    serveOutlines(Json::array());
    load();
    // Busy flag and loading message are checked before awaitRequests runs the answers, and both
    // change once the answer is handled.
    EXPECT_TRUE(screen->geodataBusy);
    EXPECT_EQ(screen->plannerMessage, kOutlinesLoading);
    awaitRequests();
    const auto sent = received();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].target, kBuildingOutlinePath);
    // rfind with position 0 is a prefix test, so a charset parameter after the media type is
    // accepted.
    EXPECT_EQ(sent[0].contentType.rfind("application/x-www-form-urlencoded", 0), 0u);
    EXPECT_EQ(sent[0].data, kQueryAtStuttgart);
    EXPECT_FALSE(screen->geodataBusy);
    // An empty element list is a success with zero outlines, not a failure.
    EXPECT_EQ(screen->plannerMessage, "0 Umrisse. Gebäude auf der Karte anklicken.");
    EXPECT_EQ(screen->buildingCandidates, Json::array());
}

// Way 12 has 201 corners, way 13 crosses itself like a bow tie, and way 14 has the shape of way 11
// but lies at 55.3° N. Way 15 has no tags and still stays, so missing tags are no reason to drop a
// way.
TEST_F(OutlineRoofsTest, UnusableWaysAreLeftOutAndNotCounted) {
    // A leftover selection, put here so that the last check can show that a successful load clears
    // it.
    screen->selectedBuilding = Json{{"id", "alt"}};
    serveOutlines(Json::array({overpassWay(11, rectangleMetres(0, 0, 10, 6), Json{{"building", "house"}}),
                               overpassWay(12, test::circleMetres(201, 30.0, 80, 0)),
                               overpassWay(13, {{0, 20}, {10, 30}, {10, 20}, {0, 30}}),
                               overpassWay(14, rectangleMetres(0, 0, 10, 6), Json::object(), LatLng{55.3, 9.0}),
                               overpassWay(15, rectangleMetres(20, 0, 30, 8))}));
    loadAndWait();
    ASSERT_EQ(screen->buildingCandidates.size(), 2u);
    // The numeric way id arrives as a string, and the remaining ways keep the order of the answer.
    EXPECT_EQ(screen->buildingCandidates[0]["id"], "11");
    EXPECT_EQ(screen->buildingCandidates[0]["tags"], (Json{{"building", "house"}}));
    EXPECT_EQ(screen->buildingCandidates[1]["id"], "15");
    EXPECT_EQ(screen->plannerMessage, "2 Umrisse. Gebäude auf der Karte anklicken.");
    EXPECT_FALSE(screen->selectedBuilding);
}

// All cases run on one screen after a successful load, so each failure must leave list and
// selection intact for the next case as well.
TEST_F(OutlineRoofsTest, FailuresKeepTheListAndSelection) {
    selectHouse();
    const Json before = screen->buildingCandidates;
    struct Case {
        const char* name;
        test::Reply reply;
    };
    // Valid JSON of 7,999,999 bytes passes; one byte more is refused.
    const std::string frame = overpassAnswer(Json::array());
    // Reopens the object by cutting its closing brace, adds an empty pad string and fills it just
    // before the last two characters, the quote and the brace. The size must not be below that of
    // the unfilled body, or the unsigned subtraction wraps around.
    const auto padded = [&frame](std::size_t size) {
        std::string body = frame.substr(0, frame.size() - 1) + ",\"pad\":\"\"}";
        body.insert(body.size() - 2, std::string(size - body.size(), 'x'));
        return body;
    };
    const std::string atLimit = padded(kBuildingOutlineAnswerLimit);
    ASSERT_EQ(atLimit.size(), kBuildingOutlineAnswerLimit);
    // The status 500 and utf-16 replies carry a body that would otherwise load as an empty list,
    // so status or charset alone must cause the refusal.
    const Case cases[] = {
        {"status 500",
         [](const httplib::Request&, httplib::Response& res) {
             res.status = 500;
             res.set_content("{\"elements\":[]}", "application/json");
         }},
        {"8,000,000 bytes", [atLimit](const httplib::Request&, httplib::Response& res) { res.set_content(atLimit, "application/json"); }},
        {"unreadable JSON", [](const httplib::Request&, httplib::Response& res) { res.set_content("{\"elements\":", "application/json"); }},
        {"elements no list", [](const httplib::Request&, httplib::Response& res) { res.set_content("{\"elements\":{}}", "application/json"); }},
        {"other charset",
         [](const httplib::Request&, httplib::Response& res) { res.set_content("{\"elements\":[]}", "application/json; charset=utf-16"); }},
    };
    for (const Case& c : cases) {
        serve("outlines", c.reply);
        loadAndWait();
        EXPECT_EQ(screen->plannerMessage, kOutlinesFailed) << c.name;
        EXPECT_FALSE(screen->geodataBusy) << c.name;
        EXPECT_EQ(screen->buildingCandidates, before) << c.name;
        EXPECT_TRUE(screen->selectedBuilding) << c.name;
    }
    const std::string belowLimit = padded(kBuildingOutlineAnswerLimit - 1);
    serveJson("outlines", belowLimit);
    loadAndWait();
    EXPECT_EQ(screen->plannerMessage, "0 Umrisse. Gebäude auf der Karte anklicken.");
}

TEST_F(OutlineRoofsTest, OnlyTheNewestRequestWrites) {
    // The gate has to exist before the load, since the server looks it up when the request
    // arrives. It keeps the answer back until the generation has been raised.
    const auto older = hold("outlines");
    serveOutlines(Json::array({overpassWay(1, rectangleMetres(0, 0, 10, 6))}));
    load();
    // An address search started meanwhile makes the outline answer stale.
    ++screen->geodataRequestGeneration;
    older->open();
    awaitRequests();
    EXPECT_EQ(screen->buildingCandidates, Json::array());
    EXPECT_EQ(screen->plannerMessage, kOutlinesLoading);
}

TEST_F(OutlineRoofsTest, GableProposalJoinsThePlanner) {
    selectHouse();
    const std::size_t entries = undoEntries();
    adopt(false);
    // The streamed message is evaluated only when the assertion fails, so front() is not called on
    // an empty list.
    ASSERT_TRUE(view.errors.empty()) << view.errors.front();
    const Json& roofs = storedPlanner()["roofs"];
    ASSERT_EQ(roofs.size(), 2u);
    for (const Json& roof : roofs) {
        EXPECT_EQ(roof["dataSource"], kOutlineDataSource);
        EXPECT_TRUE(roof.contains("ridgeEdge"));
    }
    EXPECT_EQ(roofs[0]["roofGroup"], roofs[1]["roofGroup"]);
    // Index 1 is the second of the two new halves.
    EXPECT_EQ(screen->selected, 1);
    EXPECT_FALSE(screen->obstacle);
    EXPECT_FALSE(screen->selectedBuilding);
    EXPECT_EQ(screen->buildingCandidates, Json::array());
    // Both halves go in as one edit, so a single undo step covers them.
    EXPECT_EQ(undoEntries(), entries + 1);
}

// 19 roofs plus two gable halves make 21, so the proposal is refused as a whole and not cut down
// to one half. The selection survives, and the same house then fits as one flat roof: 19 + 1 = 20.
TEST_F(OutlineRoofsTest, TwentyRoofsAtMost) {
    screen->planner["roofs"] = smallRoofs(19);
    selectHouse();
    adopt(false);
    EXPECT_EQ(view.errors, std::vector<std::string>{kAtMostTwentyRoofs});
    EXPECT_EQ(screen->planner["roofs"].size(), 19u);
    EXPECT_TRUE(screen->selectedBuilding);

    adopt(true);
    // Still the one error of the refused attempt; the second adoption added none.
    EXPECT_EQ(view.errors.size(), 1u);
    ASSERT_EQ(screen->planner["roofs"].size(), 20u);
    EXPECT_EQ(screen->planner["roofs"][19]["name"], "Flachdach");
    EXPECT_EQ(screen->selected, 19);
}

TEST_F(OutlineRoofsTest, OverlappingProposalIsRefused) {
    // A 6 × 2 m roof lying wholly inside the outline of the house.
    screen->planner["roofs"] = Json::array({newRoofFace(test::geoPolygon({{2, 2}, {8, 2}, {8, 4}, {2, 4}}, test::kOutlineOrigin))});
    selectHouse();
    const Json before = screen->planner;
    adopt(true);
    ASSERT_EQ(view.errors.size(), 1u);
    Json check = deepCopyJson(before);
    // Repeats the refused proposal on a copy and takes the expected text from the overlap check
    // itself, so the wording is not fixed here. This needs the selection to have outlived the
    // refusal.
    check["roofs"].push_back(proposeRoofsFromOutline(screen->selectedBuilding->at("polygon"), true, Json())[0]);
    EXPECT_EQ(view.errors[0], test::messageOf([&] { checkRoofsDoNotOverlap(check); }));
    EXPECT_EQ(screen->planner, before);
    EXPECT_TRUE(screen->selectedBuilding);
}

// Each half of the 3 × 2 m outline covers just 3 m² and is dropped without an error. The second,
// larger outline shows that adoption clears the whole candidate list, not just the adopted entry.
TEST_F(OutlineRoofsTest, SmallHalvesAddNothingButEmptyTheList) {
    serveOutlines(Json::array({overpassWay(1, rectangleMetres(0, 0, 3, 2)), overpassWay(2, rectangleMetres(20, 0, 30, 6))}));
    loadAndWait();
    ASSERT_EQ(screen->buildingCandidates.size(), 2u);
    screen->selectedBuilding = screen->buildingCandidates[0];
    adopt(false);
    EXPECT_TRUE(view.errors.empty());
    EXPECT_EQ(screen->planner["roofs"], Json::array());
    EXPECT_EQ(screen->buildingCandidates, Json::array());
    EXPECT_FALSE(screen->selectedBuilding);
}

}  // namespace
}  // namespace vantero
