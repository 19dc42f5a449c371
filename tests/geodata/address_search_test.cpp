/*
 * Runs address searches and the adoption of a hit against scripted geocoder replies, then checks
 * the planner screen, the stored planner and the project. A reply is registered for a query text
 * before the search starts. The search returns at once with the screen marked busy, and its answer
 * is written when the dispatcher runs, so results are read after awaitRequests. Searches and
 * adoptions share one generation counter on the screen, and an answer that a later search or
 * adoption has overtaken is dropped.
 */
#include "geodata/address_search.hpp"

#include <gtest/gtest.h>

#include "geodata/planner_geodata_fixture.hpp"
#include "geodata/planner_geodata_requests.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {
namespace {

using test::featureCollection;
using test::geocoderFeature;

// The coordinates go in as longitude, then latitude. Street and city are both given, so the name
// "Rathaus" must not show up in the adopted address, which becomes "Marktplatz 1" in "Stuttgart".
const Json kStuttgart = geocoderFeature(9.1829, 48.7758,
                                        Json{{"name", "Rathaus"},
                                             {"street", "Marktplatz"},
                                             {"housenumber", "1"},
                                             {"postcode", "70173"},
                                             {"city", "Stuttgart"},
                                             {"state", "Baden-Württemberg"}});

// Starts each test on a planner that already holds one roof, so adopting a hit has something to
// lose and must be confirmed unless the test empties the roofs first.
class AddressSearchTest : public test::PlannerGeodataFixture {
protected:
    // Messages passed to the confirm action, in order; an empty list proves that nothing was
    // asked.
    std::vector<std::string> questions;

    void SetUp() override {
        PlannerGeodataFixture::SetUp();
        openScreen(onePlanner());
    }

    // Returns while the request is still running, which lets a test look at the busy state or
    // start a second search.
    void search(const std::string& text) {
        screen->addressText = text;
        searchAddress(*screen, *requests);
    }
    void searchAndWait(const std::string& text) {
        search(text);
        awaitRequests();
    }
    // The action records the message and gives a fixed answer. It captures this, so it must not
    // outlive the test.
    ConfirmAction answering(bool proceed) {
        return [this, proceed](const std::string& message) {
            questions.push_back(message);
            return proceed;
        };
    }
    // Gives a reference to the live document: tests seed state through it, and must copy a part to
    // compare it with a later state.
    Json& project() { return controller->project(); }
};

TEST_F(AddressSearchTest, ShortTextSendsNothing) {
    // An unchanged generation shows that the refusal comes before a search is counted, so a
    // running one would not be overtaken by it.
    const std::int64_t generation = screen->geodataRequestGeneration;
    search("  ab \t");
    EXPECT_EQ(view.errors, std::vector<std::string>{kAddressTooShort});
    EXPECT_FALSE(screen->geodataBusy);
    EXPECT_EQ(screen->geodataRequestGeneration, generation);
    EXPECT_EQ(requests->running(), 0u);

    // Length counts after trimming: "  ab \t" leaves two characters and is refused, "  abc "
    // leaves three and is sent as q=abc.
    serveJson("abc", featureCollection(Json::array()));
    searchAndWait("  abc ");
    const auto sent = received();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].target, "/api/?q=abc&limit=6&lang=de&lat=51.2&lon=9.5");
}

TEST_F(AddressSearchTest, KeepsTheHitsInGermanyAndSaysWhatToDo) {
    // The bounds belong to the accepted area: latitude 47.0 and longitude 15.5 stay, while 46.99
    // and 16.37 drop out. The kept features are stored whole and in the order of the answer.
    const Json features = Json::array({geocoderFeature(10.0, 46.99, {{"name", "Südlich"}}),
                                       geocoderFeature(10.0, 47.0, {{"name", "Grenze Süd"}}),
                                       geocoderFeature(15.5, 51.0, {{"name", "Grenze Ost"}}),
                                       geocoderFeature(16.37, 48.2, {{"name", "Wien"}})});
    serveJson("Grenze", featureCollection(features));
    search("Grenze");
    EXPECT_TRUE(screen->geodataBusy);
    EXPECT_EQ(screen->plannerMessage, kAddressSearching);
    awaitRequests();
    EXPECT_FALSE(screen->geodataBusy);
    EXPECT_EQ(screen->plannerMessage, kAddressPickHit);
    EXPECT_EQ(screen->addressHits, Json::array({features[1], features[2]}));

    // An answer without a usable hit still counts as an answer, so it empties the list left by the
    // search before.
    serveJson("Ausland", featureCollection(Json::array({features[0], features[3]})));
    searchAndWait("Ausland");
    EXPECT_EQ(screen->plannerMessage, kAddressNoHitInGermany);
    EXPECT_EQ(screen->addressHits, Json::array());
}

