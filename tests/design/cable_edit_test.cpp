/*
 * Tests the route text and the take-over step of the cable editor. A route travels as text with
 * one point per line and semicolons between coordinates; readCableRoute turns it into nested
 * arrays and formatCableRoute turns it back. The dialog state is made from a cable record, its
 * routeText is edited, and acceptCableEdit writes the result into state.cable or leaves a German
 * sentence in state.error. Several expectations fix what remains in the state after a refusal, so
 * the order of parsing, storing and checking matters here.
 */
#include <gtest/gtest.h>

#include <string>

#include "consumption/german_number_input.hpp"
#include "design/cable_edit.hpp"
#include "design/electrician_plan_defaults.hpp"
#include "document/format_error.hpp"

namespace vantero {
namespace {

// Returns the refusal sentence, or an empty string when the text was read without complaint. Other
// exception types are not caught and fail the calling test.
std::string routeFailure(const std::string& text) {
    try {
        readCableRoute(text);
    } catch (const FormatError& error) {
        return error.what();
    }
    return "";
}

TEST(CableEdit, RouteTextReadsPointsLineByLine) {
    // CRLF, LF and a lone CR each end a line, and blank or space-only lines yield no point, so
    // this text with four breaks gives two points. The comma in 12,5 is a decimal mark.
    EXPECT_EQ(readCableRoute("0;0;0\r\n\n  \r12,5;3;0\n"), parseJson("[[0.0, 0.0, 0.0], [12.5, 3.0, 0.0]]"));
    EXPECT_EQ(readCableRoute(""), Json::array());
    EXPECT_EQ(readCableRoute("1;2;3"), parseJson("[[1.0, 2.0, 3.0]]"));  // the record rules refuse one point
    EXPECT_EQ(readCableRoute("1;2"), parseJson("[[1.0, 2.0]]"));
    // A trailing semicolon counts as an empty coordinate and is refused, while plain "1;2" above
    // is read as two coordinates. 1.234 is refused because it could mean 1234 or a fraction.
    for (const char* bad : {"1;2;", "1;x;3", "0;0;0\n1;;3", "1.234;0;0"}) {
        EXPECT_EQ(routeFailure(bad), "Ungültige Trassenkoordinate.") << bad;
    }
}

TEST(CableEdit, RouteTextRoundTrips) {
    const Json route = parseJson("[[12.345, -1.5, 0], [100000.0, 1e-7, -12.345], [1234.567, 0.25, 3]]");
    const std::string text = formatCableRoute(route);
    // Three decimals after a point would look like grouped thousands, so 12.345 gains a zero and
    // becomes 12.3450. 1234.567 needs none, as four digits before the point rule out grouping.
    // 1e-7 is written without an exponent.
    EXPECT_EQ(text, "12.3450;-1.5;0\n100000;0.0000001;-12.3450\n1234.567;0.25;3");
    const Json back = readCableRoute(text);
    for (std::size_t p = 0; p < route.size(); ++p) {
        // Exact equality is intended: the text must carry enough digits to restore the same
        // double.
        for (std::size_t c = 0; c < 3; ++c) EXPECT_EQ(readNumber(back[p][c]), readNumber(route[p][c])) << text;
    }
    EXPECT_EQ(formatCableRoute(Json::array()), "");
}

TEST(CableEdit, NewSegmentAndEntryCheck) {
    Json cable = newCableRecord("k1");
    // A new segment takes its izBase from the cable's iz, here 41, and an erased source becomes
    // null instead of a missing member.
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
    // Conductors in parallel must be a whole number, so 1.5 is refused although the rest of the
    // entry just passed.
    entry["parallel"] = 1.5;
    EXPECT_THROW(checkCableSegmentEntry(cable, entry), FormatError);
}

TEST(CableEdit, TakeOverChecksTheCableAlone) {
    struct Case {
        const char* name;
        std::string routeText;
        void (*change)(Json&);
        std::string error;  // empty: taken over
        Json route;         // the route after the take-over, also after a failed check
    };
    // The route column shows the order of steps. Text that cannot be read leaves the stored route
    // alone ("1;2;" keeps the empty one), whereas readable text is stored first and checked
    // afterwards, so a single point stays in the cable despite the refusal.
    const Case cases[] = {
        {"unchanged new cable", "", [](Json&) {}, "", Json::array()},
        {"two points", "0;0;0\n\n12,5;3;0\n", [](Json&) {}, "", parseJson("[[0.0,0.0,0.0],[12.5,3.0,0.0]]")},
        {"one point", "1;2;3", [](Json&) {}, "Trasse: leer oder 2 bis 100 Punkte.", parseJson("[[1.0,2.0,3.0]]")},
        {"two coordinates", "0;0;0\n1;2", [](Json&) {}, "Trassenpunkt benötigt X, Y und Z.",
         parseJson("[[0.0,0.0,0.0],[1.0,2.0]]")},
        {"empty coordinate", "0;0;0\n1;2;", [](Json&) {}, "Ungültige Trassenkoordinate.", Json::array()},
        {"emptied section", "", [](Json& c) { c["section"] = nullptr; },
         "Querschnitt: gültige Zahl von 0,1 bis 2.500 erforderlich.", Json::array()},
        {"empty id", "", [](Json& c) { c["id"] = ""; }, "Leitungskennungen müssen eindeutig sein.", Json::array()},
        {"segments and a route", "0;0;0\n1;0;0",
         [](Json& c) {
             // The new segment starts with length and r20OhmKm at 0.0; with both filled in, the
             // sentence that comes back is the one about segments and route together.
             Json segment = newCableSegment(c);
             segment["length"] = 10.0;
             segment["r20OhmKm"] = 3.08;
             c["segments"] = Json::array({segment});
         },
         "Bei Verlegeabschnitten die Gesamttrasse entfernen und ihre Längen auf die Abschnitte verteilen.",
         parseJson("[[0.0,0.0,0.0],[1.0,0.0,0.0]]")},
    };
    for (const Case& c : cases) {
        Json cable = newCableRecord("k1");
        // An extra member that must survive the take-over, whether it succeeds or fails.
        cable["note"] = "bleibt";
        c.change(cable);
        CableEditorDialogState state = initCableEditorDialogState(cable);
        state.routeText = c.routeText;
        const bool accepted = acceptCableEdit(state);
        EXPECT_EQ(accepted, c.error.empty()) << c.name;
        EXPECT_EQ(state.error.value_or(""), c.error) << c.name;
        EXPECT_EQ(state.cable["route"], c.route) << c.name;
        EXPECT_EQ(state.cable["id"], cable["id"]) << c.name;
        EXPECT_EQ(state.cable["note"], "bleibt") << c.name;
    }
}

TEST(CableEdit, EditorWorksOnItsOwnCopy) {
    Json cable = newCableRecord("k1");
    cable["route"] = parseJson("[[12.345,0,0],[1,2,3]]");
    CableEditorDialogState state = initCableEditorDialogState(cable);
    EXPECT_EQ(state.routeText, "12.3450;0;0\n1;2;3");
    // Changing the state's cable must not reach the record it was made from, which keeps its
    // default name.
    state.cable["name"] = "Geändert";
    EXPECT_EQ(cable["name"], "Neue Leitung");
    // An unchanged route text reads back to the stored route.
    ASSERT_TRUE(acceptCableEdit(state));
    EXPECT_EQ(readNumber(state.cable["route"][0][0]), 12.345);
    // A later success clears the sentence of an earlier failure.
    state.routeText = "x";
    EXPECT_FALSE(acceptCableEdit(state));
    state.routeText.clear();
    EXPECT_TRUE(acceptCableEdit(state));
    EXPECT_FALSE(state.error.has_value());
}

}  // namespace
}  // namespace vantero
