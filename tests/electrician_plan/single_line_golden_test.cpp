#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "electrician_plan/planned_generation.hpp"
#include "electrician_plan/single_line_build.hpp"
#include "support/fixture_directory.hpp"
#include "support/single_line_fixtures.hpp"

namespace vantero {
namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The exported devices, connections and open points; the settings and
// sources of the export are checked in the model tests.
std::string exportedModel(const Json& project) {
    const Json exported = exportSingleLineModel(buildSingleLineModel(project));
    return writeJsonIndented(Json::object({{"devices", exported["devices"]},
                                           {"connections", exported["connections"]},
                                           {"openPoints", exported["openPoints"]}})) +
           "\n";
}

// Each <name>.project.json under tests/fixtures/single_line holds a project
// (and the derivation groups it covers, and optionally an adopted design or
// a planned generation to stamp onto it); <name>.expected.json the export
// reviewed against the derivation rules. VANTERO_UPDATE_GOLDEN=1 writes the
// expected files anew for review.
TEST(SingleLineGolden, ExportsMatchTheReviewedFixtures) {
    const fs::path folder = testing_support::fixtureDirectory("single_line");
    const bool update = std::getenv("VANTERO_UPDATE_GOLDEN") != nullptr;
    int fixtures = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (!name.ends_with(".project.json")) continue;
        ++fixtures;
        const Json fixture = parseJson(readText(entry.path()));
        Json project = fixture["project"];
        // An adopted design is stamped here: its fingerprint covers the project.
        if (const Json& adopted = jsonAt(fixture, "adoptedDesign"); adopted.is_object()) {
            project = single_line_fixtures::withAdoptedDesign(project, adopted["units"].get<int>(), adopted["strings"],
                                                              adopted["inverter"].get<std::string>());
        }
        // A planned generation is stamped against the fixture's roof layout.
        if (const Json& planned = jsonAt(fixture, "plannedGeneration"); planned.is_object()) {
            project["electricalDesign"]["singleLine"]["plannedGeneration"] = applyPlannedGenerationEdit(project, planned);
        }
        const std::string actual = exportedModel(project);
        const fs::path expectedPath = folder / (name.substr(0, name.size() - 13) + ".expected.json");
        if (update) {
            std::ofstream(expectedPath, std::ios::binary) << actual;
            continue;
        }
        EXPECT_EQ(actual, readText(expectedPath)) << name;
    }
    EXPECT_GE(fixtures, 10);
}

}  // namespace
}  // namespace vantero