TEST_F(AddressSearchTest, AnswersAreReadByTheirCharset) {
    // Latin-1 "Köln" without a charset on a text answer.
    const std::string latin1 = "{\"features\":[{\"geometry\":{\"coordinates\":[6.95,50.94]},"
                               "\"properties\":{\"city\":\"K\xF6ln\"}}]}";
    // The byte F6 alone is not valid UTF-8. The answer is read as Latin-1 and the city is held as
    // UTF-8, where the ö takes two bytes.
    serveJson("Koeln", latin1, "text/plain");
    searchAndWait("Koeln");
    ASSERT_EQ(screen->addressHits.size(), 1u);
    EXPECT_EQ(screen->addressHits[0]["properties"]["city"], "Köln");
}

TEST_F(AddressSearchTest, FailuresKeepTheHitsAndSayHowToGoOn) {
    // A successful search comes first, so that there are hits which the failures below could
    // wrongly clear.
    serveJson("Stuttgart", featureCollection(Json::array({kStuttgart})));
    searchAndWait("Stuttgart");
    ASSERT_EQ(screen->addressHits.size(), 1u);

    struct Case {
        const char* name;
        test::Reply reply;
    };
    // Well-formed JSON with an empty feature list, so its size is the one reason to refuse it: the
    // padding alone fills the limit and the text around it goes beyond.
    const std::string big = "{\"features\":[],\"pad\":\"" + std::string(kGeocoderAnswerMaxBytes, 'x') + "\"}";
    const Case cases[] = {
        {"status 500",
         [](const httplib::Request&, httplib::Response& res) {
             // The body is a valid answer, so the status must decide.
             res.status = 500;
             res.set_content(featureCollection(Json::array()), "application/json");
         }},
        {"no JSON", [](const httplib::Request&, httplib::Response& res) { res.set_content("<html>", "text/html"); }},
        {"no feature list",
         [](const httplib::Request&, httplib::Response& res) { res.set_content("{\"features\":3}", "application/json"); }},
        {"other charset",
         [](const httplib::Request&, httplib::Response& res) {
             // The body would parse, yet a JSON answer that declares another charset is refused,
             // unlike the text answer without a charset above.
             res.set_content(featureCollection(Json::array()), "application/json; charset=iso-8859-1");
         }},
        {"too large", [big](const httplib::Request&, httplib::Response& res) { res.set_content(big, "application/json"); }},
    };
    for (const Case& c : cases) {
        serve("Fehler", c.reply);
        searchAndWait("Fehler");
        EXPECT_EQ(screen->plannerMessage, kAddressSearchFailed) << c.name;
        EXPECT_FALSE(screen->geodataBusy) << c.name;
        EXPECT_EQ(screen->addressHits, Json::array({kStuttgart})) << c.name;
    }
}

TEST_F(AddressSearchTest, OnlyTheNewestSearchWrites) {
    const auto older = hold("Alt");
    // This hit lies inside Germany, so it would appear in the list if the older answer were
    // written.
    serveJson("Alt", featureCollection(Json::array({geocoderFeature(8.0, 50.0, {{"name", "Alt"}})})));
    serveJson("Neu", featureCollection(Json::array()));
    search("Alt");
    search("Neu");
    // The older request is still held at its gate, so the wait ends on the busy flag and not on
    // the end of the requests.
    ASSERT_TRUE(dispatcher->runUntil([this] { return !screen->geodataBusy; }));
    EXPECT_EQ(screen->plannerMessage, kAddressNoHitInGermany);

    older->open();
    awaitRequests();
    EXPECT_EQ(screen->plannerMessage, kAddressNoHitInGermany);
    EXPECT_EQ(screen->addressHits, Json::array());
    EXPECT_FALSE(screen->geodataBusy);
}

