#pragma once
// The calculation results kept under tests/fixtures/results for the
// screens, reports and benchmarks that read a result.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "document/json.hpp"

namespace vantero::testing_support {

// tests/fixtures/results: beside VANTERO_TEST_DATA_DIR (tests/data), else
// found upwards from the working folder (a build folder in the checkout).
inline std::filesystem::path resultFixturesDirectory() {
    if (const char* data = std::getenv("VANTERO_TEST_DATA_DIR")) {
        return std::filesystem::path(data).parent_path() / "fixtures" / "results";
    }
    for (auto dir = std::filesystem::current_path(); !dir.empty(); dir = dir.parent_path()) {
        const auto candidate = dir / "tests" / "fixtures" / "results";
        if (std::filesystem::is_directory(candidate)) return candidate;
        if (dir == dir.parent_path()) break;
    }
    throw std::runtime_error("tests/fixtures/results not found");
}

// "rooftop", "ground-park-market", "ggv" or "balcony".
inline Json loadResultFixture(const std::string& name) {
    std::ifstream in(resultFixturesDirectory() / (name + ".json"), std::ios::binary);
    if (!in) throw std::runtime_error("missing result fixture " + name);
    std::ostringstream text;
    text << in.rdbuf();
    return parseJson(text.str());
}

}  // namespace vantero::testing_support
