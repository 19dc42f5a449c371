#pragma once
// A started workspace for the string design screen: the sample module and
// inverter as the catalog, and a 10 m × 6 m south roof laid out and adopted
// with that module. Worker answers arrive only when the test runs the
// manual dispatcher.
#include <functional>
#include <string>

#include "layout/planner_fixture.hpp"
#include "layout/planner_layout.hpp"
#include "support/design_fixtures.hpp"
#include "workspace/workspace_fixture.hpp"

namespace vantero::test {

class StringDesignWorkspace : public WorkspaceFixture {
protected:
    Json module = design_fixtures::releasedModule();
    Json inverter = design_fixtures::inverterVariant("a");
    Json battery = samples::released(samples::batteryArticle());
    // The controller, also after a screen test handed it to its model.
    WorkspaceController* live = nullptr;

    void SetUp() override {
        WorkspaceFixture::SetUp();
        start();
        live = controller.get();
        useCatalog(Json::array({module, inverter, battery}));
        adoptRoof();
    }

    void useCatalog(const Json& products, const Json& rules = Json::array()) {
        Json catalog = live->catalog();
        catalog["products"] = products;
        catalog["compatibilityRules"] = rules;
        live->setCatalog(catalog);
    }

    static Json laidOutPlanner() {
        Json planner = basePlanner(3, "portrait");
        planner["spec"]["wp"] = 400;
        planner["roofs"].push_back(southRoof("roof-1", 10, 6));
        return recomputePlannerLayout(std::move(planner));
    }

    void adoptRoof() { live->adoptPlannerResult(laidOutPlanner()); }

    // A released rule for the sample inverter "a" and battery.
    Json compatibilityRule(const std::string& status = "released") const {
        Json rule = parseJson(R"({"id": "r1", "inverterId": "a", "batteryId": "bat-9", "revision": 1,
          "source": "Kompatibilitätsliste", "documentVersion": "2026-01", "inverterFirmware": "1.2",
          "batteryFirmware": "B-4", "accessories": "Zähler", "reviewer": "P. Prüfer", "reviewedAt": "2026-03-01",
          "reason": "", "minModules": 2, "maxModules": 6, "maxChargeKw": 5, "maxDischargeKw": 4.6})");
        rule["status"] = status;
        rule["inverterStamp"] = fingerprintProduct(inverter);
        rule["batteryStamp"] = fingerprintProduct(battery);
        return rule;
    }

    // Runs worker answers until the predicate holds.
    void runUntil(const std::function<bool()>& done) { ASSERT_TRUE(dispatcher->runUntil(done)); }
};

}  // namespace vantero::test
