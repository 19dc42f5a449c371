#pragma once
// A laid-out rooftop project of two faces for the mounting-system exchange,
// with one own and one earlier imported material row, and the response a
// mounting program would send back for it.
#include <string>

#include "document/json.hpp"
#include "handover/mounting_exchange.hpp"
#include "layout/planner_fixture.hpp"
#include "layout/planner_layout.hpp"

namespace vantero::test {

// statics: the hand-off attachment the response names as its evidence.
inline Json mountingProject(const Json& statics) {
    Json planner = basePlanner(2, "portrait");
    planner["roofs"].push_back(southRoof("sued", 10, 6));
    planner["roofs"].push_back(southRoof("garage", 6, 4, "pitched", 30, 30, 0));
    planner["roofs"][1]["aerialReview"] = Json{{"stamp", "alt"}};
    planner = recomputePlannerLayout(planner);
    Json project = Json{{"kind", "solkit.project"},
                        {"schemaVersion", 25},
                        {"meta", {{"projectNo", "P-2026-17"}}},
                        {"location", {{"lat", 50.0}, {"lon", 8.0}}},
                        {"system",
                         {{"installationType", "rooftop"},
                          {"surfaces", Json::array()},
                          {"electricalYield", {{"confirmed", true}}}}},
                        {"electrical", {{"module", {{"id", "mod-490"}, {"name", "Modul 490"}}}}},
                        {"planner", planner},
                        {"roof", nullptr}};
    project["handoff"] = Json{{"attachments", Json::array({statics})}};
    project["materialExtras"] = Json::array(
        {Json{{"id", "eigen"}, {"kind", "cable"}, {"name", "Solarkabel"}, {"sku", ""}, {"quantity", 50},
              {"unit", "m"}, {"notes", ""}},
         Json{{"id", "mounting:alt"}, {"kind", "mounting"}, {"name", "Alte Schiene"}, {"sku", ""},
              {"quantity", 4}, {"unit", "Stück"}, {"notes", ""}, {"mountingImport", true}}});
    return project;
}

// The request's template filled in: one part, the project's first
// attachment as statics.
inline Json filledMountingResponse(const Json& project) {
    Json response = writeMountingRequest(project)["responseTemplate"];
    response["provider"] = "Montageplaner 7";
    response["source"] = "Statikbericht vom 12.03.2026";
    response["parts"] = Json::array({Json{{"id", "schiene"}, {"kind", "mounting"}, {"name", "Profilschiene 4,2 m"},
                                          {"sku", "PS-42"}, {"quantity", 12}, {"unit", "Stück"}, {"notes", ""}}});
    const Json& statics = project["handoff"]["attachments"][0];
    response["documents"] = Json::array(
        {Json{{"kind", "statics"}, {"attachmentId", statics["id"]}, {"sha256", statics["sha256"]}}});
    return response;
}

}  // namespace vantero::test
