#pragma once
// The flat plan of one system surface in roof-plane metres, as the string
// plan painter draws it: the polygon and every module's rectangle, colour
// and number, fitted into a canvas with a 16 px margin, eave at the bottom.
#include <cstdint>
#include <vector>

#include "document/json.hpp"
#include "planner/geometry_kit.hpp"

namespace vantero {

inline constexpr std::uint32_t kUnstrungModuleArgb = 0xff1267a0u;

struct StringPlanModule {
    double left = 0.0;
    double top = 0.0;
    double width = 0.0;
    double height = 0.0;
    std::uint32_t fillArgb = kUnstrungModuleArgb;
    int number = 0;            // j + 1
    bool showsNumber = false;  // wider than 14 px and higher than 12 px
};

struct StringPlan {
    std::vector<Point2> polygon;  // canvas pixels
    std::vector<StringPlanModule> modules;
};

// surface: {polygon: [[u, v] …], modules: [[u, v, width, depth] …]};
// strings: list of {moduleIndices, device, tracker, port}; a later string
// wins a module, a module in no string takes the first string's colour.
StringPlan layoutStringPlan(const Json& surface, const Json& strings, double widthPx, double heightPx);

}  // namespace vantero
