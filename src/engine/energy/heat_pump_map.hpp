#pragma once
// The heat pump's performance map: COP and heating power over air and
// water temperature, interpolated linearly with the edge values outside.
#include <string_view>
#include <vector>

#include "document/json.hpp"

namespace vantero {

// Sorts the records by xKey (ascending, in place) and returns the yKey value
// at x: the first y at or below the first x, the last y above the last x,
// linear between the two neighbouring records otherwise.
double interpolateByKey(Json& records, std::string_view xKey, std::string_view yKey, double x);

// valueKey "cop" or "thermalKw" of thermal.cop at the air and water temperature.
double lookupHeatPumpMap(const Json& thermal, std::string_view valueKey, double airC, double waterC);

// The map sorted once into rows per water temperature, for the quarter-hour
// loop; gives the same values as lookupHeatPumpMap without touching Json.
class HeatPumpMapGrid {
public:
    HeatPumpMapGrid(const Json& thermal, std::string_view valueKey);
    double lookup(double airC, double waterC) const;
    // True when the air or the water temperature lies outside the map.
    bool outside(double airC, double waterC) const;

private:
    struct Row {
        double waterC = 0.0;
        std::vector<double> airC;
        std::vector<double> value;
    };
    std::vector<Row> rows_;  // ascending by water temperature
    double airMin_ = 0.0, airMax_ = 0.0, waterMin_ = 0.0, waterMax_ = 0.0;
};

}  // namespace vantero
