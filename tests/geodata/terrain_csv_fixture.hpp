#pragma once
// Lines of a terrain grid CSV for the terrain tests.
#include <string>

namespace vantero::test {

// Appends "\n<east>,<north>,<height>".
inline void csvLine(std::string& csv, int east, int north, double height) {
    csv += '\n';
    csv += std::to_string(east);
    csv += ',';
    csv += std::to_string(north);
    csv += ',';
    csv += std::to_string(height);
}

}  // namespace vantero::test