TEST_F(AddressSearchTest, NothingReachesAClosedScreen) {
    serveJson("Stuttgart", featureCollection(Json::array({kStuttgart})));
    search("Stuttgart");
    view.shown = false;
    const int redraws = view.redraws;
    awaitRequests();
    EXPECT_EQ(screen->addressHits, Json::array());
    // Busy stays set because an answer for a closed screen writes nothing at all, not even the end
    // of the search.
    EXPECT_TRUE(screen->geodataBusy);
    EXPECT_EQ(view.redraws, redraws);

    // Requests that end with the screen call nobody back.
    view.shown = true;
    const auto gate = hold("Stuttgart");
    search("Stuttgart");
    // The requests are destroyed while the answer is still held. With them gone, the dispatcher is
    // run directly to deliver whatever might have been queued.
    requests.reset();
    gate->open();
    dispatcher->runPending();
    EXPECT_EQ(screen->addressHits, Json::array());
}

TEST_F(AddressSearchTest, AdoptingAHitAsksFirstWhenSomethingIsDrawn) {
    confirmSiteChangeForAddressHit(*screen, kStuttgart, answering(false));
    EXPECT_EQ(questions, std::vector<std::string>{kConfirmSiteChange});
    EXPECT_EQ(screen->planner["roofs"].size(), 1u);
    EXPECT_EQ(storedPlanner()["roofs"].size(), 1u);

    // Fills each field that adoption has to clear, since a check on a field that was empty from
    // the start would prove nothing.
    project()["location"]["weather"] = Json::object();
    project()["location"]["weatherYears"] = Json::object();
    project()["roof"] = Json{{"surfaces", Json::array()}};
    screen->addressHits = Json::array({kStuttgart});
    screen->buildingCandidates = Json::array({Json{{"id", "1"}}});
    screen->selectedBuilding = Json{{"id", "1"}};
    screen->drawing = "roof";
    screen->draft = Json::array({Json::array({48.0, 9.0})});
    screen->point = 2;
    screen->selected = 3;
    const std::size_t entries = undoEntries();
    const std::int64_t generation = screen->geodataRequestGeneration;

    // The hit is an element of the list that adoption empties, so its values must be taken before
    // the list goes.
    confirmSiteChangeForAddressHit(*screen, screen->addressHits[0], answering(true));
    // The message is built just when the check fails, and then there is a first error to read.
    EXPECT_TRUE(view.errors.empty()) << view.errors.front();
    const Json address = Json{{"lat", 48.7758},   {"lng", 9.1829},   {"street", "Marktplatz 1"},
                              {"postcode", "70173"}, {"city", "Stuttgart"}, {"state", "Baden-Württemberg"}};
    // The screen holds its own planner beside the stored one, and both must show the change.
    for (const Json* planner : std::initializer_list<const Json*>{&screen->planner, &storedPlanner()}) {
        EXPECT_EQ((*planner)["center"], (Json{{"lat", 48.7758}, {"lng", 9.1829}}));
        EXPECT_EQ((*planner)["address"], address);
        EXPECT_EQ((*planner)["roofs"], Json::array());
        EXPECT_EQ((*planner)["obstacles"], Json::array());
    }
    const Json& location = project()["location"];
    // The project's location names the longitude "lon", the planner's center and address name it
    // "lng".
    EXPECT_EQ(location["lat"], 48.7758);
    EXPECT_EQ(location["lon"], 9.1829);
    EXPECT_EQ(location["city"], "Stuttgart");
    EXPECT_EQ(location["mode"], "custom");
    EXPECT_FALSE(location.contains("weather"));
    EXPECT_FALSE(location.contains("weatherYears"));
    EXPECT_TRUE(project()["roof"].is_null());
    EXPECT_EQ(project()["meta"]["customerStreet"], "Marktplatz 1");
    EXPECT_EQ(project()["meta"]["customerCity"], "70173 Stuttgart");

    EXPECT_EQ(screen->addressHits, Json::array());
    EXPECT_EQ(screen->buildingCandidates, Json::array());
    EXPECT_FALSE(screen->selectedBuilding);
    EXPECT_FALSE(screen->drawing);
    EXPECT_FALSE(screen->point);
    EXPECT_EQ(screen->draft, Json::array());
    EXPECT_EQ(screen->selected, 0);
    // Adoption takes a new generation, which makes the answer of a search still running stale.
    EXPECT_EQ(screen->geodataRequestGeneration, generation + 1);
    ASSERT_TRUE(screen->cameraCenterRequest);
    EXPECT_EQ(screen->cameraCenterRequest->lat, 48.7758);
    EXPECT_EQ(screen->cameraZoomRequest.value_or(0.0), 20.0);
    EXPECT_EQ(screen->plannerMessage, kAddressAdoptedRoof);
    // Planner, location, roof and customer address change together as one undo step.
    EXPECT_EQ(undoEntries(), entries + 1);
}

