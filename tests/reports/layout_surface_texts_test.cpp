// Module orientation per module and the compass text of a table.
#include <gtest/gtest.h>

#include "reports/layout_surface_texts.hpp"

namespace vantero {
namespace {

// A module entry ends with its width and height, and only a width greater than the height counts
// as landscape: 1.7 by 1.1 does, the 1.2 square does not. Index 7 lies beyond the three entries
// and gives false instead of an error. A uniform orientation needs no entries.
TEST(IsModuleLandscape, MixedLayoutsAskTheModuleEntry) {
    const Json mixed = parseJson(R"({"orientation": "mixed",
        "plane": {"modules": [[0, 0, 1.7, 1.1], [0, 0, 1.1, 1.7], [0, 0, 1.2, 1.2]]}})");
    EXPECT_TRUE(isModuleLandscape(mixed, 0));
    EXPECT_FALSE(isModuleLandscape(mixed, 1));
    EXPECT_FALSE(isModuleLandscape(mixed, 2));
    EXPECT_FALSE(isModuleLandscape(mixed, 7));
    EXPECT_TRUE(isModuleLandscape(parseJson(R"({"orientation": "landscape"})"), 0));
    EXPECT_FALSE(isModuleLandscape(parseJson(R"({"orientation": "portrait"})"), 0));
}

// The second side is the first turned by 180°: -45 is south-east, -45 + 180 = 135 north-west. An
// azimuth of 40 goes to the nearest direction, 45.
TEST(DescribeTableAzimuth, EastWestRacksNameBothSides) {
    const struct Case {
        const char* name;
        const char* surface;
        const char* text;
    } cases[] = {
        {"east-west default", R"({"mounting": "eastWest"})", "Ost / West"},
        {"east-west turned", R"({"mounting": "eastWest", "pairAzimuth": -45})", "Südost / Nordwest"},
        {"pitched south-west", R"({"mounting": "pitched", "azimuth": 40})", "Südwest"},
        {"ground north", R"({"mounting": "ground", "azimuth": -180})", "Nord"},
    };
    for (const Case& c : cases) EXPECT_EQ(describeTableAzimuth(parseJson(c.surface)), c.text) << c.name;
}

// A project without string data yields an empty array, so callers can loop over it directly.
TEST(SelectedStringDesigns, NoCurrentSelectionGivesNoStrings) {
    EXPECT_EQ(selectedStringDesigns(Json::object()), Json::array());
}

}  // namespace
}  // namespace vantero
