#pragma once
// The folders under tests/fixtures: beside VANTERO_TEST_DATA_DIR (tests/data),
// else found upwards from the working folder (a build folder in the checkout).
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace vantero::testing_support {

inline std::filesystem::path fixtureDirectory(const std::string& name) {
    if (const char* data = std::getenv("VANTERO_TEST_DATA_DIR")) {
        return std::filesystem::path(data).parent_path() / "fixtures" / name;
    }
    for (auto dir = std::filesystem::current_path(); !dir.empty(); dir = dir.parent_path()) {
        const auto candidate = dir / "tests" / "fixtures" / name;
        if (std::filesystem::is_directory(candidate)) return candidate;
        if (dir == dir.parent_path()) break;
    }
    throw std::runtime_error("tests/fixtures/" + name + " not found");
}

}  // namespace vantero::testing_support