TEST_F(AddressSearchTest, AnEmptyPlannerIsReplacedWithoutAsking) {
    // Just the screen's planner is emptied, so the question depends on what the screen shows. The
    // action would refuse if asked, so the adopted city also proves that it was not.
    screen->planner["roofs"] = Json::array();
    confirmSiteChangeForAddressHit(*screen, kStuttgart, answering(false));
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(storedPlanner()["address"]["city"], "Stuttgart");

    // A ground project is told to draw its site.
    project()["system"]["installationType"] = "ground";
    // Called directly, adoption asks nothing; the question belongs to the confirming call.
    adoptAddressHit(*screen, kStuttgart);
    EXPECT_EQ(screen->plannerMessage, kAddressAdoptedGround);
}

TEST_F(AddressSearchTest, AddressFieldsReachTheProject) {
    struct Case {
        const char* name;
        Json properties;
        const char* street;
        const char* city;
        const char* customerCity;
    };
    // The city falls back to the village or the name, and a missing postcode leaves no leading
    // space: "Au", not " Au".
    const Case cases[] = {
        {"no street and house number", Json{{"postcode", "89073"}, {"city", "Ulm"}}, "", "Ulm", "89073 Ulm"},
        {"name as city", Json{{"name", "Zugspitze"}, {"postcode", "82475"}}, "", "Zugspitze", "82475 Zugspitze"},
        {"no postcode", Json{{"street", "Dorfweg"}, {"housenumber", "2"}, {"village", "Au"}}, "Dorfweg 2", "Au", "Au"},
        {"nothing", Json::object(), "", "", ""},
    };
    // The cases run on one project, so the last, without properties, must overwrite "Dorfweg 2"
    // and "Au" with empty texts.
    for (const Case& c : cases) {
        runPlannerEdit(*screen, [&] { adoptAddressHit(*screen, geocoderFeature(9.0, 49.0, c.properties)); });
        EXPECT_TRUE(view.errors.empty()) << c.name;
        EXPECT_EQ(project()["meta"]["customerStreet"], c.street) << c.name;
        EXPECT_EQ(project()["meta"]["customerCity"], c.customerCity) << c.name;
        EXPECT_EQ(project()["location"]["city"], c.city) << c.name;
        EXPECT_EQ(storedPlanner()["address"]["street"], c.street) << c.name;
        EXPECT_EQ(storedPlanner()["address"]["city"], c.city) << c.name;
    }
}

TEST_F(AddressSearchTest, AdoptionEndsARunningSearch) {
    const auto gate = hold("Alt");
    serveJson("Alt", featureCollection(Json::array({kStuttgart})));
    search("Alt");
    adoptAddressHit(*screen, kStuttgart);
    // Busy ends with the adoption itself, while the search's answer is still held; opened later,
    // that answer must not bring back the hits or replace the message.
    EXPECT_FALSE(screen->geodataBusy);
    gate->open();
    awaitRequests();
    EXPECT_EQ(screen->addressHits, Json::array());
    EXPECT_EQ(screen->plannerMessage, kAddressAdoptedRoof);
}

TEST_F(AddressSearchTest, RefusedHitsChangeNothing) {
    // Adoption removes the weather, so a hit refused halfway through would show up as a changed
    // location.
    project()["location"]["weather"] = Json::object();
    const Json locationBefore = project()["location"];
    const Json metaBefore = project()["meta"];
    const Json plannerBefore = screen->planner;
    const Json tooLong = geocoderFeature(9.0, 49.0, Json{{"street", std::string(501, 'a')}, {"city", "Ulm"}});
    const Json abroad = geocoderFeature(2.35, 48.85, Json{{"city", "Paris"}});
    for (const Json* hit : {&tooLong, &abroad}) {
        // Cleared for each hit, so that the count covers one refusal and the check after the loop
        // reads the message for the hit abroad, whose longitude 2.35 lies below 5.5.
        view.errors.clear();
        // The user agrees here, so the refusal comes from the check of the hit's values.
        confirmSiteChangeForAddressHit(*screen, *hit, answering(true));
        EXPECT_EQ(view.errors.size(), 1u);
        EXPECT_EQ(project()["location"], locationBefore);
        EXPECT_EQ(project()["meta"], metaBefore);
        EXPECT_EQ(screen->planner, plannerBefore);
    }
    EXPECT_EQ(view.errors[0], "Längengrad: gültige Zahl von 5,5 bis 15,5 erforderlich.");
}

}  // namespace
}  // namespace vantero
