#include "geodata/building_outlines.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "geodata/outline_answers.hpp"
#include "workspace/url_query.hpp"

namespace vantero {
namespace {

using test::overpassAnswer;
using test::overpassWay;
using test::rectangleMetres;

TEST(BuildingOutlines, QueryTextAndFormBody) {
    EXPECT_EQ(buildingOutlineQuery(48.7758, 9.1829),
              "[out:json][timeout:15];way[building](around:120,48.7758,9.1829);out geom;");
    // A whole number keeps its ".0".
    EXPECT_EQ(buildingOutlineQuery(50.0, 8.25), "[out:json][timeout:15];way[building](around:120,50.0,8.25);out geom;");
    EXPECT_EQ(buildingOutlineRequestBody(50.0, 8.25), "data=" + percentEncodeComponent(buildingOutlineQuery(50.0, 8.25)));
}

TEST(BuildingOutlines, RoofDirection) {
    struct Case {
        const char* name;
        Json value;
        std::optional<double> azimuth;
    };
    const Case cases[] = {
        {"S", Json("S"), 0.0},
        {"E", Json("E"), -90.0},
        {"W", Json("W"), 90.0},
        {"N", Json("N"), -180.0},
        {"lower case with blanks", Json(" sw "), 45.0},
        {"three letters", Json("NNE"), -157.5},
        {"degrees", Json("200"), 20.0},
        {"decimal degrees", Json("202.5"), 22.5},
        {"zero", Json("0"), -180.0},
        {"360", Json("360"), 180.0},
        {"a number value", Json(90), -90.0},
        {"361", Json("361"), std::nullopt},
        {"negative", Json("-10"), std::nullopt},
        {"spelled out", Json("north"), std::nullopt},
        {"with a unit", Json("200°"), std::nullopt},
        {"empty", Json(""), std::nullopt},
        {"infinite", Json("inf"), std::nullopt},
        {"absent", Json(), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseRoofDirection(c.value), c.azimuth) << c.name;
}

TEST(BuildingOutlines, RoofPitch) {
    struct Case {
        const char* name;
        Json value;
        std::optional<double> pitch;
    };
    const Case cases[] = {
        {"decimal comma", Json("30,5"), 30.5},
        {"decimal point with blanks", Json(" 22.5 "), 22.5},
        {"zero", Json("0"), 0.0},
        {"85", Json("85"), 85.0},
        {"a number value", Json(40), 40.0},
        {"86", Json("86"), std::nullopt},
        {"86 as number", Json(86), std::nullopt},
        {"negative", Json("-5"), std::nullopt},
        {"with a unit", Json("30°"), std::nullopt},
        {"word", Json("steil"), std::nullopt},
        {"absent", Json(), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseRoofPitch(c.value), c.pitch) << c.name;
}

TEST(BuildingOutlines, ReadsUsableWaysInTheAnswersOrder) {
    Json tooMany = overpassWay(4, test::circleMetres(201, 30.0));
    Json crossing = overpassWay(5, {{0, 0}, {10, 10}, {10, 0}, {0, 10}});
    Json abroad = overpassWay(6, rectangleMetres(0, 0, 10, 6), Json::object(), LatLng{46.9, 9.0});
    Json noGeometry = Json{{"type", "way"}, {"id", 7}};
    Json textPoints = Json{{"type", "way"}, {"id", 8}, {"geometry", Json::array({Json{{"lat", "48.7"}, {"lon", "9.1"}}})}};
    const Json elements = Json::array({overpassWay(1, rectangleMetres(0, 0, 10, 6), Json{{"building", "house"}, {"roof:shape", "gabled"}}),
                                       tooMany, crossing, abroad, noGeometry, textPoints, Json(3),
                                       overpassWay(2, test::circleMetres(200, 30.0, 100, 0)),
                                       overpassWay(3, rectangleMetres(0, 20, 8, 28), Json{{"building", "yes"}, {"levels", 2}})});
    Json named = elements;
    named[8]["id"] = "way-3";
    const Json outlines = readBuildingOutlines(overpassAnswer(named));
    ASSERT_EQ(outlines.size(), 3u);
    EXPECT_EQ(outlines[0]["id"], "1");
    EXPECT_EQ(outlines[0]["tags"], (Json{{"building", "house"}, {"roof:shape", "gabled"}}));
    // The closing point is gone.
    EXPECT_EQ(outlines[0]["polygon"].size(), 4u);
    EXPECT_EQ(outlines[0]["polygon"][0].size(), 2u);
    EXPECT_NEAR(outlines[0]["polygon"][0][0].get<double>(), 48.7758, 1e-12);
    EXPECT_NEAR(outlines[0]["polygon"][0][1].get<double>(), 9.1829, 1e-12);
    EXPECT_EQ(outlines[1]["id"], "2");
    EXPECT_EQ(outlines[1]["polygon"].size(), 200u);
    EXPECT_EQ(outlines[1]["tags"], Json::object());
    EXPECT_EQ(outlines[2]["id"], "way-3");
    // Only text values are tags.
    EXPECT_EQ(outlines[2]["tags"], (Json{{"building", "yes"}}));
}

TEST(BuildingOutlines, RepeatedTagsKeepTheirFirstPlaceAndLastValue) {
    // Written by hand: our writer never repeats a key.
    const Json way = overpassWay(1, rectangleMetres(0, 0, 10, 6));
    const std::string text = R"({"elements":[{"type":"way","id":1,"geometry":)" + writeJson(way["geometry"]) +
                             R"(,"tags":{"roof:shape":"flat","building":"yes","levels":2,"roof:shape":"gabled",)"
                             R"("building":7,"name":"Haus"}}]})";
    const Json outlines = readBuildingOutlines(text);
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_EQ(writeJson(outlines[0]["tags"]), R"({"roof:shape":"gabled","name":"Haus"})");
}

TEST(BuildingOutlines, AnswersWithoutAnElementListFail) {
    for (const char* text : {"", "{}", "{\"elements\": {}}", "[]", "{\"elements\": ["}) {
        try {
            readBuildingOutlines(text);
            ADD_FAILURE() << text;
        } catch (const FormatError& e) {
            EXPECT_STREQ(e.what(), kBuildingAnswerUnreadable) << text;
        }
    }
    EXPECT_EQ(readBuildingOutlines(overpassAnswer(Json::array())), Json::array());
}

}  // namespace
}  // namespace vantero
