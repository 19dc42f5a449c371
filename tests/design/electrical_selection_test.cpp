/*
 * Pins when an adopted electrical selection still counts as current and when the electrical yield
 * counts as switched on. The first test builds a matching project, applies one case's change to it
 * and asks isElectricalSelectionCurrent for the verdict. The second feeds small project texts to
 * isElectricalYieldEnabled.
 */
#include <gtest/gtest.h>

#include "design/electrical_inputs.hpp"
#include "design/electrical_selection.hpp"

using namespace vantero;

namespace {

Json projectWithSelection() {
    Json p = parseJson(R"({"system":{"surfaces":[{"name":"Süd","kwp":9.6,"tilt":35,"azimuth":0}],
                           "moduleCount":24,"modulePowerWp":400,"inverterKw":8.0},"roof":null})");
    Json electrical = Json::object();
    // The fingerprint is taken before the electrical block is attached. The finished project must
    // still count as current, so attaching that block may not disturb the comparison.
    electrical["fingerprint"] = serializeElectricalInputs(p);
    electrical["selected"] = parseJson(R"({"acKw":8,"loadLimitingRequired":false})");
    p["electrical"] = electrical;
    return p;
}

}  // namespace

TEST(ElectricalSelection, CurrentOnlyWhileInputsAndPowerAgree) {
    const struct {
        const char* name;
        std::function<void(Json&)> change;
        bool current;
    } cases[] = {
        {"adopted as is", [](Json&) {}, true},
        {"no electrical", [](Json& p) { p.erase("electrical"); }, false},
        {"selection missing", [](Json& p) { p["electrical"]["selected"] = nullptr; }, false},
        {"surface changed", [](Json& p) { p["system"]["surfaces"][0]["tilt"] = 30; }, false},
        {"fingerprint not JSON", [](Json& p) { p["electrical"]["fingerprint"] = "{"; }, false},
        {"fingerprint hostile", [](Json& p) { p["electrical"]["fingerprint"] = R"({"__proto__":1})"; }, false},
        {"inverter power differs", [](Json& p) { p["system"]["inverterKw"] = 10; }, false},
        {"load limit required, not accepted",
         [](Json& p) { p["electrical"]["selected"]["loadLimitingRequired"] = true; }, false},
        {"load limit required and accepted",
         [](Json& p) {
             // Acceptance sits beside the selected record, not inside it. The requirement alone
             // makes the selection stale; both flags together keep it current.
             p["electrical"]["selected"]["loadLimitingRequired"] = true;
             p["electrical"]["loadLimitAccepted"] = true;
         },
         true},
    };
    for (const auto& c : cases) {
        // A fresh project per case keeps one change from leaking into the next.
        Json p = projectWithSelection();
        c.change(p);
        EXPECT_EQ(isElectricalSelectionCurrent(p), c.current) << c.name;
    }
}

// Of the values tried, just the JSON value true switches the yield on; the number 1, null and a
// missing block at either level read as off.
TEST(ElectricalSelection, ElectricalYieldSwitch) {
    struct Case {
        const char* project;
        bool enabled;
    };
    const Case cases[] = {
        {R"({"system":{"electricalYield":{"enabled":true}}})", true},
        {R"({"system":{"electricalYield":{"enabled":false}}})", false},
        {R"({"system":{"electricalYield":{"enabled":1}}})", false},
        {R"({"system":{"electricalYield":null}})", false},
        {R"({"system":{}})", false},
        {R"({})", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isElectricalYieldEnabled(parseJson(c.project)), c.enabled) << c.project;
}
