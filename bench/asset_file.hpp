#pragma once
// The bytes of an installed asset file, for the benchmarks that need fonts.
#include <fstream>
#include <sstream>
#include <string>

#include "workspace/reference_data.hpp"

namespace vantero::bench {

inline std::string readAssetFile(const std::string& name) {
    std::ifstream in(vantero::assetsDirectory() + "/" + name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace vantero::bench
