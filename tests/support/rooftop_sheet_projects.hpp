#pragma once
// Projects for the rooftop sheet tests and benchmarks: the reviewed
// single-line model fixtures and a shared-supply building of n units.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "electrician_plan/planned_generation.hpp"
#include "fixture_directory.hpp"
#include "ggv_fixture.hpp"
#include "single_line_fixtures.hpp"

namespace vantero::rooftop_sheet_projects {

// The project of tests/fixtures/single_line/<name>.project.json with its
// adopted design or planned generation stamped on, as the model golden
// test builds it. plannedEdit changes the planned generation first.
template <typename Edit>
Json fixtureProject(const std::string& name, Edit plannedEdit) {
    std::ifstream in(testing_support::fixtureDirectory("single_line") / (name + ".project.json"), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const Json fixture = parseJson(text.str());
    Json project = fixture["project"];
    if (const Json& adopted = jsonAt(fixture, "adoptedDesign"); adopted.is_object()) {
        project = single_line_fixtures::withAdoptedDesign(project, adopted["units"].get<int>(), adopted["strings"],
                                                          adopted["inverter"].get<std::string>());
    }
    if (const Json& planned = jsonAt(fixture, "plannedGeneration"); planned.is_object()) {
        Json edited = planned;
        plannedEdit(edited);
        project["electricalDesign"]["singleLine"]["plannedGeneration"] = applyPlannedGenerationEdit(project, edited);
    }
    return project;
}
inline Json fixtureProject(const std::string& name) {
    return fixtureProject(name, [](Json&) {});
}

// A shared-supply section of count units entered one by one; every third
// unit does not take part, every fourth has a wallbox.
inline Json ggvSection(int count) {
    Json units = Json::array();
    for (int n = 1; n <= count; ++n) {
        // Appended, not concatenated: g++ 12 warns falsely on "w" + to_string.
        std::string id = "w";
        id += std::to_string(n);
        Json unit = testing_support::ggvUnit(id, 2000 + 100 * n, n % 3 != 0);
        if (n % 4 == 0) {
            unit["ev"] = Json::object(
                {{"enabled", true}, {"kmPerYear", 12000}, {"kwhPer100km", 18}, {"homeShare", 0.8}, {"mode", "evening"}});
        }
        units.push_back(unit);
    }
    Json section = parseJson(
        R"({"enabled": true, "inputMode": "units", "dataQuality": "estimate", "allocation": "static", "setupCost": 0,
            "localPriceCt": null, "meterCostYear": null,
            "checks": {"sameBuilding": true, "meters": false, "contracts": false, "allocation": false,
                       "residualSupply": false}})");
    section["units"] = units;
    return section;
}

}  // namespace vantero::rooftop_sheet_projects
