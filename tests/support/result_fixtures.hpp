#pragma once
// The calculation results kept under tests/fixtures/results for the
// screens, reports and benchmarks that read a result.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "document/json.hpp"
#include "fixture_directory.hpp"

namespace vantero::testing_support {

inline std::filesystem::path resultFixturesDirectory() { return fixtureDirectory("results"); }

// "rooftop", "ground-park-market", "ggv" or "balcony".
inline Json loadResultFixture(const std::string& name) {
    std::ifstream in(resultFixturesDirectory() / (name + ".json"), std::ios::binary);
    if (!in) throw std::runtime_error("missing result fixture " + name);
    std::ostringstream text;
    text << in.rdbuf();
    return parseJson(text.str());
}

}  // namespace vantero::testing_support
