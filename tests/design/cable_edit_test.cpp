#include <gtest/gtest.h>

#include <string>

#include "consumption/german_number_input.hpp"
#include "design/cable_edit.hpp"
#include "design/electrician_plan_defaults.hpp"
#include "document/format_error.hpp"

namespace vantero {
namespace {

std::string routeFailure(const std::string& text) {
    try {
        readCableRoute(text);
    } catch (const FormatError& error) {
        return error.what();
    }
    return "";
}

TEST(CableEdit, RouteTextReadsPointsLineByLine) {
    EXPECT_EQ(readCableRoute("0;0;0\r\n\n  \r12,5;3;0\n"), parseJson("[[0.0, 0.0, 0.0], [12.5, 3.0, 0.0]]"));
    EXPECT_EQ(readCableRoute(""), Json::array());
    EXPECT_EQ(readCableRoute("1;2;3"), parseJson("[[1.0, 2.0, 3.0]]"));  // the record rules refuse one point
    EXPECT_EQ(readCableRoute("1;2"), parseJson("[[1.0, 2.0]]"));
    for (const char* bad : {"1;2;", "1;x;3", "0;0;0\n1;;3", "1.234;0;0"}) {
        EXPECT_EQ(routeFailure(bad), "Ungültige Trassenkoordinate.") << bad;
    }
}

TEST(CableEdit, RouteTextRoundTrips) {
    const Json route = parseJson("[[12.345, -1.5, 0], [100000.0, 1e-7, -12.345], [1234.567, 0.25, 3]]");
    const std::string text = formatCableRoute(route);
    EXPECT_EQ(text, "12.3450;-1.5;0\n100000;0.0000001;-12.3450\n1234.567;0.25;3");
    const Json back = readCableRoute(text);
    for (std::size_t p = 0; p < route.size(); ++p) {
        for (std::size_t c = 0; c < 3; ++c) EXPECT_EQ(readNumber(back[p][c]), readNumber(route[p][c])) << text;
    }
    EXPECT_EQ(formatCableRoute(Json::array()), "");
}

TEST(CableEdit, NewSegmentAndEntryCheck) {
    Json cable = newCableRecord("k1");
    cable["iz"] = 41.0;
    cable.erase("source");
    const Json segment = newCableSegment(cable);
    EXPECT_EQ(writeJson(segment),
              R"({"length":0.0,"section":6.0,"temperature":70.0,"r20OhmKm":0.0,"reactance":0.08,"source":null,)"
              R"("installation":"","parallel":1,"izBase":41.0,"temperatureFactor":1.0,"groupFactor":1.0,)"
              R"("installationFactor":1.0})");

    Json entry = segment;
    entry["length"] = 12.0;
    entry["r20OhmKm"] = 3.08;
    entry["source"] = "Datenblatt";
    cable["route"] = parseJson("[[0,0,0],[1,0,0]]");  // the route plays no part in the entry check
    EXPECT_NO_THROW(checkCableSegmentEntry(cable, entry));
    entry["parallel"] = 1.5;
    EXPECT_THROW(checkCableSegmentEntry(cable, entry), FormatError);
}

}  // namespace
}  // namespace vantero
